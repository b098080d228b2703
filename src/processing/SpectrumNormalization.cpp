/*
 * Rescales a spectrum's intensities in place. normalizeSpectrum picks one formula by method
 * number, while both display overloads lead to the same maximum scaling as method 0. The
 * maximum-based helpers dereference max_element's result and so need a non-empty y, which the
 * public functions check before calling them.
 */
#include "processing/SpectrumNormalization.h"

#include "app/ConfigManager.h"

#include <algorithm>
#include <cmath>

namespace {

void scaleToMaximum(QVector<double> &y)
{
    const double m = *std::max_element(y.cbegin(), y.cend());
    if (m == 0.0)
        return;
    for (double &v : y)
        v = (v / m) * 10000.0;
}

void scaleToUnitNorm(QVector<double> &y)
{
    double sum = 0.0;
    for (double v : y)
        sum += v * v;
    const double r = std::sqrt(sum);
    if (r == 0.0)
        return;
    for (double &v : y)
        v = v / r;
}

void standardScore(QVector<double> &y)
{
    const int n = y.size();
    if (n < 2)
        return;
    double sum = 0.0;
    for (double v : y)
        sum += v;
    const double mean = sum / n;
    double squares = 0.0;
    for (double v : y)
        squares += (v - mean) * (v - mean);
    // The divisor n - 1 is why two points are required. For 1, 2, 3 the mean is 2, the squares sum
    // to 2 and s is 1, giving -1, 0, 1.
    const double s = std::sqrt(squares / (n - 1));
    if (s == 0.0)
        return;
    for (double &v : y)
        v = (v - mean) / s;
}

void scaleToPeak(const QVector<double> &x, QVector<double> &y, double p, double w)
{
    const int n = y.size();
    if (x.isEmpty() || x.size() != n)
        return;
    // Both the binary search and the outward walks below rely on strictly ascending x.
    for (int i = 1; i < n; ++i)
        if (x[i - 1] >= x[i])
            return;

    // The centre is the first point at or above p, and the window is measured from that point.
    // With x = 0, 10, 20, 30, p = 12 and w = 10, c is 2 and the maximum is taken over indices 1 to
    // 3.
    int c = int(std::lower_bound(x.cbegin(), x.cend(), p) - x.cbegin());
    if (c >= n)
        c = n - 1;
    int L = c;
    while (L > 0 && x[c] - x[L - 1] <= w)
        --L;
    int R = c;
    while (R + 1 < n && x[R + 1] - x[c] <= w)
        ++R;
    const double m = *std::max_element(y.cbegin() + L, y.cbegin() + R + 1);
    if (m == 0.0)
        return;
    for (double &v : y)
        v = v * 10000.0 / m;
}

} // namespace

void normalizeSpectrum(const QVector<double> &x, QVector<double> &y, int method, double peak, double halfWidth)
{
    if (y.isEmpty())
        return;
    // Each method scales the whole spectrum or leaves it untouched, so y is worked on in place.
    switch (method) {
    case 0:
        scaleToMaximum(y);
        break;
    case 1:
        scaleToUnitNorm(y);
        break;
    case 2:
        standardScore(y);
        break;
    case 3:
        for (double &v : y)
            v = std::log10(v);
        break;
    case 4:
        scaleToPeak(x, y, peak, halfWidth);
        break;
    default:
        return;
    }
}

void applyDisplayNormalization(const QVector<double> &x, QVector<double> &y)
{
    if (y.isEmpty())
        return;
    applyDisplayNormalization(x, y, ConfigManager::getInstance()->getDisplayNormalization());
}

void applyDisplayNormalization(const QVector<double> &x, QVector<double> &y, bool enabled)
{
    Q_UNUSED(x)
    if (y.isEmpty() || !enabled)
        return;
    scaleToMaximum(y);
}
