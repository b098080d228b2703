/*
 * Keeps two process-wide scales, atomic so threads can share them, and applies them to nominal
 * waits.
 */
#include "app/FixedWaits.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<double> waitScale{1.0};
std::atomic<double> hardwarePaceScale{1.0};

int scaledWait(int nominalMs, double scale)
{
    // Zero and negative values pass through unscaled.
    if (nominalMs <= 0)
        return nominalMs;
    const double length = std::ceil(nominalMs * scale);
    return length < 1.0 ? 1 : int(length);
}
}

namespace FixedWaits {

int ms(int nominalMs)
{
    return scaledWait(nominalMs, waitScale.load());
}

void setScale(double scale)
{
    // Zero, negative and NaN all fall back to 1.
    waitScale.store(scale > 0.0 ? scale : 1.0);
}

double scale()
{
    return waitScale.load();
}

int pace(int nominalMs)
{
    // Both scales multiply: 200 ms at 0.5 and 0.5 gives 50.
    return scaledWait(nominalMs, waitScale.load() * hardwarePaceScale.load());
}

void setPaceScale(double scale)
{
    hardwarePaceScale.store(scale > 0.0 ? scale : 1.0);
}

double paceScale()
{
    return hardwarePaceScale.load();
}

} // namespace FixedWaits
