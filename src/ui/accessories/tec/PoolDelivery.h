#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

// A task for the global pool that tells ThreadSanitizer how it was handed over.
// The pool passes a task to its thread under a lock inside QtCore, which the
// checker cannot see; when a thread is reused rather than started, everything
// the GUI thread wrote into the task (the captured key, address, state) would
// look unordered with the pool thread's reads. The task is built whole here, so
// a release after building it and an acquire before running it state exactly
// the order the pool's own lock gives.
template <typename Task>
class HandedOverTask final : public QRunnable
{
public:
    explicit HandedOverTask(Task task) : task(std::move(task)) {}

    void run() override
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(this);
#endif
        task();
    }

private:
    Task task;
};

template <typename Task>
void startOnPool(Task task)
{
    auto *runnable = new HandedOverTask<Task>(std::move(task));
#if defined(__SANITIZE_THREAD__)
    __tsan_release(runnable);
#endif
    QThreadPool::globalInstance()->start(runnable);
}

// What one pool read shares with the GUI thread. The window guard and the
// apply step are set and used on the GUI thread only; the pool thread touches
// nothing but the result, and only under the mutex. So the result's contents
// written on the pool thread are ordered before the GUI thread reads them by
// this lock itself, not merely by the event queue that carries the delivery
// (whose locks live inside Qt, out of sight of race checkers).
template <typename Window, typename Result, typename Apply>
struct PoolDeliveryState
{
    PoolDeliveryState(Window *window, Apply apply) : guard(window), apply(std::move(apply)) {}

    void put(Result value)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        result.emplace(std::move(value));
    }

    std::optional<Result> take()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(result, std::nullopt);
    }

    const QPointer<Window> guard;
    const Apply apply;

private:
    std::mutex mutex;
    std::optional<Result> result;
};

// Runs a device read on the global pool and hands its result to the window on
// the GUI thread. The result goes through the application object, not the
// window: the window may be closed and deleted while the read runs, and posting
// to it from a pool thread would race with that deletion. It is applied only
// while the window still exists.
template <typename Window, typename Work, typename Apply>
void runAndDeliver(Window *window, Work work, Apply apply)
{
    using Result = std::decay_t<std::invoke_result_t<Work &>>;
    using State = PoolDeliveryState<Window, Result, Apply>;
    auto state = std::make_shared<State>(window, std::move(apply));
    startOnPool([state, work = std::move(work)]() mutable {
        state->put(work());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state] {
                std::optional<Result> result = state->take();
                if (result && state->guard)
                    state->apply(state->guard.data(), *result);
            },
            Qt::QueuedConnection);
    });
}
