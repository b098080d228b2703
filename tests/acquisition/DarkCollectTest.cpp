// The dark acquisition behind the shutter and the shutter outputs.
#include "OneShotFixture.h"
#include "CollectThreadProbe.h"

#include "SerialDeviceSimulator.h"
#include "devices/spectrometer/SerialSpectrometer.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>

namespace {
// The frame read is listed with the shutter calls so that one filtered log shows their order
// relative to each other.
const QStringList ShutterMethods { "setGPIOX", "setPWMShutterStatus", "getFormattedSpectrum" };
}

using DarkCollectTest = OneShotFixture;

TEST_F(DarkCollectTest, WithoutAShutterBothWaitsHappenAndTheDarkIsEmittedTwice)
{
    auto thread = makeOneShotThread();
    // 0 selects no shutter output. The waits before and after are still expected, so the timing
    // doesn't depend on whether a shutter is fitted.
    CollectThreadProbe::shutterInterface(*thread).store(0);
    EmissionReceiver receiver(thread.get());
    const QVector<double> frame = ramp(Pixels, 1000.0, 2.0);
    sdk->queueFrames(0, { frame });
    runTask(thread.get(), CollectThread::TaskDark);

    EXPECT_EQ(waits(), (QVector<int> { 200, 200 }));
    EXPECT_EQ(sdkCalls(ShutterMethods), QStringList { "getFormattedSpectrum n=16" });
    // There is one emission; "twice" refers to its contents, which carry the same frame as the
    // dark and as the spectrum.
    ASSERT_EQ(receiver.emissions.size(), 1);
    const Emission &e = receiver.emissions[0];
    // The receiver's handler has to run in the test's thread, not in the collecting one.
    EXPECT_EQ(e.receivedIn, QThread::currentThread());
    EXPECT_EQ(e.x, axis16());
    EXPECT_EQ(e.dark, frame);
    EXPECT_EQ(e.spectrum, frame);
    EXPECT_EQ(e.code, 3);
    // The frame is also stored in the thread object, where it can be fetched after the task.
    EXPECT_EQ(thread->getDarkSpectrum(), frame);
}

TEST_F(DarkCollectTest, TheTemperatureTextIsRefreshedBeforeTheEmission)
{
    // Switches on the live temperature in the host, so that the 28.25 scripted in the simulator
    // has to arrive there during the dark task.
    host.liveTemperature.store(true);
    sdk->setTemperature(0, 28.25f);
    auto thread = makeOneShotThread();
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskDark);
    ASSERT_EQ(receiver.emissions.size(), 1);
    EXPECT_FLOAT_EQ(host.temperature.load(), 28.25f);
    EXPECT_EQ(host.temperatureTexts().size(), 1);
}

// expected is the filtered call log in exact order, so a shutter call on the wrong side of the
// read fails the case.
struct ShutterCase
{
    int shutter;
    QStringList expected;
};

class ShutterTest : public OneShotFixture, public ::testing::WithParamInterface<ShutterCase>
{
};

// Level or state 1 closes the shutter before the read and 0 opens it afterwards. Both waits happen
// for each parameter, including the one that drives no output.
TEST_P(ShutterTest, DrivesItsOutputClosedForTheReadAndOpenAfter)
{
    auto thread = makeOneShotThread();
    CollectThreadProbe::shutterInterface(*thread).store(GetParam().shutter);
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskDark);
    EXPECT_EQ(sdkCalls(ShutterMethods), GetParam().expected);
    EXPECT_EQ(waits(), (QVector<int> { 200, 200 }));
    ASSERT_EQ(receiver.emissions.size(), 1);
    EXPECT_EQ(receiver.emissions[0].code, 3);
}

// Values 1 and 2 address GPIO pins 1 and 2, while 3 and 4 address PWM channels 1 and 2. With 5 no
// output is driven, yet the frame is read.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ShutterTest,
    ::testing::Values(
        ShutterCase { 1, { "setGPIOX pin=1 level=1", "getFormattedSpectrum n=16", "setGPIOX pin=1 level=0" } },
        ShutterCase { 2, { "setGPIOX pin=2 level=1", "getFormattedSpectrum n=16", "setGPIOX pin=2 level=0" } },
        ShutterCase { 3,
                      { "setPWMShutterStatus channel=1 state=1", "getFormattedSpectrum n=16",
                        "setPWMShutterStatus channel=1 state=0" } },
        ShutterCase { 4,
                      { "setPWMShutterStatus channel=2 state=1", "getFormattedSpectrum n=16",
                        "setPWMShutterStatus channel=2 state=0" } },
        ShutterCase { 5, { "getFormattedSpectrum n=16" } }));

