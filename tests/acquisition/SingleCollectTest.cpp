// Single acquisitions: from the device to the receiver in the test's thread,
// software averaging, stored and read darks, the kept last spectrum, failed
// reads, and the light switched around the laser-on frame for every interface.
#include "OneShotFixture.h"
#include "CollectThreadProbe.h"

#include "SerialDeviceSimulator.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "devices/spectrometer/SimulatedSpectrometer.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

using SingleCollectTest = OneShotFixture;

TEST_F(SingleCollectTest, AStandInDeviceSpectrumReachesTheReceiverInTheTestThread)
{
    auto thread = makeOneShotThread();
    // Created in the test's thread before the run, so the signal has to cross from the worker to
    // be received here.
    EmissionReceiver receiver(thread.get());
    // Starts at 1500 and rises by 25 per pixel; as no two pixels are equal, a shifted or reversed
    // frame would not compare equal.
    const QVector<double> frame = ramp(Pixels, 1500.0, 25.0);
    sdk->queueFrames(0, { frame });
    runTask(thread.get(), CollectThread::TaskSingle);

    ASSERT_EQ(receiver.emissions.size(), 1);
    const Emission &e = receiver.emissions[0];
    EXPECT_EQ(e.receivedIn, QThread::currentThread());
    EXPECT_EQ(e.x, axis16()) << "the device's axis, 200 nm + 0.5 nm per pixel";
    EXPECT_EQ(e.spectrum, frame);
    EXPECT_EQ(e.dark, QVector<double>(Pixels, 0.0)) << "no stored dark: zeros";
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(receiver.noSpectrometer, 0);
    EXPECT_FALSE(thread->isCollecting());
}

TEST_F(SingleCollectTest, ASimulatedSpectrometerSpectrumReachesTheReceiver)
{
    SimulatedSpectrometer *simulated = SimulatedSpectrometer::getInstance();
    // Replaces the wait for the integration time by nothing, so the read returns at once.
    simulated->setSleepFunction([](uint32_t) {});
    simulated->setIntegrationTime(50000);
    auto thread = makeOneShotThread();
    CollectThreadProbe::sourceKind(*thread).store(CollectThread::SourceSimulated);
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskSingle);
    // The simulator is shared by the whole process; the default wait is put back before the
    // checks, so a failing ASSERT cannot leave later tests without it.
    simulated->setSleepFunction(nullptr);

    ASSERT_EQ(receiver.emissions.size(), 1);
    const Emission &e = receiver.emissions[0];
    EXPECT_EQ(e.receivedIn, QThread::currentThread());
    // One pixel per nanometre from 350 to 899 nm makes 550 values.
    ASSERT_EQ(e.x.size(), 550);
    EXPECT_EQ(e.x.first(), 350.0);
    EXPECT_EQ(e.x.last(), 899.0);
    ASSERT_EQ(e.spectrum.size(), 550);
    // A Gaussian of height 65535 · 0.5 and width 130 nm about 625 nm on 300 counts,
    // noise of standard deviation 100: every value lies within 6 deviations.
    for (int i = 0; i < 550; ++i) {
        const double lambda = 350.0 + i;
        const double model = 32767.5 * std::exp(-0.5 * std::pow((lambda - 625.0) / 130.0, 2)) + 300.0;
        // The margin is six deviations of 100 counts plus one count. ASSERT stops at the first
        // wavelength that is off instead of reporting hundreds.
        ASSERT_NEAR(e.spectrum[i], model, 601.0) << lambda;
    }
    EXPECT_EQ(e.code, 1);
}

TEST_F(SingleCollectTest, SoftAverageOfThreeEmitsTheMeanOfThreeReads)
{
    auto thread = makeOneShotThread();
    CollectThreadProbe::softAverageCount(*thread).store(3);
    EmissionReceiver receiver(thread.get());
    // Pixel 0 averages (1000 + 2000 + 6000) / 3 = 3000 and the slope (1 + 2 + 6) / 3 = 3. The mean
    // equals none of the three frames, so returning a single read would fail, and the sums are
    // exact in doubles.
    sdk->queueFrames(0, { ramp(Pixels, 1000.0, 1.0), ramp(Pixels, 2000.0, 2.0), ramp(Pixels, 6000.0, 6.0) });
    runTask(thread.get(), CollectThread::TaskSingle);

    EXPECT_EQ(readCount(), 3);
    ASSERT_EQ(receiver.emissions.size(), 1);
    EXPECT_EQ(receiver.emissions[0].spectrum, ramp(Pixels, 3000.0, 3.0));
    EXPECT_EQ(receiver.emissions[0].code, 1);
}

TEST_F(SingleCollectTest, AStoredDarkOfTheAxisLengthIsEmittedAsTheDark)
{
    auto thread = makeOneShotThread();
    const QVector<double> dark = ramp(Pixels, 900.0, 1.0);
    thread->setDarkSpectrum(dark);
    EmissionReceiver receiver(thread.get());
    // No frame is queued, as just the dark is compared; it has the 16 values of the axis and is
    // therefore taken over unchanged.
    runTask(thread.get(), CollectThread::TaskSingle);
    ASSERT_EQ(receiver.emissions.size(), 1);
    EXPECT_EQ(receiver.emissions[0].dark, dark);
}

// A stored dark of another length: the plain procedure emits zeros, the pin
// control and trigger-sync procedures read a dark first.
struct StaleDarkCase
{
    const char *name;
    // Selects the pin control procedure for a laser that would otherwise take the plain one.
    bool jointControl;
    // Interface 6 leads to the trigger-sync procedure without any further flag.
    int laser;
    // Whether the procedure replaces the unusable dark by a read of its own, which makes two reads
    // instead of one.
    bool darkRead;
};

