/*
 * Waiting threads line up by thread id in one queue under a short inner mutex, and only the front
 * entry may become owner, once count is back at 0.
 */
#include "devices/spectrometer/DeviceLock.h"

#include <stdexcept>

void DeviceLock::lock()
{
    std::unique_lock<std::mutex> guard(mutex);
    const std::thread::id me = std::this_thread::get_id();
    if (owner == me && count > 0) {
        ++count;
        return;
    }
    queue.push_back(me);
    released.wait(guard, [&] { return queue.front() == me && count == 0; });
    owner = me;
    count = 1;
}

void DeviceLock::unlock()
{
    std::lock_guard<std::mutex> guard(mutex);
    if (owner != std::this_thread::get_id() || count <= 0)
        throw std::runtime_error("Thread attempting to unlock a lock it does not own.");
    if (--count > 0)
        return;
    owner = std::thread::id();
    if (!queue.empty()) {
        queue.pop_front();  // the releasing thread's own entry
        // All waiters must wake: notify_one could pick a thread that is not at the front and goes
        // back to waiting.
        released.notify_all();
    }
}

size_t DeviceLock::waitingCount() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return queue.size() - (count > 0 ? 1 : 0);
}

bool DeviceLock::isOwnedByCurrentThread() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return count > 0 && owner == std::this_thread::get_id();
}
