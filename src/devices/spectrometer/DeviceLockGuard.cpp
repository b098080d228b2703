#include "devices/spectrometer/DeviceLockGuard.h"

#include "devices/spectrometer/DeviceLock.h"

DeviceLockGuard::DeviceLockGuard(std::shared_ptr<DeviceLock> lock)
    : held(std::move(lock))
{
    if (held)
        held->lock();
}

DeviceLockGuard::~DeviceLockGuard()
{
    if (held)
        held->unlock();  // the owner releases, so this cannot throw
}
