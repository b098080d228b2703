/*
 * Fills float arrays with random or constant values and updates a running mean. Each random fill
 * builds its own engine, so the only state shared between calls is the optional fixed seed; while
 * one is set, results depend on the order of the fills.
 */
#include "identification/cnn/RandomFill.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

namespace EasyCNN {

namespace {
std::mutex seedMutex;
std::optional<uint32_t> nextFixedSeed;

float unitDraw(std::mt19937 &engine)
{
    // The 24 bits kept fit a float exactly, so the largest draw is 16777215 / 16777216 and
    // rounding cannot reach 1.
    return static_cast<float>(engine() >> 8) * (1.0f / 16777216.0f);
}
} // namespace

uint32_t randomEngineSeed()
{
    {
        std::lock_guard<std::mutex> lock(seedMutex);
        if (nextFixedSeed) {
            // From a start of 7, successive engines get 7, 8, 9: fills differ from each other, yet
            // setting 7 again repeats them.
            const uint32_t seed = *nextFixedSeed;
            *nextFixedSeed = seed + 1;
            return seed;
        }
    }
    std::random_device device;
    return device();
}

void setRandomEngineSeed(std::optional<uint32_t> start)
{
    std::lock_guard<std::mutex> lock(seedMutex);
    nextFixedSeed = start;
}

void normal_random_fill(float *values, unsigned count, float mean, float stddev)
{
    std::mt19937 engine(randomEngineSeed());
    std::normal_distribution<float> normal(0.0f, 1.0f);
    for (unsigned i = 0; i < count; ++i)
        values[i] = mean + stddev * normal(engine);
}

void uniform_random_fill(float *values, unsigned count, float low, float high)
{
    std::mt19937 engine(randomEngineSeed());
    for (unsigned i = 0; i < count; ++i)
        values[i] = low + (high - low) * unitDraw(engine);
}

void xavier_uniform_fill(float *values, unsigned count, unsigned fanIn, unsigned fanOut)
{
    const unsigned fans = fanIn + fanOut;
    // With fanIn 4 and fanOut 2, r is sqrt(6 / 6) = 1.
    const float r = std::sqrt(6.0f / static_cast<float>(fans));
    std::mt19937 engine(randomEngineSeed());
    for (unsigned i = 0; i < count; ++i)
        values[i] = -r + 2.0f * r * unitDraw(engine);
}

void fill_value(float *values, unsigned count, float value)
{
    std::fill_n(values, count, value);
}

float running_mean(float mean, int k, float x)
{
    // At k = 1 the old mean cancels out and x remains.
    const float kf = static_cast<float>(k);
    return (mean - mean / kf) + x / kf;
}

} // namespace EasyCNN
