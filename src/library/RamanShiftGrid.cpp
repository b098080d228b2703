/*
 * Turns the x axis into shifts, derives the whole-number grid they cover and evaluates lines
 * through neighbouring nodes there; intensities pair with x by index, so non-finite shifts keep
 * their place in the array.
 */
#include "library/RamanShiftGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

QVector<double> toRamanShiftGrid(const QVector<double> &x, const QVector<double> &y, double laserWavelength,
                                 QVector<double> *grid)
{
    QVector<double> shifts = x;
    if (laserWavelength != 0.0) {
        // With 785 as the laser wavelength, x = 800 gives about 12738.85 − 12500 = 238.85.
        for (double &v : shifts)
            v = 1e7 / laserWavelength - 1e7 / v;
    }
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (double v : shifts) {
        if (!std::isfinite(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    QVector<double> points;
    // Bounded in double first, so a spectrum far outside 200..3200 never meets an integer cast.
    const double start = std::max(200.0, std::ceil(lo));
    // Shifts from 250.3 to 900.7 give the grid 251 to 900, which is 650 points.
    const double end = std::min(3200.0, std::floor(hi));
    if (std::isfinite(lo) && end >= start) {
        const int first = static_cast<int>(start);
        const int last = static_cast<int>(end);
        points.reserve(last - first + 1);
        for (int g = first; g <= last; ++g)
            points << double(g);
    }
    if (grid)
        *grid = points;
    return interpolateOnGrid(shifts, y, points);
}

QVector<double> interpolateOnGrid(const QVector<double> &x, const QVector<double> &y, const QVector<double> &grid)
{
    const int n = std::min(x.size(), y.size());
    if (n < 2)
        return {};
    QVector<double> slope(n), intercept(n);
    for (int i = 0; i + 1 < n; ++i) {
        slope[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        intercept[i] = y[i] - slope[i] * x[i];
    }
    // No segment starts at the last node; n is at least 2 here, so n - 2 is a valid index.
    slope[n - 1] = slope[n - 2];
    intercept[n - 1] = intercept[n - 2];

    QVector<double> values;
    values.reserve(grid.size());
    for (double g : grid) {
        int nearest = -1;
        double nearestDistance = 0.0;
        for (int j = 0; j < n; ++j) {
            const double d = std::fabs(g - x[j]);
            if (d < 30.0 && (nearest < 0 || d < nearestDistance)) {
                nearest = j;
                nearestDistance = d;
            }
        }
        values << (nearest < 0 ? std::numeric_limits<double>::quiet_NaN() : g * slope[nearest] + intercept[nearest]);
    }
    return values;
}
