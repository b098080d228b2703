#pragma once

#include <memory>

class DeviceLock;

// Holds a device lock for its lifetime. The shared reference keeps the lock
// alive even when its device key is closed while the guard exists.
class DeviceLockGuard
{
public:
    explicit DeviceLockGuard(std::shared_ptr<DeviceLock> lock);
    ~DeviceLockGuard();
    DeviceLockGuard(const DeviceLockGuard &) = delete;
    DeviceLockGuard &operator=(const DeviceLockGuard &) = delete;

private:
    std::shared_ptr<DeviceLock> held;
};
