#include "LoopTiming.h"

#include <QCoreApplication>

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
        sleepSliced(deadlineNs, stop, false);
    }

    void waitProcessingEvents(int ms, const std::function<bool()> &stop) override
    {
        if (ms <= 0)
            return;
        sleepSliced(nowNs() + qint64(ms) * 1'000'000, stop, true);
    }

private:
    void sleepSliced(qint64 deadlineNs, const std::function<bool()> &stop, bool events)
    {
        for (;;) {
            if (events && QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (stop && stop())
                return;
            const qint64 left = deadlineNs - nowNs();
            if (left <= 0)
                return;
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(left, SliceNs)));
        }
    }
};

} // namespace

LoopTiming *LoopTiming::system()
{
    static SteadyLoopTiming timing;
    return &timing;
}
