#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

// The lock of one spectrometer: first in, first out, and re-entrant for its owner.
// Threads obtain it in the order in which they asked, so a continuous acquisition
// loop cannot starve a setting change; the owner may nest device operations.
class DeviceLock
{
public:
    DeviceLock() = default;
    DeviceLock(const DeviceLock &) = delete;
    DeviceLock &operator=(const DeviceLock &) = delete;

    void lock();
    // Throws std::runtime_error when the calling thread does not own the lock.
    void unlock();

    // Threads waiting for the lock, not counting the owner (tests and diagnostics).
    size_t waitingCount() const;
    bool isOwnedByCurrentThread() const;

private:
    mutable std::mutex mutex;
    std::condition_variable released;
    std::deque<std::thread::id> queue;  // the owner stays at the head while it holds the lock
    std::thread::id owner;              // default id: nobody
    int count = 0;
};
