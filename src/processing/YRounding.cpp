/*
 * Rounds a vector of values in place by the chosen mode, clamps each result to the 32-bit signed
 * range and passes over NaN.
 */
#include "processing/YRounding.h"

#include <cmath>
#include <cstdint>
#include <limits>

void applyYRounding(QVector<double> &values, int mode)
{
    // Both limits are exact as doubles; an infinity comes through the rounding unchanged and ends
    // at one of them.
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    for (double &v : values) {
        if (std::isnan(v))
            continue;
        double r;
        switch (mode) {
        case YRoundingCeil:
            r = std::ceil(v);
            break;
        case YRoundingFloor:
            r = std::floor(v);
            break;
        case YRoundingTowardZero:
            r = std::trunc(v);
            break;
        default:
            r = std::floor(v + 0.5);
            break;
        }
        // Held as a 32-bit integer: saturated instead of an undefined conversion.
        v = r < lowest ? lowest : (r > highest ? highest : r);
    }
}
