#pragma once

#include "AcquisitionFixture.h"
#include "LockedCallback.h"
#include "TestSupport.h"

#include <QObject>
#include <QThread>
#include <QVector>

#include <memory>
#include <mutex>
#include <ostream>

// What reached the test's thread from a running acquisition thread.
struct Emission
{
    QVector<double> x, dark, spectrum;
    int code = -1;
    QThread *receivedIn = nullptr;
};

// A receiver living in the test's thread: the thread's signals reach it queued.
class EmissionReceiver : public QObject
{
public:
    explicit EmissionReceiver(CollectThread *thread);
    QVector<Emission> emissions;
    int noSpectrometer = 0;
};

// One USB stand-in device (16 pixels, axis 200 + 0.5 i nm, no noise) opened and
// made current, a real acquisition thread over it with the fake lasers, and a
// wait that records the durations asked for instead of sleeping.
class OneShotFixture : public AcquisitionFixture
{
protected:
    explicit OneShotFixture(double waitScale = 0.1) : AcquisitionFixture(waitScale) {}
    void SetUp() override;
    void TearDown() override;

    // A real thread (not the recording one) with the device current and counted,
    // over the fake lasers or the drivers given.
    std::unique_ptr<CollectThread> makeOneShotThread();
    std::unique_ptr<CollectThread> makeOneShotThread(const CollectThread::LaserDrivers &drivers);
    // Runs the task in the thread's own worker and delivers its queued signals here.
    void runTask(CollectThread *thread, int task);

    // Calls of the simulated SDK as "method args", for the methods named.
    QStringList sdkCalls(const QStringList &methods) const;
    // Steady-clock times of the device's spectrum reads.
    QVector<qint64> readTimes() const;
    int readCount() const;

    QVector<int> waits() const;
    // Runs in the worker at every wait, with the wait's position (0-based) and duration.
    LockedCallback<int, int> onWait;

    static QVector<double> ramp(int n, double start, double step);
    static QVector<double> axis16();

    static constexpr int Pixels = 16;
    QString key;

private:
    mutable std::mutex waitLock;
    QVector<int> waitLog;
};