TEST_F(DarkCollectTest, WithTheSerialSpectrometerConnectedTheShutterPinsGoThroughIt)
{
    // The module is a live process: its reply deadline keeps its working length.
    FixedWaits::setScale(1.0);
    SerialDeviceSimulator module;
    ASSERT_TRUE(module.start());
    ASSERT_TRUE(SerialSpectrometer::getInstance()->open(module.portName(), 115200));
    host.serialConnected.store(true);
    auto thread = makeOneShotThread();
    // Runs four dark tasks on one thread object. Shutters 1 and 2 each send a close and an open
    // request, giving the four frames below; two waits per task make eight.
    for (int shutter : { 1, 2, 3, 4 }) {
        CollectThreadProbe::shutterInterface(*thread).store(shutter);
        runTask(thread.get(), CollectThread::TaskDark);
    }
    SerialSpectrometer::getInstance()->close();
    // 0x54 GPIO: pin, level. The PWM channels have no serial route.
    EXPECT_EQ(module.requests(0x54),
              (QStringList { "bd5400020101be", "bd5400020100be", "bd5400020201be", "bd5400020200be" }));
    // Shutters 3 and 4 must not fall back to the SDK while the serial module is connected, so this
    // log stays empty for all four.
    EXPECT_EQ(sdkCalls({ "setGPIOX", "setPWMShutterStatus" }), QStringList());
    EXPECT_EQ(waits().size(), 8);
}

TEST_F(DarkCollectTest, ANegativeDeviceIndexEmitsOnlyNoSpectrometer)
{
    auto thread = makeOneShotThread();
    // A shutter is selected on purpose: if the index were checked too late, a setGPIOX call would
    // appear in the log.
    CollectThreadProbe::shutterInterface(*thread).store(1);
    thread->setDeviceIndex(-1);
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskDark);
    EXPECT_EQ(receiver.noSpectrometer, 1);
    EXPECT_TRUE(receiver.emissions.isEmpty());
    EXPECT_TRUE(sdk->callLog().isEmpty());
    EXPECT_TRUE(waits().isEmpty());
}

TEST_F(DarkCollectTest, NoSpectrometerEmitsOnlyThatSignal)
{
    auto thread = makeOneShotThread();
    // Here the device index is left alone and the device count is 0; this condition alone must
    // lead to the same signal.
    CollectThreadProbe::deviceCount(*thread).store(0);
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskDark);
    EXPECT_EQ(receiver.noSpectrometer, 1);
    EXPECT_TRUE(receiver.emissions.isEmpty());
    EXPECT_TRUE(sdk->callLog().isEmpty());
}

TEST_F(DarkCollectTest, AFailedDarkReadKeepsTheStoredDarkAndOpensTheShutter)
{
    auto thread = makeOneShotThread();
    CollectThreadProbe::shutterInterface(*thread).store(1);
    const QVector<double> previous = ramp(Pixels, 500.0, 1.0);
    // A recognisable earlier dark shows that the failed read does not overwrite it.
    thread->setDarkSpectrum(previous);
    EmissionReceiver receiver(thread.get());
    // One zero read is enough to fail the task. The failure is reported through the
    // no-spectrometer signal, and no spectrum is emitted.
    sdk->queueZeroReads(0, 1);
    runTask(thread.get(), CollectThread::TaskDark);
    EXPECT_TRUE(receiver.emissions.isEmpty());
    EXPECT_EQ(receiver.noSpectrometer, 1);
    EXPECT_EQ(thread->getDarkSpectrum(), previous);
    // The opening call must follow even on the failure path; otherwise the shutter would stay
    // closed for later measurements.
    EXPECT_EQ(sdkCalls({ "setGPIOX" }), (QStringList { "setGPIOX pin=1 level=1", "setGPIOX pin=1 level=0" }));
}

TEST_F(DarkCollectTest, TheProgramWaitKeepsTheWorkersEventsFlowing)
{
    // Without a replacement the wait is the event-processing wait (shortened by
    // FixedWaits in tests): a timer of the waiting thread fires inside it.
    QThread worker;
    QObject context;
    // The timer belongs to its context's thread, so the context has to live in the worker for the
    // timer to depend on the worker's event processing.
    context.moveToThread(&worker);
    std::atomic<bool> fired { false };
    std::atomic<bool> waited { false };
    // A direct connection runs this in the worker, before its own event loop starts. The timer can
    // therefore fire only inside waitProcessingEvents(), and reading fired right after that call
    // proves it did. quit() then lets worker.wait() return.
    QObject::connect(&worker, &QThread::started, &context, [&] {
        QTimer::singleShot(5, &context, [&] { fired.store(true); });
        CollectThread::waitProcessingEvents(60);
        waited.store(fired.load());
        worker.quit();
    }, Qt::DirectConnection);
    worker.start();
    worker.wait();
    EXPECT_TRUE(waited.load());
}

TEST_F(DarkCollectTest, WithoutAReplacementTheProgramsOwnWaitIsUsed)
{
    auto thread = makeOneShotThread();
    // Removing the replacement also removes the recording, so waits() stays empty although the
    // task still waits.
    thread->setWaitFunction(nullptr);
    CollectThreadProbe::shutterInterface(*thread).store(1);
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskDark);
    EXPECT_TRUE(waits().isEmpty());
    ASSERT_EQ(receiver.emissions.size(), 1);
    EXPECT_EQ(sdkCalls({ "setGPIOX" }), (QStringList { "setGPIOX pin=1 level=1", "setGPIOX pin=1 level=0" }));
}

TEST_F(DarkCollectTest, WaitsOfNoLengthReturnAtOnce)
{
    QObject context;
    bool fired = false;
    // A zero timer is due as soon as events are processed, so it would reveal even one pass
    // through the event loop.
    QTimer::singleShot(0, &context, [&] { fired = true; });
    CollectThread::waitProcessingEvents(0);
    CollectThread::waitProcessingEvents(-5);
    EXPECT_FALSE(fired) << "no events are processed";
    QCoreApplication::sendPostedEvents();
}
