/*
 * Converts x values point by point with a fixed 785 nm excitation: type 2 wavelength to Raman
 * shift, type 3 reciprocal, any other type shift to wavelength.
 */
#include "ui/library/LibraryViewHost.h"

#include <cmath>
#include <limits>

QVector<double> LibraryViewHost::convertXAxis(const QVector<double> &x, int type) const
{
    // Without a device panel the excitation is the workbench's fallback, 785 nm.
    const double laserWavenumber = 1e7 / 785.0;
    QVector<double> out;
    out.reserve(x.size());
    for (double v : x) {
        double r;
        if (type == 2)
            r = laserWavenumber - 1e7 / v;
        else if (type == 3)
            r = 1e7 / v;
        else
            r = 1e7 / (laserWavenumber - v);
        // A zero divisor gives NaN, so the result keeps one value per input.
        out << (std::isfinite(r) ? r : std::numeric_limits<double>::quiet_NaN());
    }
    return out;
}
