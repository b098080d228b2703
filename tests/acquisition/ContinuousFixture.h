#pragma once

#include "AcquisitionFixture.h"
#include "ContinuousHost.h"
#include "FakeLoopTiming.h"
#include "FakePriorityControl.h"
#include "FrameReceiver.h"

#include <memory>

// A real acquisition thread over one simulated SDK device, with the fake clock,
// priority control, frame store, fast-save queue and lasers, and a receiver in
// the test's thread.
class ContinuousFixture : public AcquisitionFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a device of `pixels` values and makes the thread read it.
    void openDevice(int pixels = 8);
    // Starts the stored task and waits (bounded) until it ended, then lets the
    // queued signals reach the receiver.
    void runToEnd(int task = CollectThread::TaskContinuous);
    // Stores task 0 from the loop's thread once `n` frames went out with code 2.
    void stopAfterFrames(int n);
    // Calls f in the loop's thread on every emission (code and first value).
    void onEmission(const std::function<void(int code, double first)> &f);

    // `count` frames of `pixels` values; frame k (from `first`) holds k + 0.5·i at pixel i.
    static QVector<QVector<double>> numberedFrames(int count, int pixels, int first = 1);
    // "method args" of the SDK calls named, in order, with their steady-clock stamps.
    QStringList sdkCalls(const QStringList &methods, QVector<qint64> *stamps = nullptr) const;

    ContinuousHost store;
    FakeLoopTiming timing;
    FakePriorityControl priority;
    FrameReceiver receiver;
    std::unique_ptr<CollectThread> thread;
    QString key;
};
