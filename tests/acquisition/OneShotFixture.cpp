/*
 * Runs acquisition tasks on a real CollectThread against one simulated USB device and collects
 * what comes back. SetUp() opens the device and makes it current, makeOneShotThread() binds a
 * thread to its key, and runTask() carries one task to its end. Waits are logged instead of slept,
 * under a lock because the worker writes the log while the test may read it.
 */
#include "OneShotFixture.h"
#include "CollectThreadProbe.h"

#include <QCoreApplication>

EmissionReceiver::EmissionReceiver(CollectThread *thread)
{
    QObject::connect(thread, &CollectThread::singleSpecFinished, this,
                     [this](QVector<double> x, QVector<double> dark, QVector<double> y, int code) {
                         // The lambda runs in the receiver's thread, so currentThread() records
                         // where the signal was delivered, not where it was emitted.
                         emissions.append(Emission { x, dark, y, code, QThread::currentThread() });
                     });
    QObject::connect(thread, &CollectThread::spectrometerNoFound, this, [this] { ++noSpectrometer; });
}

void OneShotFixture::SetUp()
{
    AcquisitionFixture::SetUp();
    ZelSimDeviceScript s = script("SIM2048", "SIB~ONE0001", 200.0, Pixels);
    s.noiseSigma = 0.0;
    // A line on the dark level: frames the device makes are never flat, so the
    // read path takes each at the first read.
    s.peaks = { ZelSimDeviceScript::Peak { 203.0, 1.0, 50.0 } };
    key = openUsb(0, s);
    config->setCurrentDevice(key);
    sdk->clearCallLog();
}

void OneShotFixture::TearDown()
{
    // Cleared before the base tears down, so a hook cannot outlive the test objects it refers to.
    onWait = nullptr;
    AcquisitionFixture::TearDown();
}

std::unique_ptr<CollectThread> OneShotFixture::makeOneShotThread()
{
    return makeOneShotThread(fakeDrivers());
}

std::unique_ptr<CollectThread> OneShotFixture::makeOneShotThread(const CollectThread::LaserDrivers &drivers)
{
    auto thread = std::make_unique<CollectThread>(&host, drivers);
    thread->setDeviceKey(key);
    CollectThreadProbe::deviceCount(*thread).store(1);
    thread->setWaitFunction([this](int ms) {
        int index;
        {
            std::lock_guard<std::mutex> guard(waitLock);
            index = waitLog.size();
            waitLog.append(ms);
        }
        // Called after the lock is released, so a hook may call waits() without a deadlock.
        onWait(index, ms);
    });
    return thread;
}

void OneShotFixture::runTask(CollectThread *thread, int task)
{
    thread->setTask(task);
    thread->start();
    thread->wait();
    // No event loop runs here, so the queued signals would stay undelivered without this call.
    QCoreApplication::sendPostedEvents();
}

QStringList OneShotFixture::sdkCalls(const QStringList &methods) const
{
    QStringList out;
    for (const SdkCall &call : sdk->callLog())
        if (methods.contains(call.method))
            out << QString("%1 %2").arg(call.method, call.args).trimmed();
    return out;
}

QVector<qint64> OneShotFixture::readTimes() const
{
    QVector<qint64> out;
    for (const SdkCall &call : sdk->callLog())
        if (call.method == "getFormattedSpectrum")
            out << call.monotonicNs;
    return out;
}

int OneShotFixture::readCount() const
{
    return sdk->callCount("getFormattedSpectrum");
}

QVector<int> OneShotFixture::waits() const
{
    std::lock_guard<std::mutex> guard(waitLock);
    return waitLog;
}

QVector<double> OneShotFixture::ramp(int n, double start, double step)
{
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = start + step * i;
    return v;
}

QVector<double> OneShotFixture::axis16()
{
    // Runs from 200.0 to 207.5, since the last index is 15.
    return ramp(Pixels, 200.0, 0.5);
}
