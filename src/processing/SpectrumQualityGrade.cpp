/*
 * Grades a spectrum mainly by its peak height. Empty, non-positive and saturated input returns
 * before the costly baseline fit, whose mean supplies the small contrast term h.
 */
#include "processing/SpectrumQualityGrade.h"

#include "processing/Baselines.h"

#include <algorithm>
#include <cmath>

double spectrumQualityGrade(const QVector<double> &y)
{
    constexpr double weakest = 6.0 / 8191.0;
    if (y.isEmpty())
        return weakest;
    const double g = *std::max_element(y.constBegin(), y.constEnd());
    // Written as a negation so that a NaN maximum also ends here.
    if (!(g > 0.0))
        return weakest;
    if (g >= 65535.0)
        return 0.0;

    const Eigen::VectorXd z = computeAirPlsBaseline(Eigen::Map<const Eigen::VectorXd>(y.constData(), y.size()),
                                                    1000000.0, 2, 0.1, 0.05);
    const double mean = z.size() > 0 ? z.sum() / double(z.size()) : 0.0;
    double h = mean > 0.0 ? g / mean / 65535.0 : 0.0;
    if (!std::isfinite(h))
        h = 0.0;

    // For example, g = 4095.5 gives 3 + h.
    if (g < 8191.0)
        return 6.0 * g / 8191.0 + h;
    if (g < 16383.0)
        return h + 6.0;
    if (g < 32767.0)
        return h + 7.0;
    return 2.0 * h + 8.0;
}
