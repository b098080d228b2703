/*
 * Judges whether a spectrum can be a percentage reading and reduces it to one weighted
 * reflectance. The solar function reads the spectrum at the table's wavelengths, while the
 * near-infrared one reads the table at the spectrum's wavelengths. Both multiply each value by the
 * caller's per-point weight and divide by the sum of the table weights used.
 */
#include "colour/ReflectanceWeighting.h"

#include "colour/ColourTables.h"
#include "processing/LinearInterpolation.h"

#include <algorithm>
#include <cmath>

bool isPlausibleReflectance(const std::vector<double> &values)
{
    const std::size_t n = values.size();
    if (n < 7)
        return false;
    // A NaN would break the ordering the sort relies on.
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    // The 4th smallest and the 4th largest value: what a full sort would put at
    // positions 3 and n - 4, found in linear time.
    std::vector<double> order = values;
    std::nth_element(order.begin(), order.begin() + 3, order.end());
    const double m = order[3];
    std::nth_element(order.begin() + 4, order.begin() + long(n - 4), order.end());
    const double M = order[n - 4];
    // Testing the 4th values instead of the extremes lets a few spikes pass: among 100 values near
    // 50, three at 900 leave M near 50, but a fourth makes M 900 and the spectrum is rejected.
    return !(m == M || m < -50.0 || M > 150.0);
}

namespace {
double limitedRatio(double numerator, double denominator)
{
    // No usable point leaves the sum of weights at 0, which would otherwise divide 0 by 0.
    if (denominator == 0.0)
        return 0.0;
    return std::min(100.0, std::max(0.0, numerator / denominator));
}
} // namespace

double computeSolarReflectance(const std::vector<double> &wavelengths, const std::vector<double> &values,
                               const std::vector<double> &weights)
{
    if (wavelengths.size() != values.size() || wavelengths.size() != weights.size() || wavelengths.empty())
        return 0.0;
    // Table points outside the measured range are left out of both sums, so a partial spectrum is
    // averaged over its own range and not pulled towards 0.
    const auto range = std::minmax_element(wavelengths.begin(), wavelengths.end());
    std::vector<double> tableWavelengths, tableWeights;
    for (int i = 0; i < solarWavelengths.size(); ++i)
        if (solarWavelengths[i] >= *range.first && solarWavelengths[i] <= *range.second) {
            tableWavelengths.push_back(solarWavelengths[i]);
            tableWeights.push_back(solarWeights[i]);
        }
    const std::vector<double> R = interpolateLinear(wavelengths, values, tableWavelengths);
    const std::vector<double> f = interpolateLinear(wavelengths, weights, tableWavelengths);
    double numerator = 0.0, denominator = 0.0;
    for (std::size_t i = 0; i < tableWavelengths.size(); ++i) {
        if (R[i] < 0.0)
            continue;
        // With f = 1, R = 50 at weight 0.01 and R = 80 at weight 0.03 give 2.9 / 0.04 = 72.5. A
        // skipped negative point adds to neither sum.
        numerator += f[i] * R[i] * tableWeights[i];
        denominator += tableWeights[i];
    }
    return limitedRatio(numerator, denominator);
}

double computeNirReflectance(const std::vector<double> &wavelengths, const std::vector<double> &values,
                             const std::vector<double> &weights)
{
    if (wavelengths.size() != values.size() || wavelengths.size() != weights.size())
        return 0.0;
    // The binary search needs ascending wavelengths. lambda[i] is then wavelengths[first + i],
    // which is why values and weights are read with the same offset below.
    const std::size_t first = std::size_t(std::lower_bound(wavelengths.begin(), wavelengths.end(), 700.0)
                                          - wavelengths.begin());
    const std::vector<double> lambda(wavelengths.begin() + long(first), wavelengths.end());
    const std::vector<double> w = interpolateLinear(std::vector<double>(nirWavelengths.begin(), nirWavelengths.end()),
                                                    std::vector<double>(nirWeights.begin(), nirWeights.end()), lambda);
    double numerator = 0.0, denominator = 0.0;
    for (std::size_t i = 0; i < lambda.size(); ++i) {
        const double R = values[first + i];
        if (R < 0.0)
            continue;
        numerator += weights[first + i] * R * w[i];
        denominator += w[i];
    }
    return limitedRatio(numerator, denominator);
}
