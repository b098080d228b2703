#include "CountPolynomial.h"

#include <algorithm>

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

void correctCountsPerPixel(QVector<double> &frame, const QVector<QVector<double>> &rows, int rowLength,
                           const CountCorrectionLimits &limits)
{
    const int n = std::min(frame.size(), rows.size());
    double *y = frame.data();
    for (int i = 0; i < n; ++i) {
        const QVector<double> &row = rows[i];
        if (row.size() != rowLength || !inWindow(y[i], limits))
            continue;
        y[i] = ceiled(evaluateCountPolynomial(row.constData(), rowLength, y[i]), limits);
    }
}
