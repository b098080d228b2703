/*
 * Supplies the program's loop clock and its two waits on std::chrono::steady_clock. Both waits fix
 * an absolute deadline and measure the time left afresh on each pass, so a late wake-up in one
 * slice does not add to the next. A stop is asked before the time left, so it is seen even when
 * the deadline has already passed.
 */
#include "acquisition/LoopTiming.h"

#include "app/WaitProcessingEvents.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The longest single sleep: bounds how late a stop is seen.
constexpr qint64 SliceNs = 5'000'000;

class SteadyLoopTiming : public LoopTiming
{
public:
    qint64 nowNs() override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void sleepUntil(qint64 deadlineNs, const std::function<bool()> &stop) override
    {
        for (;;) {
            if (stop && stop())
                return;
            const qint64 left = deadlineNs - nowNs();
            if (left <= 0)
                return;
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(left, SliceNs)));
        }
    }

    void waitProcessingEvents(int ms, const std::function<bool()> &stop) override
    {
        if (ms <= 0)
            return;
        // Widened before multiplying: 3000 ms is 3'000'000'000 ns, too large for a 32-bit int.
        const qint64 deadlineNs = nowNs() + qint64(ms) * 1'000'000;
        for (;;) {
            if (stop && stop())
                return;
            // Rounded up to whole milliseconds below: 200'000 ns left asks for 1 ms, not 0, and a
            // full slice stays 5.
            const qint64 left = deadlineNs - nowNs();
            if (left <= 0)
                return;
            // The program's one event-processing wait, in passes short enough to see a stop.
            ::waitProcessingEvents(int((std::min(left, SliceNs) + 999'999) / 1'000'000));
        }
    }
};

} // namespace

LoopTiming *LoopTiming::system()
{
    static SteadyLoopTiming timing;
    return &timing;
}
