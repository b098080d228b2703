/*
 * Replaces measured counts in place by the value of a polynomial, either one for the whole frame
 * or one per pixel. Both paths test the measured count first, evaluate with the same routine and
 * apply the ceiling last. In the per-pixel path the length of a row decides whether it also
 * carries its own valid range.
 */
#include "processing/CountPolynomial.h"

#include <algorithm>
#include <cmath>

namespace {

inline bool inWindow(double y, const CountCorrectionLimits &limits)
{
    return y > limits.lower && y < limits.upper;
}

inline double ceiled(double y, const CountCorrectionLimits &limits)
{
    return y > limits.ceilingAbove ? limits.ceilingValue : y;
}

} // namespace

double evaluateCountPolynomial(const double *highestFirst, int k, double y)
{
    double value = 0.0;
    // With coefficients 2, 3, 4 and y = 10 the value runs 2, 23, 234; k = 0 gives 0.
    for (int j = 0; j < k; ++j)
        value = value * y + highestFirst[j];
    return value;
}

void correctCounts(QVector<double> &frame, const QVector<double> &highestFirst, const CountCorrectionLimits &limits)
{
    const double *c = highestFirst.constData();
    const int k = highestFirst.size();
    for (double &y : frame) {
        if (inWindow(y, limits))
            y = ceiled(evaluateCountPolynomial(c, k, y), limits);
    }
}

namespace {

// The polynomial inside [lowest, highest]; outside, the ratio at the nearer end.
double rangedCorrection(const double *row, int rowLength, double y)
{
    const double lowest = row[rowLength];
    const double highest = row[rowLength + 1];
    // Written negated so that a NaN bound, like a reversed pair, leaves the count as read.
    if (!(lowest <= highest))
        return y;
    if (y >= lowest && y <= highest)
        return evaluateCountPolynomial(row, rowLength, y);
    const double end = y < lowest ? lowest : highest;
    if (!(end > 0.0))
        return y;
    // If the end 1000 corrects to 1100, the ratio is 1.1 and a count of 2000 becomes 2200.
    const double ratio = evaluateCountPolynomial(row, rowLength, end) / end;
    return std::isfinite(ratio) && ratio > 0.0 ? y * ratio : y;
}

} // namespace

void correctCountsPerPixel(QVector<double> &frame, const QVector<QVector<double>> &rows, int rowLength,
                           const CountCorrectionLimits &limits, double rangedLower)
{
    // Pixels past the shorter of the two lists stay as read.
    const int n = std::min(frame.size(), rows.size());
    double *y = frame.data();
    for (int i = 0; i < n; ++i) {
        const QVector<double> &row = rows[i];
        if (row.size() == rowLength + 2) {
            if (y[i] > rangedLower && y[i] < limits.upper)
                y[i] = ceiled(rangedCorrection(row.constData(), rowLength, y[i]), limits);
            continue;
        }
        if (row.size() != rowLength || !inWindow(y[i], limits))
            continue;
        y[i] = ceiled(evaluateCountPolynomial(row.constData(), rowLength, y[i]), limits);
    }
}