class StaleDarkTest : public OneShotFixture, public ::testing::WithParamInterface<StaleDarkCase>
{
};

TEST_P(StaleDarkTest, EmitsZerosOrADarkRead)
{
    const StaleDarkCase c = GetParam();
    config->setLaser(c.laser);
    auto thread = makeOneShotThread();
    CollectThreadProbe::jointControlEnabled(*thread).store(c.jointControl);
    // Five values against an axis of 16 pixels: the length is what makes the stored dark unusable.
    thread->setDarkSpectrum(ramp(5, 1.0, 1.0));
    EmissionReceiver receiver(thread.get());
    const QVector<double> first = ramp(Pixels, 1100.0, 1.0);
    const QVector<double> second = ramp(Pixels, 4000.0, 7.0);
    // The order of the reads decides which frame ends up where: a procedure that reads a dark
    // takes the first frame for it and the second as the spectrum, while the plain one takes the
    // first as the spectrum.
    sdk->queueFrames(0, { first, second });
    runTask(thread.get(), CollectThread::TaskSingle);

    ASSERT_EQ(receiver.emissions.size(), 1);
    const Emission &e = receiver.emissions[0];
    if (c.darkRead) {
        EXPECT_EQ(readCount(), 2);
        EXPECT_EQ(e.dark, first);
        EXPECT_EQ(e.spectrum, second);
    } else {
        EXPECT_EQ(readCount(), 1);
        EXPECT_EQ(e.dark, QVector<double>(Pixels, 0.0));
        EXPECT_EQ(e.spectrum, first);
    }
    EXPECT_EQ(e.code, 1);
}

// The last argument names each test after its case, e.g. "pinControl", instead of by number.
// GoogleTest accepts letters, digits and underscores there, so the case names must keep to them.
INSTANTIATE_TEST_SUITE_P(Procedures, StaleDarkTest,
                         ::testing::Values(StaleDarkCase { "plain", false, 0, false },
                                           StaleDarkCase { "pinControl", true, 0, true },
                                           StaleDarkCase { "triggerSync", false, 6, true }),
                         [](const auto &info) { return std::string(info.param.name); });

// Running modes 1 and 31 keep the result as read, before the emission path's
// linearity correction; other modes keep nothing.
struct KeepCase
{
    // Stored in the host before the task runs; the thread looks there to decide whether to keep
    // the result.
    int runningMode;
    bool kept;
};

class LastSpectrumTest : public OneShotFixture, public ::testing::WithParamInterface<KeepCase>
{
};

