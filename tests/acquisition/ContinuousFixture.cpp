/*
 * Runs a real CollectThread against the fakes and brings its results back to the test's thread. A
 * device has to be opened before a run, as the thread needs its key. Emissions travel two ways:
 * queued to the receiver, which gets them once the thread has ended, and directly to the slots of
 * onEmission, which run inside the loop and can steer it.
 */
#include "ContinuousFixture.h"
#include "CollectThreadProbe.h"

#include "app/FixedWaits.h"

#include <QCoreApplication>

void ContinuousFixture::SetUp()
{
    AcquisitionFixture::SetUp();
    // The fake clock does not wait; the waits keep their nominal lengths.
    FixedWaits::setScale(1.0);
    thread = std::make_unique<CollectThread>(&store, fakeDrivers());
    thread->setLoopTiming(&timing);
    thread->setPriorityControl(&priority);
    // The shutter's wait goes on the fake clock too.
    FakeLoopTiming *fake = &timing;
    thread->setWaitFunction([fake](int nominalMs) { fake->waitProcessingEvents(nominalMs, nullptr); });
    FrameReceiver *r = &receiver;
    QObject::connect(
        thread.get(), &CollectThread::singleSpecFinished, r,
        [r](QVector<double> x, QVector<double> dark, QVector<double> spectrum, int code) {
            r->onFrame(x, dark, spectrum, code);
        },
        Qt::QueuedConnection);
    QObject::connect(
        thread.get(), &CollectThread::spectrometerNoFound, r, [r] { r->onNoDevice(); }, Qt::QueuedConnection);
}

void ContinuousFixture::TearDown()
{
    // The thread goes before the base class takes down its part, the reverse of SetUp.
    thread.reset();
    AcquisitionFixture::TearDown();
}

void ContinuousFixture::openDevice(int pixels)
{
    key = openUsb(0, script("SIM2048", "SIB~USB0001", 400.0, pixels));
    thread->setDeviceKey(key);
    CollectThreadProbe::deviceCount(*thread).store(1);
    // Drops the calls made while opening, so that sdkCalls returns those of the run alone.
    sdk->clearCallLog();
}

void ContinuousFixture::runToEnd(int task)
{
    thread->setTask(task);
    thread->start();
    // On a time-out the assertion leaves this helper only; the calling test goes on.
    ASSERT_TRUE(thread->wait(30000)) << "the loop did not end";
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void ContinuousFixture::stopAfterFrames(int n)
{
    auto shown = std::make_shared<int>(0);
    CollectThread *t = thread.get();
    onEmission([t, shown, n](int code, double) {
        if (code == 2 && ++*shown >= n)
            t->setTask(0);
    });
}

void ContinuousFixture::onEmission(const std::function<void(int, double)> &f)
{
    // The thread object lives in the test's thread, so an automatic connection would queue the
    // call until the run is over. An empty spectrum is passed on as -1.
    QObject::connect(
        thread.get(), &CollectThread::singleSpecFinished, thread.get(),
        [f](QVector<double>, QVector<double>, QVector<double> spectrum, int code) {
            f(code, spectrum.value(0, -1.0));
        },
        Qt::DirectConnection);
}

QVector<QVector<double>> ContinuousFixture::numberedFrames(int count, int pixels, int first)
{
    QVector<QVector<double>> frames;
    for (int k = first; k < first + count; ++k) {
        // Not flat: the device layer reads a flat frame again.
        QVector<double> frame(pixels);
        // Frame 2 with four pixels is {2, 2.5, 3, 3.5}; its first value identifies it.
        for (int i = 0; i < pixels; ++i)
            frame[i] = double(k) + 0.5 * i;
        frames.append(frame);
    }
    return frames;
}

QStringList ContinuousFixture::sdkCalls(const QStringList &methods, QVector<qint64> *stamps) const
{
    QStringList calls;
    for (const SdkCall &call : sdk->callLog()) {
        if (!methods.contains(call.method))
            continue;
        calls << (call.args.isEmpty() ? call.method : call.method + ' ' + call.args);
        if (stamps)
            stamps->append(call.monotonicNs);
    }
    return calls;
}
