/*
 * Integrates a spectrum by resampling it through a spline on a 1 nm grid, so the spacing of the
 * measured points does not weight the sums.
 */
#include "colour/radiometry/RadiantFlux.h"

#include "colour/ColourTables.h"
#include "colour/CubicSpline.h"

RadiantFlux computeRadiantFlux(const std::vector<double> &wavelengths, const std::vector<double> &values)
{
    const CubicSpline spline(wavelengths, values);
    RadiantFlux flux;
    double weighted = 0.0;
    const int points = photopicEfficiency.size();
    for (int i = 0; i < points; ++i) {
        // Index i is also the offset from 360 nm, so photopicEfficiency must start at 360 nm and
        // step by 1 nm.
        const double s = spline.evaluate(360.0 + double(i));
        flux.radiant += s;
        weighted += s * photopicEfficiency[i];
    }
    flux.luminous = maximumLuminousEfficacy * weighted;
    return flux;
}
