/*
 * Scales a row by its own extremes, so 1, 3, 5 has the range 4 and becomes 0, 0.5, 1.
 */
#include "processing/MinMaxNormalize.h"

#include <algorithm>

std::vector<float> minMaxNormalizeToFloat(const std::vector<double> &values)
{
    std::vector<float> out;
    if (values.empty())
        return out;
    const auto [lowIt, highIt] = std::minmax_element(values.begin(), values.end());
    const float hi = float(*highIt);
    const float lo = float(*lowIt);
    const double range = double(hi - lo);
    const double low = double(lo);
    out.reserve(values.size());
    for (double x : values) {
        // Written as a negation so that a NaN range, which fails every comparison, also takes the
        // zero branch.
        if (!(range > 0.0)) {
            // A constant row carries no shape; zeros rather than 0/0.
            out.push_back(0.0f);
            continue;
        }
        out.push_back(float((x - low) / range));
    }
    return out;
}