TEST_P(LastSpectrumTest, KeptBeforeTheLinearityCorrection)
{
    host.runningMode.store(GetParam().runningMode);
    auto thread = makeOneShotThread();
    // Every pixel doubles: y' = 2 y inside (5000, 54000).
    thread->setLinearityCoefficients(QVector<QVector<double>>(Pixels, { 0, 0, 0, 0, 0, 0, 2, 0 }));
    CollectThreadProbe::linearityCorrectionEnabled(*thread).store(true);
    EmissionReceiver receiver(thread.get());
    // Runs from 10000 to 11500, inside the corrected range at every pixel, so the emitted frame is
    // exactly twice as high: 20000 to 23000.
    const QVector<double> frame = ramp(Pixels, 10000.0, 100.0);
    sdk->queueFrames(0, { frame });
    runTask(thread.get(), CollectThread::TaskSingle);

    ASSERT_EQ(receiver.emissions.size(), 1);
    EXPECT_EQ(receiver.emissions[0].spectrum, ramp(Pixels, 20000.0, 200.0));
    if (GetParam().kept) {
        // The kept copy is the raw frame although the receiver got the doubled one, so a user of
        // getLastSpectrum must not take it for corrected data.
        EXPECT_EQ(thread->getLastSpectrum(), frame);
        EXPECT_EQ(thread->getLastWavelengths(), axis16());
    } else {
        EXPECT_TRUE(thread->getLastSpectrum().isEmpty());
        EXPECT_TRUE(thread->getLastWavelengths().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(RunningModes, LastSpectrumTest,
                         ::testing::Values(KeepCase { 31, true }, KeepCase { 1, true }, KeepCase { 2, false }));

TEST_F(SingleCollectTest, AFailedReadEndsWithoutAnEmission)
{
    // One thread for all cases: destroying it closes the devices.
    auto thread = makeOneShotThread();
    // One read and an average of three: a failure has to end both without a partial result.
    for (int average : { 1, 3 }) {
        sdk->clearCallLog();
        CollectThreadProbe::softAverageCount(*thread).store(average);
        EmissionReceiver receiver(thread.get());
        // The next read of device 0 delivers nothing, which the thread reports as a missing
        // spectrometer.
        sdk->queueZeroReads(0, 1);
        runTask(thread.get(), CollectThread::TaskSingle);
        EXPECT_TRUE(receiver.emissions.isEmpty()) << average;
        // The failure is told once, also when three reads were asked for.
        EXPECT_EQ(receiver.noSpectrometer, 1) << average;
        // Just a lower bound: the test does not fix how many reads are tried after the failed one.
        EXPECT_GE(readCount(), 1) << average;
    }
}

// A single that ends without a spectrum, neither stopped nor with its device lost, says so, so that
// nobody reports it done; a single with its spectrum and one whose read failed (told as a lost
// device, with its own report) do not say it as well.
TEST_F(SingleCollectTest, ASingleWithoutASpectrumSaysSo)
{
    auto thread = makeOneShotThread();
    // Atomic because the lambda is connected without a receiver object and so runs directly in the
    // worker thread, while the test reads the count in its own.
    std::atomic<int> endedWithout {0};
    // Counted where it is emitted, in the thread's worker.
    QObject::connect(thread.get(), &CollectThread::endedWithoutSpectrum, [&] { ++endedWithout; });
    const struct
    {
        const char *what;
        // Prepares the SDK for the next read; it is called after the receiver exists and right
        // before the task runs.
        std::function<void()> read;
        // The three numbers are the expected counts of spectra, of lost-device reports and of
        // endedWithoutSpectrum signals.
        int emitted;
        int lost;
        int without;
    } cases[] = {
        {"a whole frame", [&] { sdk->queueFrames(0, {ramp(Pixels, 1500.0, 25.0)}); }, 1, 0, 0},
        {"a failed read", [&] { sdk->queueZeroReads(0, 1); }, 0, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The connection lasts for all cases, so the counter is reset by hand, whereas each round
        // gets a new receiver that starts from zero.
        endedWithout.store(0);
        EmissionReceiver receiver(thread.get());
        c.read();
        runTask(thread.get(), CollectThread::TaskSingle);
        EXPECT_EQ(receiver.emissions.size(), c.emitted);
        EXPECT_EQ(receiver.noSpectrometer, c.lost);
        EXPECT_EQ(endedWithout.load(), c.without);
    }
}

TEST_F(SingleCollectTest, AStopEndsAFiftySecondSingleOfEitherSimulatorWithoutASpectrumOrAReport)
{
    // Both simulators' reads last their integration time, here 50 s (three of them averaged):
    // the stop ends the one in flight and no other begins.
    SimulatedSpectrometer *simulated = SimulatedSpectrometer::getInstance();
    // Taken before the time is changed, for the guard below that restores it on every way out, a
    // failed ASSERT included.
    const uint32_t before = simulated->getIntegrationTime();
    simulated->setIntegrationTime(50000000);
    // Factor 1.0 lets a read of the simulated device last its full integration time, so there is a
    // read in flight to be stopped.
    sdk->setReadLatencyFactor(0, 1.0);
    // The process-wide simulator gets its time back for the tests after this one.
    struct Restore { SimulatedSpectrometer *s; uint32_t us; ~Restore() { s->setIntegrationTime(us); } } restore { simulated, before };
    const struct { const char *name; int source; } cases[] = {
        {"SDK device", CollectThread::SourceSdk},
        {"simulated spectrometer", CollectThread::SourceSimulated},
    };
    for (const auto &c : cases) {
        auto thread = makeOneShotThread();
        CollectThreadProbe::sourceKind(*thread).store(c.source);
        // Zero is the success code; the time is set through the thread so that it reaches the
        // source chosen above.
        ASSERT_EQ(thread->setIntegrationTime(50000000, 0, 0), 0) << c.name;
        CollectThreadProbe::softAverageCount(*thread).store(3);
        EmissionReceiver receiver(thread.get());
        int stopped = 0;
        // With the receiver as context the slot runs in the test's thread, so a plain int is
        // enough, and the connection ends with the receiver before the next round.
        QObject::connect(thread.get(), &CollectThread::stoppedWithoutSpectrum, &receiver, [&stopped] { ++stopped; });
        // The call log is not cleared between the cases, so reads are counted from here.
        const int readsBefore = readCount();
        thread->setTask(CollectThread::TaskSingle);
        // Started without waiting for the end, since the stop has to come while the task is
        // running.
        thread->startTask();
        ASSERT_TRUE(TestSupport::waitFor([&] { return thread->isCollecting(); })) << c.name;
        // Being in the collecting state does not prove that the SDK read has begun, so its call is
        // awaited too. The simulated spectrometer makes no SDK read and has nothing to wait for
        // here.
        if (c.source == CollectThread::SourceSdk) {
            ASSERT_TRUE(TestSupport::waitFor([&] { return readCount() > readsBefore; })) << c.name;
        }
        thread->requestStop();
        // Waited for on the event (its repeated abort needs this thread's events), far below 150 s.
        ASSERT_TRUE(TestSupport::waitFor([&] { return thread->isFinished(); }, 20000)) << c.name;
        // The worker's signals are queued for this thread; they are delivered now so that the
        // counts below are final.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(receiver.emissions.isEmpty()) << c.name;
        // A stop must not look like a lost device: it has its own signal, expected exactly once.
        EXPECT_EQ(receiver.noSpectrometer, 0) << c.name;
        EXPECT_EQ(stopped, 1) << c.name;
        // At most the read in flight was added; the second and third of the average must not
        // begin.
        EXPECT_LE(readCount(), readsBefore + 1) << c.name;
        // The request is cleared when the task ends, otherwise it would also stop the next one.
        EXPECT_FALSE(thread->stopWasRequested()) << c.name;
    }
}

TEST_F(SingleCollectTest, NoSpectrometerEmitsOnlyThatSignal)
{
    auto thread = makeOneShotThread();
    CollectThreadProbe::deviceCount(*thread).store(0);
    // Both the held and the automatic laser mode are tried, because the automatic one would open
    // the laser before its first read.
    for (bool laser : { false, true }) {
        CollectThreadProbe::laserMode(*thread).store(laser ? CollectThread::LaserAuto : CollectThread::LaserHeld);
        config->setLaser(1);
        EmissionReceiver receiver(thread.get());
        runTask(thread.get(), CollectThread::TaskSingle);
        EXPECT_TRUE(receiver.emissions.isEmpty());
        EXPECT_EQ(receiver.noSpectrometer, 1);
        EXPECT_EQ(readCount(), 0);
        // The missing device is noticed before the laser is touched, so there is nothing to close
        // again.
        EXPECT_TRUE(usbLaser.log.calls().isEmpty());
    }
}

TEST_F(SingleCollectTest, TheTemperatureTextIsRefreshedBeforeTheEmission)
{
    host.liveTemperature.store(true);
    // 31.5 has an exact binary form, so it passes through the float fields unchanged.
    sdk->setTemperature(0, 31.5f);
    auto thread = makeOneShotThread();
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskSingle);
    ASSERT_EQ(receiver.emissions.size(), 1);
    EXPECT_FLOAT_EQ(host.temperature.load(), 31.5f);
    // A local copy, as both iterators of the search below must belong to the same container.
    const QVector<SdkCall> calls = sdk->callLog();
    const auto temperature = std::find_if(calls.begin(), calls.end(),
                                          [](const SdkCall &c) { return c.method.contains("Temperature"); });
    ASSERT_NE(temperature, calls.end());
    EXPECT_EQ(host.temperatureTexts().size(), 1);
}

// ---- pin control ----------------------------------------------------------------------------------

TEST_F(SingleCollectTest, PinRequestsAreAppliedAroundTheSignalRead)
{
    auto thread = makeOneShotThread();
    CollectThreadProbe::jointControlEnabled(*thread).store(true);
    thread->onJointCtrlChanged(key, PinControl::DAC, 3, true, 2.5f);
    thread->onJointCtrlChanged(key, PinControl::GPIO, 4, true, 0.0f);
    // Three values do not fit the 16-pixel axis, which forces a dark read and shows the pin states
    // around both reads.
    thread->setDarkSpectrum(ramp(3, 0, 0));
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskSingle);

    ASSERT_EQ(receiver.emissions.size(), 1);
    // The pins are off for the dark, on for the signal and off again at the end. Off means 0 for
    // the DAC and level 0 for the GPIO, whatever value was requested.
    EXPECT_EQ(sdkCalls({ "setDACParam", "setGPIOX", "getFormattedSpectrum" }),
              (QStringList { "setDACParam channel=3 value=0", "setGPIOX pin=4 level=0", "getFormattedSpectrum n=16",
                             "setDACParam channel=3 value=2.5", "setGPIOX pin=4 level=1",
                             "getFormattedSpectrum n=16", "setDACParam channel=3 value=0",
                             "setGPIOX pin=4 level=0" }));
}

TEST_F(SingleCollectTest, SwitchingOffARequestThatDoesNotExistAddsNothing)
{
    auto thread = makeOneShotThread();
    thread->onJointCtrlChanged(key, PinControl::GPIO, 2, false, 0.0f);
    // The list holds requests that were switched on at some time; an off for an unknown pin has
    // nothing to change and must not create an entry.
    EXPECT_TRUE(thread->getJointControlRequests().isEmpty());
}

TEST_F(SingleCollectTest, ARequestSwitchedOffStaysButIsNotApplied)
{
    auto thread = makeOneShotThread();
    thread->onJointCtrlChanged(key, PinControl::GPIO, 2, true, 0.0f);
    thread->onJointCtrlChanged(key, PinControl::GPIO, 2, false, 0.0f);
    const QVector<JointControlRequest> requests = thread->getJointControlRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests[0].on);
    // Applying with true would set the pin to 1, but an entry whose own flag is off is passed over
    // without any SDK call, so its level is not written either.
    thread->applyJointControls(true);
    EXPECT_TRUE(sdkCalls({ "setGPIOX", "setDACParam" }).isEmpty());
}

TEST_F(SingleCollectTest, OnlyTheRequestsOfTheCurrentDeviceAreApplied)
{
    auto thread = makeOneShotThread();
    thread->onJointCtrlChanged("another-device", PinControl::GPIO, 1, true, 0.0f);
    thread->onJointCtrlChanged(key, PinControl::GPIO, 5, true, 0.0f);
    // This request belongs to the current device, yet it causes no call: applying drives just DAC
    // and GPIO outputs.
    thread->onJointCtrlChanged(key, PinControl::ADC, 1, true, 0.0f);
    thread->applyJointControls(true);
    EXPECT_EQ(sdkCalls({ "setGPIOX", "setDACParam", "getADCParam" }), QStringList { "setGPIOX pin=5 level=1" });
}

TEST_F(SingleCollectTest, AChangedRequestReplacesTheFirstOfItsKeyTypeAndChannel)
{
    auto thread = makeOneShotThread();
    thread->onJointCtrlChanged(key, PinControl::DAC, 1, true, 1.0f);
    thread->onJointCtrlChanged(key, PinControl::GPIO, 1, true, 0.0f);
    // Matches the first request in key, type and channel. The GPIO request has the same channel 1
    // but another type, so it stays.
    thread->onJointCtrlChanged(key, PinControl::DAC, 1, true, 4.0f);
    const QVector<JointControlRequest> requests = thread->getJointControlRequests();
    ASSERT_EQ(requests.size(), 2);
    // The new value is written into the old place, so the DAC keeps its position before the GPIO,
    // and the pins are applied in that order.
    EXPECT_EQ(requests[0].type, PinControl::DAC);
    EXPECT_EQ(requests[0].value, 4.0f);
    thread->applyJointControls(true);
    EXPECT_EQ(sdkCalls({ "setGPIOX", "setDACParam" }),
              (QStringList { "setDACParam channel=1 value=4", "setGPIOX pin=1 level=1" }));
}

TEST_F(SingleCollectTest, PinFailuresAreShownAsTips)
{
    auto thread = makeOneShotThread();
    thread->onJointCtrlChanged(key, PinControl::DAC, 3, true, 1.5f);
    thread->onJointCtrlChanged(key, PinControl::GPIO, 7, true, 0.0f);
    // Both calls are made to fail, to show that a failed DAC does not keep the GPIO from being
    // tried and that each failure gets its own tip.
    sdk->failNext(0, "setDACParam", 5);
    sdk->failNext(0, "setGPIOX", 5);
    thread->applyJointControls(true);
    EXPECT_EQ(host.tips(), (QStringList { QString("[%1]设置DAC通道3电压失败。/1000").arg(key),
                                          QString("[%1]设置GPIO 7失败。/1000").arg(key) }));
}

// ---- automatic light switching -------------------------------------------------------------

namespace {
// The SDK calls that count as light switching. setTriggerMode is among them because interface 6
// fires its light through the trigger mode.
const QStringList LightMethods { "setLaserSwitch", "setLaserPower", "setLEDLightControl", "setTriggerMode" };
}

// The reads of the device and the light calls of every laser, merged in time order.
class LightFixture : public OneShotFixture
{
protected:
    // Puts the SDK log and the three laser logs into one list by time stamp, which requires all of
    // them to use the same clock. SDK calls that neither read nor switch light are left out.
    QStringList merged() const
    {
        QVector<QPair<qint64, QString>> events;
        for (const SdkCall &call : sdk->callLog()) {
            if (call.method == "getFormattedSpectrum")
                events.append({ call.monotonicNs, "read" });
            else if (LightMethods.contains(call.method))
                events.append({ call.monotonicNs, QString("sdk:%1 %2").arg(call.method, call.args) });
        }
        auto add = [&](const QString &who, const LaserCallLog &log) {
            // Names and times are fetched separately and paired by index, so nothing may be logged
            // in between; call this after the task has ended.
            const QStringList calls = log.calls();
            const QVector<qint64> times = log.callTimes();
            for (int i = 0; i < calls.size(); ++i)
                events.append({ times[i], who + ":" + calls[i] });
        };
        add("usb", usbLaser.log);
        add("port", laserPort.log);
        add("stm", serialLaser.log);
        // Entries with equal time stamps keep the order in which they were added, so the calls of
        // one log cannot change places.
        std::stable_sort(events.begin(), events.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList out;
        for (const auto &e : events)
            out << e.second;
        return out;
    }
    // The fakes report their own emission; the on-board laser and the LED are judged by the
    // settings of SDK device 0. The LED setting is a list with the state first, and a missing one
    // counts as off.
    bool anyLightOn() const
    {
        return usbLaser.log.emitting() || laserPort.log.emitting() || serialLaser.log.emitting()
            || sdk->settingValue(0, 0, "LaserSwitch").toInt() != 0
            || sdk->settingValue(0, 0, "LEDLightControl").toList().value(0).toInt() != 0;
    }
    bool anyLaserOpen() const { return usbLaser.open.load() || laserPort.open.load() || serialLaser.open.load(); }
};

struct LightCase
{
    const char *name;
    int laser;
    // Changes the host or the fakes before the thread is created; null where their default state
    // fits the case.
    std::function<void(LightFixture &, FakeAcquisitionHost &, FakeLaserSerialPort &, FakeSerialLaser &)> setup;
    // The complete result of merged(), so an extra or misplaced call fails as well as a missing
    // one.
    QStringList expected;
    bool laserPair;  // laser-off frame as the dark, laser-on frame as the spectrum
    // How often the wrong-type message is logged. An unknown interface gives two, one for
    // switching on and one for switching off.
    int typeErrors;
};

class LightTableTest : public LightFixture, public ::testing::WithParamInterface<LightCase>
{
};

TEST_P(LightTableTest, SwitchesAroundTheLaserOnFrameAndLeavesTheLightOff)
{
    const LightCase c = GetParam();
    config->setLaser(c.laser);
    if (c.setup)
        c.setup(*this, host, laserPort, serialLaser);
    auto thread = makeOneShotThread();
    CollectThreadProbe::laserMode(*thread).store(CollectThread::LaserAuto);
    CollectThreadProbe::laserPower(*thread).store(250);
    EmissionReceiver receiver(thread.get());
    const QVector<double> off = ramp(Pixels, 1000.0, 10.0);
    const QVector<double> on = ramp(Pixels, 3000.0, 20.0);
    // In a laser pair the first read is taken with the light off and the second with it on, so the
    // ramps tell which became the dark and which the spectrum.
    sdk->queueFrames(0, { off, on });
    runTask(thread.get(), CollectThread::TaskSingle);

    // The power of 250 must appear in the switch-on calls of the interfaces that take a power,
    // followed by 0 when switching off.
    EXPECT_EQ(merged(), c.expected);
    ASSERT_EQ(receiver.emissions.size(), 1);
    const Emission &e = receiver.emissions[0];
    EXPECT_EQ(e.code, 1);
    if (c.laserPair) {
        EXPECT_EQ(e.dark, off);
        EXPECT_EQ(e.spectrum, on);
    } else {
        // Interface 4 has no light to switch, so there is one read, and the dark is filled with
        // zeros.
        EXPECT_EQ(e.dark, QVector<double>(Pixels, 0.0));
        EXPECT_EQ(e.spectrum, off);
    }
    EXPECT_FALSE(anyLightOn());
    EXPECT_FALSE(anyLaserOpen());
    EXPECT_EQ(logCount("激光器类型错误。"), c.typeErrors);
}

// Each list shows the bracket to keep: prepare the laser, read the dark, switch on, read the
// signal, switch off, close. Enable comes before power in both directions, and a laser opened at
// the start is closed after its last off.
INSTANTIATE_TEST_SUITE_P(
    Interfaces, LightTableTest,
    ::testing::Values(
        LightCase { "onBoard", 0, nullptr,
                    { "read", "sdk:setLaserSwitch on=1", "sdk:setLaserPower power=250", "read",
                      "sdk:setLaserSwitch on=0", "sdk:setLaserPower power=0" },
                    true, 0 },
        LightCase { "usbLibrary", 1, nullptr,
                    { "usb:openDevice(0)", "read", "usb:setEnable(0,true)", "usb:setPower(0,250)", "read",
                      "usb:setEnable(0,false)", "usb:setPower(0,0)", "usb:closeDevice(0,true)" },
                    true, 0 },
        // The last off is read back (the laser tells its state) before the port closes.
        LightCase { "serialPortFound", 2, nullptr,
                    { "port:scanPorts()", "read", "port:setEmission(true)", "port:setPower(250)", "read",
                      "port:setEmission(false)", "port:setPower(0)", "port:queryState", "port:switchOffAndClose" },
                    true, 0 },
        LightCase { "serialPortClosed", 2,
                    [](LightFixture &, FakeAcquisitionHost &, FakeLaserSerialPort &port, FakeSerialLaser &) {
                        // A port that does not answer is searched for again before each switching,
                        // which gives three scans in all, and without an answer its state is not
                        // queried at the end.
                        port.answering.store(false);
                    },
                    { "port:scanPorts()", "read", "port:scanPorts()", "port:setEmission(true)", "port:setPower(250)",
                      "read", "port:scanPorts()", "port:setEmission(false)", "port:setPower(0)",
                      "port:switchOffAndClose" },
                    true, 0 },
        LightCase { "usbToSerialOpen", 3, nullptr,
                    { "stm:openDevice(0)", "read", "stm:setLaserEnable(0,true)", "stm:setLaserPower(0,250)", "read",
                      "stm:setLaserEnable(0,false)", "stm:setLaserPower(0,0)", "stm:closeDevice(0)" },
                    true, 0 },
        LightCase { "usbToSerialClosed", 3,
                    [](LightFixture &, FakeAcquisitionHost &, FakeLaserSerialPort &, FakeSerialLaser &stm) {
                        // With no laser found, opening is tried at the start and again before each
                        // switching; the switching calls are still made.
                        stm.found.store(0);
                    },
                    // The slot never opened: there is nothing to close.
                    { "stm:openDevice(0)", "read", "stm:openDevice(0)", "stm:setLaserEnable(0,true)",
                      "stm:setLaserPower(0,250)", "read", "stm:openDevice(0)", "stm:setLaserEnable(0,false)",
                      "stm:setLaserPower(0,0)" },
                    true, 0 },
        LightCase { "triggerFiredTicked", 6,
                    [](LightFixture &, FakeAcquisitionHost &host, FakeLaserSerialPort &, FakeSerialLaser &) {
                        // Ticked, the trigger mode goes to 1 for the signal and back to 0. The
                        // next case leaves the box alone and expects two reads with no call
                        // between them.
                        host.xenonBox.store(true);
                    },
                    { "read", "sdk:setTriggerMode mode=1", "read", "sdk:setTriggerMode mode=0" }, true, 0 },
        LightCase { "triggerFiredNotTicked", 6, nullptr, { "read", "read" }, true, 0 },
        LightCase { "led", 7, nullptr,
                    { "read", "sdk:setLEDLightControl state=1 brightness=0", "read",
                      "sdk:setLEDLightControl state=0 brightness=0" },
                    true, 0 },
        LightCase { "manual", 4, nullptr, { "read" }, false, 0 },
        LightCase { "unknown", 9, nullptr, { "read", "read" }, true, 2 }),
    [](const auto &info) { return std::string(info.param.name); });

using LightTest = LightFixture;

TEST_F(LightTest, TheSerialSpectrometerSwitchesItsLaserWhileConnected)
{
    // The module is a live process: its reply deadline keeps its working length.
    FixedWaits::setScale(1.0);
    SerialDeviceSimulator module;
    ASSERT_TRUE(module.start());
    ASSERT_TRUE(SerialSpectrometer::getInstance()->open(module.portName(), 115200));
    // Interface 0 now means the laser of the serial module: the frames still come from the SDK
    // device, but the switching goes over the serial line.
    host.serialConnected.store(true);
    config->setLaser(0);
    auto thread = makeOneShotThread();
    CollectThreadProbe::laserMode(*thread).store(CollectThread::LaserAuto);
    CollectThreadProbe::laserPower(*thread).store(250);
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskSingle);
    // Closed before the module goes out of scope, since the shared instance would otherwise keep a
    // port whose other end is gone.
    SerialSpectrometer::getInstance()->close();

    ASSERT_EQ(receiver.emissions.size(), 1);
    EXPECT_EQ(readCount(), 2);
    EXPECT_TRUE(sdkCalls(LightMethods).isEmpty());
    // 0x22 switch (one byte), 0x25 power (a little-endian double: 250.0, then 0.0).
    QStringList frames;
    // Other requests, such as those made while opening, are passed over; frames are told apart by
    // the command byte after the start byte bd.
    for (const QString &frame : module.requests())
        if (frame.startsWith("bd22") || frame.startsWith("bd25"))
            frames << frame;
    // The eight bytes 0000000000406f40, read backwards, are 0x406F400000000000, which is 250.0 as
    // a double.
    EXPECT_EQ(frames, (QStringList { "bd22000101be", "bd2500080000000000406f40be", "bd22000100be",
                                     "bd2500080000000000000000be" }));
}

TEST_F(LightTest, FramesOfDifferentLengthEndWithTheLaserOffAndClosed)
{
    auto thread = makeOneShotThread();
    CollectThreadProbe::laserMode(*thread).store(CollectThread::LaserAuto);
    for (int laser : { 1, 0 }) {
        SCOPED_TRACE(laser);
        config->setLaser(laser);
        // The round before left binning on, so each round starts again with full-length frames.
        manager->setPixelBinningMode(key, 0);
        usbLaser.log.clear();
        sdk->clearCallLog();
        // The device starts binning pixel pairs while the laser warms up.
        onWait = [this](int, int) { manager->setPixelBinningMode(key, 1); };
        EmissionReceiver receiver(thread.get());
        runTask(thread.get(), CollectThread::TaskSingle);
        // Removed at once, because the hook must act on the waits of this run alone.
        onWait = nullptr;

        // Both reads succeeded, but frames of unequal length cannot form a pair, so nothing is
        // emitted and the laser must still be shut down.
        EXPECT_EQ(readCount(), 2);
        EXPECT_TRUE(receiver.emissions.isEmpty());
        EXPECT_FALSE(anyLightOn());
        EXPECT_FALSE(anyLaserOpen());
        // Interface 1 has a device to close, and closing must be its last call; the on-board laser
        // has no such step and is covered by the checks above.
        if (laser == 1) {
            EXPECT_EQ(usbLaser.log.calls().last(), "closeDevice(0,true)");
        }
    }
}

TEST_F(LightTest, AFailedLaserOffReadEndsWithTheLaserClosed)
{
    config->setLaser(1);
    auto thread = makeOneShotThread();
    CollectThreadProbe::laserMode(*thread).store(CollectThread::LaserAuto);
    EmissionReceiver receiver(thread.get());
    // Fails the dark read, at a point where the laser is already open but not yet enabled.
    sdk->queueZeroReads(0, 1);
    runTask(thread.get(), CollectThread::TaskSingle);
    EXPECT_TRUE(receiver.emissions.isEmpty());
    EXPECT_EQ(receiver.noSpectrometer, 1);
    // No enable or power call in between: the light was not switched on, yet the opened device
    // still has to be closed.
    EXPECT_EQ(usbLaser.log.calls(), (QStringList { "openDevice(0)", "closeDevice(0,true)" }));
    EXPECT_FALSE(anyLightOn());
}

TEST_F(LightTest, SoftAverageAveragesBothFramesOfEveryPair)
{
    config->setLaser(1);
    auto thread = makeOneShotThread();
    CollectThreadProbe::laserMode(*thread).store(CollectThread::LaserAuto);
    CollectThreadProbe::softAverageCount(*thread).store(2);
    EmissionReceiver receiver(thread.get());
    // Frames one and three are the darks, (100 + 300) / 2 = 200 with slope 2; frames two and four
    // are the signals, (5000 + 7000) / 2 = 6000 with slope 3.
    sdk->queueFrames(0, { ramp(Pixels, 100, 1), ramp(Pixels, 5000, 2), ramp(Pixels, 300, 3), ramp(Pixels, 7000, 4) });
    runTask(thread.get(), CollectThread::TaskSingle);
    ASSERT_EQ(receiver.emissions.size(), 1);
    EXPECT_EQ(receiver.emissions[0].dark, ramp(Pixels, 200, 2));
    EXPECT_EQ(receiver.emissions[0].spectrum, ramp(Pixels, 6000, 3));
    // The light is switched on anew for each of the two pairs, while the device is opened once for
    // the whole task.
    EXPECT_EQ(usbLaser.log.calls().count("setEnable(0,true)"), 2);
    EXPECT_EQ(usbLaser.log.calls().count("openDevice(0)"), 1);
    EXPECT_TRUE(thread->getLastSpectrum().isEmpty()) << "the laser pair is not kept";
}

struct DelayCase
{
    // The switch-on delay as configured, in milliseconds.
    int setting;
    int waited;
};

class SwitchOnDelayTest : public LightFixture, public ::testing::WithParamInterface<DelayCase>
{
};

TEST_P(SwitchOnDelayTest, TheDeviceSettingIsUsedInsideItsRange)
{
    config->setLaserDelayOpen(GetParam().setting);
    config->setLaser(1);
    auto thread = makeOneShotThread();
    CollectThreadProbe::laserMode(*thread).store(CollectThread::LaserAuto);
    runTask(thread.get(), CollectThread::TaskSingle);
    // The whole list of waits is compared, so the run must contain this one wait and no other.
    EXPECT_EQ(waits(), QVector<int> { GetParam().waited });
}

// Values outside the range fall back to 50 and are not clamped to the nearer limit: 600000 gives
// 50, while 599999 is still used as it is.
INSTANTIATE_TEST_SUITE_P(Settings, SwitchOnDelayTest,
                         ::testing::Values(DelayCase { 30, 50 }, DelayCase { 50, 50 }, DelayCase { 51, 51 },
                                           DelayCase { 5000, 5000 }, DelayCase { 599999, 599999 },
                                           DelayCase { 600000, 50 }));

// ---- the light switch by itself -------------------------------------------------------------

TEST_F(LightTest, SwitchingCallsOfEachInterface)
{
    struct Case
    {
        int laser;
        bool on;
        QStringList expected;
    };
    const Case cases[] = {
        { 0, true, { "sdk:setLaserSwitch on=1", "sdk:setLaserPower power=120" } },
        { 0, false, { "sdk:setLaserSwitch on=0", "sdk:setLaserPower power=0" } },
        { 1, true, { "usb:setEnable(0,true)", "usb:setPower(0,120)" } },
        { 2, true, { "port:scanPorts()", "port:setEmission(true)", "port:setPower(120)" } },
        { 2, false, { "port:setEmission(false)", "port:setPower(0)" } },  // the port stays open
        { 3, true, { "stm:openDevice(0)", "stm:setLaserEnable(0,true)", "stm:setLaserPower(0,120)" } },
        { 3, false, { "stm:setLaserEnable(0,false)", "stm:setLaserPower(0,0)" } },  // the slot stays open
        { 6, true, {} },
        { 7, true, { "sdk:setLEDLightControl state=1 brightness=0" } },
        { 4, true, {} },
        { 5, true, {} },
    };
    // One thread serves all cases, so a port or slot opened by an "on" case is still open in the
    // "off" case after it. The order of the table therefore matters.
    auto thread = makeOneShotThread();
    CollectThreadProbe::laserPower(*thread).store(120);
    for (const Case &c : cases) {
        // Just the logs are cleared; the open state of the fakes is kept on purpose for the next
        // case.
        sdk->clearCallLog();
        usbLaser.log.clear();
        laserPort.log.clear();
        serialLaser.log.clear();
        clearLog();
        // Called without a task, so the steps around a pair are absent: interface 1 is enabled
        // without being opened here, since that belongs to the acquisition.
        thread->setLaserEnabled(c.laser, c.on);
        EXPECT_EQ(merged(), c.expected) << c.laser << c.on;
        // Interfaces 4 and 5 have no light to switch and log the message once per call. Interface
        // 6 is known, although it makes no call while the box is not ticked.
        const bool known = c.laser <= 3 || c.laser == 6 || c.laser == 7;
        EXPECT_EQ(logCount("激光器类型错误。"), known ? 0 : 1) << c.laser;
    }
}

// ---- light fired through the trigger mode ---------------------------------------------------

TEST_F(SingleCollectTest, TriggerSyncReadsTheDarkInModeZeroAndTheSignalInModeOne)
{
    config->setLaser(6);
    host.xenonBox.store(true);
    auto thread = makeOneShotThread();
    CollectThreadProbe::softAverageCount(*thread).store(2);
    thread->setDarkSpectrum(ramp(4, 0, 0));  // not of the axis length: a dark is read each time
    EmissionReceiver receiver(thread.get());
    // Each repetition takes a dark and then a signal, so the signals are 4000 and 6000 with slopes
    // 2 and 4; their mean is 5000 with slope 3. The darks are not averaged.
    sdk->queueFrames(0, { ramp(Pixels, 900, 1), ramp(Pixels, 4000, 2), ramp(Pixels, 950, 1),
                          ramp(Pixels, 6000, 4) });
    runTask(thread.get(), CollectThread::TaskSingle);

    EXPECT_EQ(sdkCalls({ "setTriggerMode", "getFormattedSpectrum" }),
              (QStringList { "setTriggerMode mode=0", "getFormattedSpectrum n=16", "setTriggerMode mode=1",
                             "getFormattedSpectrum n=16", "setTriggerMode mode=0", "getFormattedSpectrum n=16",
                             "setTriggerMode mode=1", "getFormattedSpectrum n=16" }));
    ASSERT_EQ(receiver.emissions.size(), 1);
    EXPECT_EQ(receiver.emissions[0].dark, ramp(Pixels, 950, 1)) << "the dark of the last repetition";
    EXPECT_EQ(receiver.emissions[0].spectrum, ramp(Pixels, 5000, 3));
    EXPECT_EQ(receiver.emissions[0].code, 1);
    // Nothing sets the mode back after the last signal; a later dark read relies on the procedure
    // setting 0 first, as it does at the start of each repetition.
    EXPECT_EQ(sdk->settingValue(0, 0, "TriggerMode").toInt(), 1) << "the trigger mode stays at 1";
}

TEST_F(SingleCollectTest, TriggerSyncWithTheBoxUntickedLeavesTheTriggerModeAlone)
{
    config->setLaser(6);
    auto thread = makeOneShotThread();
    const QVector<double> dark = ramp(Pixels, 800, 1);
    // A dark of the axis length spares the dark read, so one read is left, and with the box not
    // ticked no trigger mode is sent around it.
    thread->setDarkSpectrum(dark);
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskSingle);
    EXPECT_EQ(sdkCalls({ "setTriggerMode", "getFormattedSpectrum" }), QStringList { "getFormattedSpectrum n=16" });
    ASSERT_EQ(receiver.emissions.size(), 1);
    EXPECT_EQ(receiver.emissions[0].dark, dark);
}
