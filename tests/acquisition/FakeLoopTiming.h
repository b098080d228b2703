#pragma once

#include "LockedCallback.h"
#include "acquisition/LoopTiming.h"

#include <QString>
#include <QVector>

#include <functional>
#include <mutex>

// A clock that moves only when the loop sleeps or waits, so pacing is checked
// without wall time. Every change of the fake time is marked with the steady
// clock (the clock the simulated SDK and the fake lasers stamp their calls
// with), so a call can be placed on the fake time line.
class FakeLoopTiming : public LoopTiming
{
public:
    struct Mark
    {
        qint64 steadyNs = 0;
        qint64 fakeNs = 0;
    };
    struct Wait
    {
        qint64 steadyNs = 0;
        int ms = 0;
    };

    qint64 nowNs() override;
    void sleepUntil(qint64 deadlineNs, const std::function<bool()> &stop) override;
    void waitProcessingEvents(int ms, const std::function<bool()> &stop) override;

    // The fake time at a steady-clock moment.
    qint64 fakeAt(qint64 steadyNs) const;
    QVector<Wait> waits() const;
    void clearWaits();
    int sleepCount() const;

    // Called (in the loop's thread) when a wait starts, before the time moves.
    LockedCallback<int> onWait;

private:
    void advanceTo(qint64 fakeNs);

    mutable std::mutex lock;
    qint64 fake = 0;
    int sleeps = 0;
    QVector<Mark> marks { Mark { 0, 0 } };
    QVector<Wait> waitLog;
};
