#include "app/FixedWaits.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<double> waitScale{1.0};
}

namespace FixedWaits {

int ms(int nominalMs)
{
    if (nominalMs <= 0)
        return nominalMs;
    const double scaled = std::ceil(nominalMs * waitScale.load());
    return scaled < 1.0 ? 1 : int(scaled);
}

void setScale(double scale)
{
    waitScale.store(scale > 0.0 ? scale : 1.0);
}

double scale()
{
    return waitScale.load();
}

} // namespace FixedWaits
