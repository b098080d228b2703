#pragma once

// The fills that give new parameters their first values, and two small numeric routines.

#include <cstdint>
#include <optional>

namespace EasyCNN {

// Each call seeds a fresh mt19937 through randomEngineSeed().
// values = mean + stddev * z, z standard normal.
void normal_random_fill(float *values, unsigned count, float mean, float stddev);
// values = low + (high - low) * u, u = (next 32-bit output >> 8) * 2^-24 in [0, 1).
void uniform_random_fill(float *values, unsigned count, float low, float high);
// values = -r + 2r * u with r = sqrt(6 / (fanIn + fanOut)).
void xavier_uniform_fill(float *values, unsigned count, unsigned fanIn, unsigned fanOut);
void fill_value(float *values, unsigned count, float value);
// (mean - mean / k) + x / k in single precision; k is 1-based.
float running_mean(float mean, int k, float x);

// The seed of a new random engine: one value of std::random_device, unless a
// test fixed a starting seed, from which each new engine takes the next value.
uint32_t randomEngineSeed();
// Fixes the starting seed (tests only); an empty value returns to the random device.
void setRandomEngineSeed(std::optional<uint32_t> start);

} // namespace EasyCNN
