/*
 * Time here is a number that grows only through advanceTo, which both sleeping and waiting end in,
 * so a loop under test runs through its pacing without real delays. Each step forward is stored
 * beside the steady clock reading of LaserCallLog, and fakeAt searches those pairs to place a
 * logged call on the fake time line.
 */
#include "FakeLoopTiming.h"

#include "LaserCallLog.h"

qint64 FakeLoopTiming::nowNs()
{
    std::lock_guard<std::mutex> guard(lock);
    return fake;
}

void FakeLoopTiming::sleepUntil(qint64 deadlineNs, const std::function<bool()> &stop)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        ++sleeps;
    }
    // Runs with the lock released: the mutex is not recursive, so a stop function that reads nowNs
    // would deadlock.
    if (stop && stop())
        return;
    advanceTo(deadlineNs);
}

void FakeLoopTiming::waitProcessingEvents(int ms, const std::function<bool()> &stop)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        waitLog.append(Wait { LaserCallLog::now(), ms });
    }
    onWait(ms);
    Q_UNUSED(stop);
    advanceTo(nowNs() + qint64(ms) * 1000000);
}

void FakeLoopTiming::advanceTo(qint64 fakeNs)
{
    std::lock_guard<std::mutex> guard(lock);
    if (fakeNs <= fake)
        return;
    fake = fakeNs;
    marks.append(Mark { LaserCallLog::now(), fake });
}

qint64 FakeLoopTiming::fakeAt(qint64 steadyNs) const
{
    std::lock_guard<std::mutex> guard(lock);
    qint64 at = 0;
    // Marks are appended in rising steady order, so the last one not after steadyNs counts: with
    // marks at 0, 100 and 200, a query for 150 answers the fake time set at 100.
    for (const Mark &mark : marks) {
        if (mark.steadyNs > steadyNs)
            break;
        at = mark.fakeNs;
    }
    return at;
}

QVector<FakeLoopTiming::Wait> FakeLoopTiming::waits() const
{
    std::lock_guard<std::mutex> guard(lock);
    return waitLog;
}

int FakeLoopTiming::sleepCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return sleeps;
}

void FakeLoopTiming::clearWaits()
{
    std::lock_guard<std::mutex> guard(lock);
    waitLog.clear();
}
