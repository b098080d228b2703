#pragma once

#include "devices/spectrometer/SPECTROMETER_DEVICE_INFO.h"

#include <atomic>
#include <mutex>

// The registry's copy of one channel record, shared by every operation in
// flight so that closing a key never frees what a running read uses. Fields are
// read and changed under the record's own small lock; the stop request of a
// running read is an atomic flag, so it reaches the read without waiting for
// the device lock the read holds.
class DeviceRecord
{
public:
    explicit DeviceRecord(const SPECTROMETER_DEVICE_INFO &initial)
        : deviceIndex(initial.deviceIndex), channel(initial.channel), kind(initial.kind), info(initial)
    {
    }

    // Fixed for the record's life.
    const int deviceIndex;
    const int channel;
    const int kind;

    SPECTROMETER_DEVICE_INFO snapshot() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        SPECTROMETER_DEVICE_INFO copy = info;
        copy.terminateRequested = terminateRequested.load() ? 1 : 0;
        return copy;
    }

    template <typename Change>
    void update(Change &&change)
    {
        std::lock_guard<std::mutex> guard(mutex);
        change(info);
    }

    std::atomic<bool> terminateRequested { false };

private:
    mutable std::mutex mutex;
    SPECTROMETER_DEVICE_INFO info;
};
