/*
 * Samples a spline of the input at whole nanometres; adding 1.0 is exact in a double, so 780 is
 * reached.
 */
#include "colour/ResampledSpectrum.h"

#include "colour/CubicSpline.h"

ResampledSpectrum::ResampledSpectrum(const std::vector<double> &x, const std::vector<double> &y)
{
    const CubicSpline spline(x, y);
    wavelengths.reserve(421);
    values.reserve(421);
    for (double lambda = 360.0; lambda <= 780.0; lambda += 1.0) {
        wavelengths.push_back(lambda);
        values.push_back(spline.evaluate(lambda));
    }
}
