#pragma once

#include <functional>
#include <mutex>
#include <utility>

// A test's hook that the test sets or clears on its own thread while an
// acquisition thread calls it. Both sides take the lock, so clearing the hook
// after a run is ordered after the run's last call even when the thread had
// already ended before the test waited for it. The call runs on a copy, outside
// the lock, so a hook may set or clear itself.
template <typename... Args>
class LockedCallback
{
public:
    using Function = std::function<void(Args...)>;

    LockedCallback &operator=(Function call)
    {
        Function old;
        {
            const std::lock_guard<std::mutex> guard(lock);
            old = std::exchange(current, std::move(call));
        }
        return *this;
    }

    // Calls the hook, if one is set.
    void operator()(Args... args) const
    {
        Function call;
        {
            const std::lock_guard<std::mutex> guard(lock);
            call = current;
        }
        if (call)
            call(args...);
    }

private:
    mutable std::mutex lock;
    Function current;
};
