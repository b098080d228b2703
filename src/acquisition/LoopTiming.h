#pragma once

#include <QtGlobal>

#include <functional>

// The clock and the waits of the continuous loops. The program uses the
// monotonic clock and real sleeps; tests put a clock of their own in its place,
// so pacing and the display rules are checked without wall time.
class LoopTiming
{
public:
    virtual ~LoopTiming() = default;

    // A monotonic clock reading in nanoseconds.
    virtual qint64 nowNs() = 0;
    // Sleeps until the clock reaches deadlineNs, or less when `stop` answers true;
    // `stop` is asked at least every 5 ms, so a task change is seen promptly.
    virtual void sleepUntil(qint64 deadlineNs, const std::function<bool()> &stop) = 0;
    // Waits ms milliseconds while the calling thread's queued events run (in
    // slices of at most 5 ms); ends early when `stop` answers true.
    virtual void waitProcessingEvents(int ms, const std::function<bool()> &stop) = 0;

    // The program's timing: std::chrono::steady_clock and sliced sleeps.
    static LoopTiming *system();
};
