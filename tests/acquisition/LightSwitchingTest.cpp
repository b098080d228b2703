// The continuous loops that switch a light source off for the dark and on for
// the frames: the on-board laser or LED, the USB laser, the laser on a serial
// port and the USB-to-serial laser.
#include "ContinuousFixture.h"
#include "CollectThreadProbe.h"

#include "app/FixedWaits.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "TestSupport.h"

#include <QProcess>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <algorithm>

namespace {

// One way of lighting the sample, as the tests loop over them. number is the value given to
// ConfigManager::setLaser() and the key of lightOff(), switchingOff(), switchingOn() and
// offWait(); name only labels failures.
struct Interface
{
    int number;
    const char *name;
    int finalCode;  // after the panel's stop (task 0)
};

// The position in this array is not the interface number: index 2 holds number 1 and index 4 holds
// number 3. Tests pick single lights by position, so a reordering would silently move them to
// another light. The serial-port laser alone ends a stopped run with code 0.
const Interface AllInterfaces[] = {
    { 0, "on-board laser", 1 },
    { 7, "on-board LED", 1 },
    { 1, "USB laser", 1 },
    { 2, "serial-port laser", 0 },
    { 3, "USB-to-serial laser", 1 },
};

} // namespace

// Several tests run one light after another on the same thread, so a pass starts with use(), runs
// to its end and is then judged by events() and the receiver. The expected call lists live here as
// static helpers, so a change in the switching order is made in one place.
class LightSwitchingTest : public ContinuousFixture
{
protected:
    void SetUp() override
    {
        ContinuousFixture::SetUp();
        // The 4 matches the length of the frames and stored darks used in the tests below. The
        // base SetUp() has to come first, since the thread used next comes from the fixture.
        openDevice(4);
        CollectThreadProbe::laserMode(*thread).store(CollectThread::LaserAuto);
    }

    // Selects the light and empties the records a previous pass left, so exact counts and call
    // lists cover one run only. It leaves the stored dark, the laser delay and the panel state of
    // store alone; tests that change those set them again or reset them themselves.
    void use(const Interface &light)
    {
        ConfigManager::getInstance()->setLaser(light.number);
        receiver.frames.clear();
        receiver.noDevice = 0;
        sdk->clearCallLog();
        usbLaser.log.clear();
        laserPort.log.clear();
        serialLaser.log.clear();
        timing.clearWaits();
    }

    // The light switching, the waits and the reads of the run, in the order they happened.
    QStringList events(QVector<qint64> *readStamps = nullptr) const
    {
        // Three sources are merged here: the SDK's call log, the three laser logs and the recorded
        // waits. Their real clock stamps are the common key, not the fake time the waits add up
        // to.
        QVector<QPair<qint64, QString>> all;
        for (const SdkCall &call : sdk->callLog()) {
            if (call.method == "getFormattedSpectrum") {
                all.append({ call.monotonicNs, "read" });
                if (readStamps)
                    readStamps->append(call.monotonicNs);
            } else if (call.method == "setLaserSwitch" || call.method == "setLaserPower"
                       || call.method == "setLEDLightControl") {
                QString args = call.args;
                // The brightness is cut off so that an LED call compares as its state alone, for
                // example "sdk setLEDLightControl state=1".
                args.remove(QRegularExpression(" brightness=.*"));
                all.append({ call.monotonicNs, "sdk " + call.method + ' ' + args });
            }
        }
        for (const LaserCallLog *log : { &usbLaser.log, &laserPort.log, &serialLaser.log }) {
            const QStringList calls = log->calls();
            const QVector<qint64> times = log->callTimes();
            for (int i = 0; i < calls.size(); ++i)
                all.append({ times[i], calls[i] });
        }
        for (const FakeLoopTiming::Wait &wait : timing.waits())
            all.append({ wait.steadyNs, QString("wait %1").arg(wait.ms) });
        // A stable sort keeps entries with equal stamps in the order they were appended: SDK
        // calls, then laser calls, then waits.
        std::stable_sort(all.begin(), all.end(),
                         [](const QPair<qint64, QString> &a, const QPair<qint64, QString> &b) {
                             return a.first < b.first;
                         });
        QStringList texts;
        for (const auto &event : all)
            texts << event.second;
        return texts;
    }

    // Whether the light of the interface is off now.
    bool lightOff(int light) const
    {
        switch (light) {
        case 1:
            return !usbLaser.log.emitting();
        case 2:
            return !laserPort.log.emitting();
        case 3:
            return !serialLaser.log.emitting();
        case 7:
            // value(0) gives an empty string for an empty list, so the first test fails and last()
            // is not reached without an element. A run that made no LED call therefore does not
            // count as off.
            return sdkCalls({ "setLEDLightControl" }).value(0).startsWith("setLEDLightControl state=")
                && sdkCalls({ "setLEDLightControl" }).last().startsWith("setLEDLightControl state=0");
        default:
            // The list must hold a call before last() may be used, so a run that never touched the
            // switch fails here too.
            return !sdkCalls({ "setLaserSwitch" }).isEmpty() && sdkCalls({ "setLaserSwitch" }).last() == "setLaserSwitch on=0";
        }
    }

    // The light-on and light-off calls of each interface, with the 320 of laserPower.
    static QStringList switchingOff(int light, bool prepare)
    {
        // With prepare the list is what opens a run, before the dark; without it, what ends one.
        // The two on-board lights have no port to find, open or close, so their lists are the same
        // in both places.
        switch (light) {
        case 0:
            return { "sdk setLaserSwitch on=0", "sdk setLaserPower power=0" };
        case 7:
            return { "sdk setLEDLightControl state=0" };
        // Every interface switches the same way: emission off, then power 0.
        case 1:
            return prepare ? QStringList { "openDevice(0)", "setEnable(0,false)", "setPower(0,0)" }
                           : QStringList { "setEnable(0,false)", "setPower(0,0)", "closeDevice(0,true)" };
        // The laser on a serial port tells its state: the last off is read back before the close.
        case 2:
            return prepare ? QStringList { "scanPorts()", "setEmission(false)", "setPower(0)" }
                           : QStringList { "setEmission(false)", "setPower(0)", "queryState", "switchOffAndClose" };
        default:
            return prepare ? QStringList { "openDevice(0)", "setLaserEnable(0,false)", "setLaserPower(0,0)" }
                           : QStringList { "setLaserEnable(0,false)", "setLaserPower(0,0)", "closeDevice(0)" };
        }
    }
    // The emission is switched on before the power is set, the same order as for switching off.
    // The on-board LED has a single call, without a power.
    static QStringList switchingOn(int light)
    {
        switch (light) {
        case 0:
            return { "sdk setLaserSwitch on=1", "sdk setLaserPower power=320" };
        case 7:
            return { "sdk setLEDLightControl state=1" };
        case 1:
            return { "setEnable(0,true)", "setPower(0,320)" };
        case 2:
            return { "setEmission(true)", "setPower(320)" };
        default:
            return { "setLaserEnable(0,true)", "setLaserPower(0,320)" };
        }
    }
    // Milliseconds between a switching and the read that follows. With the delay left as the
    // fixture has it, the same figure holds after switching on, which is why the first test uses
    // it twice.
    static int offWait(int light) { return light == 2 ? 20 : 50; }
};

// Checks the complete order of one run. Three frames are queued: the first read becomes the dark,
// the second and third become live frames. The stop after two frames then brings a third emission,
// the result, which repeats the last spectrum with the light's final code.
TEST_F(LightSwitchingTest, EachInterfaceSwitchesOffForTheDarkAndOnForTheFrames)
{
    for (const Interface &light : AllInterfaces) {
        SCOPED_TRACE(light.name);
        use(light);
        sdk->queueFrames(0, numberedFrames(3, 4));
        stopAfterFrames(2);
        runToEnd();
        // A null slot drops all connections from this signal to the thread object itself, so none
        // of them acts in the next light's run. Connections to other receivers stay, and the
        // receiver goes on collecting.
        QObject::disconnect(thread.get(), &CollectThread::singleSpecFinished, thread.get(), nullptr);

        const QStringList expected = switchingOff(light.number, true)
            + QStringList { QString("wait %1").arg(offWait(light.number)), "read" } + switchingOn(light.number)
            + QStringList { QString("wait %1").arg(offWait(light.number)), "read", "read" }
            + switchingOff(light.number, false);
        EXPECT_EQ(events().join(" | "), expected.join(" | "));
        ASSERT_EQ(receiver.frames.size(), 3);
        const QVector<double> dark = numberedFrames(1, 4, 1).first();
        EXPECT_EQ(receiver.frames[0].dark, dark) << "the read with the light off";
        EXPECT_EQ(receiver.frames[0].spectrum, numberedFrames(1, 4, 2).first());
        EXPECT_EQ(receiver.frames[2].code, light.finalCode);
        EXPECT_EQ(receiver.frames[2].spectrum, numberedFrames(1, 4, 3).first());
        EXPECT_TRUE(thread->getDarkSpectrum().isEmpty()) << "the run's dark is not stored";
        // This loop does not ask for the raised thread priority.
        EXPECT_EQ(priority.raises.load(), 0);
    }
}

// Looks at the laser's state at the moment of each read instead of at the order of calls. Of the
// four reads the first is the dark, which needs emission off and power 0; the other three need
// emission on and power 320. Only the external lasers keep a log with levels.
TEST_F(LightSwitchingTest, TheDarkIsReadWithTheLightOffAndTheFramesWithItOn)
{
    struct External
    {
        Interface light;
        const LaserCallLog *log;
    };
    const External cases[] = { { AllInterfaces[2], &usbLaser.log }, { AllInterfaces[3], &laserPort.log },
                               { AllInterfaces[4], &serialLaser.log } };
    for (const External &c : cases) {
        SCOPED_TRACE(c.light.name);
        use(c.light);
        sdk->queueFrames(0, numberedFrames(4, 4));
        stopAfterFrames(3);
        runToEnd();
        QObject::disconnect(thread.get(), &CollectThread::singleSpecFinished, thread.get(), nullptr);
        QVector<qint64> reads;
        events(&reads);
        ASSERT_EQ(reads.size(), 4);
        const QVector<LaserCallLog::Level> levels = c.log->levels();
        for (int r = 0; r < reads.size(); ++r) {
            // The last level stamped no later than the read is the one in force during it, which
            // relies on the levels being in time order.
            LaserCallLog::Level at;
            for (const LaserCallLog::Level &level : levels)
                if (level.ns <= reads[r])
                    at = level;
            EXPECT_EQ(at.emission, r > 0) << "read " << r;
            EXPECT_EQ(at.power, r > 0 ? 320.0 : 0.0) << "read " << r;
        }
        EXPECT_FALSE(c.log->emitting()) << "off at the end";
    }
}

// The configured delay changes only the wait after switching on; the one before the dark stays at
// 50. The serial-port laser is left out, as its waits are 20 in the other tests.
TEST_F(LightSwitchingTest, TheLaserDelayIsTheOnWaitWithinItsRange)
{
    // Pairs of configured delay and expected wait. 599999 is the largest value taken as it is, and
    // 600000 falls back to 50. The waits are recorded by the fake timing, so the long one does not
    // hold up the test.
    const std::pair<int, int> delays[] = { { 50, 50 }, { 51, 51 }, { 599999, 599999 }, { 600000, 50 } };
    for (const Interface &light : { AllInterfaces[2], AllInterfaces[4] }) {
        for (const auto &delay : delays) {
            SCOPED_TRACE(QString("%1, delay %2").arg(light.name).arg(delay.first).toStdString());
            use(light);
            ConfigManager::getInstance()->setLaserDelayOpen(delay.first);
            sdk->queueFrames(0, numberedFrames(2, 4));
            stopAfterFrames(1);
            runToEnd();
            QObject::disconnect(thread.get(), &CollectThread::singleSpecFinished, thread.get(), nullptr);
            const QVector<FakeLoopTiming::Wait> waits = timing.waits();
            ASSERT_EQ(waits.size(), 2);
            EXPECT_EQ(waits[0].ms, 50);
            EXPECT_EQ(waits[1].ms, delay.second);
        }
    }
}

// With a stored dark as long as the device's frames, both queued reads become frames, so the first
// one shown is frame 1 and not frame 2.
TEST_F(LightSwitchingTest, AStoredDarkOfTheReferenceLengthSparesTheDarkRead)
{
    for (const Interface &light : AllInterfaces) {
        SCOPED_TRACE(light.name);
        use(light);
        // Falling values cannot be mistaken for a numbered frame, whose values rise by 0.5 per
        // pixel, so a dark taken from a read would show.
        const QVector<double> stored { 9, 8, 7, 6 };
        thread->setDarkSpectrum(stored);
        sdk->queueFrames(0, numberedFrames(2, 4));
        stopAfterFrames(2);
        runToEnd();
        QObject::disconnect(thread.get(), &CollectThread::singleSpecFinished, thread.get(), nullptr);
        EXPECT_EQ(sdkCalls({ "getFormattedSpectrum" }).size(), 2) << "no dark read";
        ASSERT_FALSE(receiver.frames.isEmpty());
        EXPECT_EQ(receiver.frames[0].dark, stored);
        EXPECT_EQ(receiver.frames[0].spectrum, numberedFrames(1, 4, 1).first());
        EXPECT_EQ(thread->getDarkSpectrum(), stored);
        thread->setDarkSpectrum(QVector<double>());
    }
}

// Two means of three reads use up the six queued frames. The zero dark spares the dark read, which
// would otherwise take frame 1 and shift both groups. The third emission is the result after the
// stop.
TEST_F(LightSwitchingTest, SeveralReadsMakeTheirPixelWiseMean)
{
    use(AllInterfaces[2]);
    thread->setDarkSpectrum(QVector<double>(4, 0.0));
    CollectThreadProbe::softAverageCount(*thread).store(3);
    sdk->queueFrames(0, numberedFrames(6, 4));
    stopAfterFrames(2);
    runToEnd();
    // Frames k + 0.5·i averaged over k = 1..3 and 4..6.
    ASSERT_EQ(receiver.frames.size(), 3);
    // For pixel 1 the reads are 1.5, 2.5 and 3.5, which gives 2.5; the next group of 4.5, 5.5 and
    // 6.5 gives 5.5.
    EXPECT_EQ(receiver.frames[0].spectrum, (QVector<double> { 2.0, 2.5, 3.0, 3.5 }));
    EXPECT_EQ(receiver.frames[1].spectrum, (QVector<double> { 5.0, 5.5, 6.0, 6.5 }));
}

// Wait 1 comes before the dark and wait 2 after the light goes on. With either stop no live frame
// exists yet, so the one emission is a result of four zeros, and the run still ends with the full
// switching off.
TEST_F(LightSwitchingTest, AStopDuringTheWaitsSwitchesOffAndShowsZeros)
{
    for (int stopAtWait : { 1, 2 }) {
        for (const Interface &light : AllInterfaces) {
            SCOPED_TRACE(QString("%1, stop in wait %2").arg(light.name).arg(stopAtWait).toStdString());
            use(light);
            // The counter is shared because the lambda captures by value and could not change a
            // plain copy. It is incremented before the comparison, so the first wait counts as 1.
            auto waits = std::make_shared<int>(0);
            CollectThread *t = thread.get();
            timing.onWait = [t, waits, stopAtWait](int) {
                if (++*waits == stopAtWait)
                    t->setTask(0);
            };
            runToEnd();
            timing.onWait = nullptr;
            ASSERT_EQ(receiver.frames.size(), 1);
            EXPECT_EQ(receiver.frames[0].spectrum, QVector<double>(4, 0.0));
            EXPECT_EQ(receiver.frames[0].code, light.finalCode);
            EXPECT_TRUE(lightOff(light.number));
            const QStringList happened = events();
            // mid() takes as many events from the end as the switching off has calls, so nothing
            // may follow it. For the USB laser these are the last three events, ending in
            // closeDevice.
            EXPECT_EQ(happened.mid(happened.size() - switchingOff(light.number, false).size()).join(" | "),
                      switchingOff(light.number, false).join(" | "));
            if (stopAtWait == 1) {
                EXPECT_EQ(happened.filter("read").size(), 0) << "no dark read, no light on after the stop";
            }
        }
    }
}

// No stop is requested here: the run ends by itself after one frame, turns the task into a single
// one and moves store.state from 2 to 1.
TEST_F(LightSwitchingTest, ARunningFrameStoreTakesOneFrameWithTheOnBoardLight)
{
    for (int state : { 1, 2 }) {
        for (const Interface &light : { AllInterfaces[0], AllInterfaces[1] }) {
            SCOPED_TRACE(QString("%1, store state %2").arg(light.name).arg(state).toStdString());
            use(light);
            store.storeState.store(state);
            // Set again in each pass, because the run changes it.
            store.state.store(2);
            thread->setDarkSpectrum(QVector<double>(4, 0.0));
            sdk->queueFrames(0, numberedFrames(1, 4));
            runToEnd();
            ASSERT_EQ(receiver.frames.size(), 1);
            EXPECT_EQ(receiver.frames[0].code, 1);
            EXPECT_EQ(receiver.frames[0].spectrum, numberedFrames(1, 4, 1).first());
            EXPECT_EQ(CollectThreadProbe::taskType(*thread).load(), int(CollectThread::TaskSingle));
            EXPECT_EQ(store.state.load(), 1);
            const QStringList happened = events();
            EXPECT_EQ(happened.mid(happened.size() - switchingOff(light.number, false).size()).join(" | "),
                      switchingOff(light.number, false).join(" | "))
                << "the light goes off on this exit too";
        }
    }
    store.storeState.store(0);
}

// A busy panel suppresses the live frames but neither the reads nor the temperature updates. The
// final result is still sent and carries the third and last read.
TEST_F(LightSwitchingTest, WhileThePanelIsBusyFramesAreDroppedAndThePacingGoesOn)
{
    use(AllInterfaces[2]);
    thread->setDarkSpectrum(QVector<double>(4, 0.0));
    CollectThreadProbe::frameIntervalMs(*thread).store(100);
    store.busy.store(true);
    store.liveTemperature.store(true);
    sdk->queueFrames(0, numberedFrames(3, 4));
    CollectThread *t = thread.get();
    // The stop hangs on the third temperature update, since dropped frames give the test no
    // emission to count.
    store.onTemperature = [t](int updates) {
        if (updates == 3)
            t->setTask(0);
    };
    runToEnd();
    store.onTemperature = nullptr;
    store.busy.store(false);
    ASSERT_EQ(receiver.frames.size(), 1) << "only the result, which does not ask the panel";
    EXPECT_EQ(receiver.frames[0].spectrum, numberedFrames(1, 4, 3).first());
    EXPECT_EQ(store.temperatureTexts().size(), 3) << "the temperature still updates";
    QVector<qint64> reads;
    events(&reads);
    ASSERT_EQ(reads.size(), 3);
    // The distance is taken in fake time, where 100 ms are 100000000 ns; the waits are not slept,
    // so the real stamps say nothing about the pacing.
    for (int r = 1; r < reads.size(); ++r)
        EXPECT_GE(timing.fakeAt(reads[r]) - timing.fakeAt(reads[r - 1]), 100 * 1000000LL);
}

// The same store state 1 that ends an on-board run after one frame leaves the USB laser running:
// both frames arrive, with first values 1 and 2.
TEST_F(LightSwitchingTest, OtherInterfacesIgnoreARunningFrameStore)
{
    store.storeState.store(1);
    use(AllInterfaces[2]);
    thread->setDarkSpectrum(QVector<double>(4, 0.0));
    sdk->queueFrames(0, numberedFrames(2, 4));
    stopAfterFrames(2);
    runToEnd();
    EXPECT_EQ(receiver.firstValues(2), (QVector<double> { 1, 2 }));
    store.storeState.store(0);
}

// The stored dark makes the failing read the first one with the light on. The run then ends
// without any emission, reports the missing device once and still goes through the whole switching
// off.
TEST_F(LightSwitchingTest, AFailedReadSwitchesTheLightOffWithoutAResult)
{
    for (const Interface &light : AllInterfaces) {
        SCOPED_TRACE(light.name);
        use(light);
        thread->setDarkSpectrum(QVector<double>(4, 0.0));
        sdk->queueZeroReads(0, 1);
        runToEnd();
        EXPECT_TRUE(receiver.frames.isEmpty());
        EXPECT_EQ(receiver.noDevice, 1);
        EXPECT_TRUE(lightOff(light.number));
        const QStringList happened = events();
        EXPECT_EQ(happened.mid(happened.size() - switchingOff(light.number, false).size()).join(" | "),
                  switchingOff(light.number, false).join(" | "));
    }
}

TEST_F(LightSwitchingTest, WithTheSerialSpectrometerConnectedTheOnBoardCommandsGoThere)
{
    // The serial spectrometer on one end of a pseudo-terminal pair; the frames it
    // sends are read raw from the other end. It never answers, so each command
    // waits out its (shortened) reply deadline.
    FixedWaits::setScale(0.01);
    QProcess socat;
    QString programEnd;
    QString deviceEnd;
    ASSERT_TRUE(TestSupport::startPtyPair(socat, TestSupport::makeTempDir("pty"), &programEnd, &deviceEnd));
    // Non-blocking, so that the draining loop below ends when no bytes are left instead of
    // hanging. O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
    const int device = ::open(deviceEnd.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    ASSERT_GE(device, 0);
    SerialSpectrometer *serial = SerialSpectrometer::getInstance();
    ASSERT_TRUE(serial->open(programEnd, 115200));
    store.serialConnected.store(true);

    for (const Interface &light : { AllInterfaces[0], AllInterfaces[1] }) {
        SCOPED_TRACE(light.name);
        use(light);
        thread->setDarkSpectrum(QVector<double>(4, 0.0));
        // Only the light commands move to the serial port; the spectra still come from the SDK
        // device.
        sdk->queueFrames(0, numberedFrames(1, 4));
        stopAfterFrames(1);
        runToEnd();
        QObject::disconnect(thread.get(), &CollectThread::singleSpecFinished, thread.get(), nullptr);
        EXPECT_TRUE(sdkCalls({ "setLaserSwitch", "setLaserPower", "setLEDLightControl" }).isEmpty())
            << "nothing goes to the SDK device";

        QByteArray sent;
        char buffer[256];
        for (ssize_t n; (n = ::read(device, buffer, sizeof buffer)) > 0;)
            sent.append(buffer, int(n));
        // Frames: BD, command, length (2, big-endian), data, BE; nothing here needs escaping.
        QStringList frames;
        // The condition makes sure the four header bytes are there before they are read. The bytes
        // BD 25 00 08, for example, give command 0x25 and length 8.
        for (int at = sent.indexOf(char(0xBD)); at >= 0 && at + 4 <= sent.size(); at = sent.indexOf(char(0xBD), at + 1)) {
            const int command = uchar(sent[at + 1]);
            // The uchar casts matter where char is signed: a byte of 0x80 or more would otherwise
            // turn negative and spoil the sum.
            const int length = (uchar(sent[at + 2]) << 8) | uchar(sent[at + 3]);
            const QByteArray data = sent.mid(at + 4, length);
            if (command == 0x22) {
                frames << QString("switch %1").arg(data.isEmpty() ? -1 : int(uchar(data[0])));
            } else if (command == 0x25 && data.size() == 8) {
                double power = 0.0;
                // Copying the bytes avoids reading a double through a pointer that may not be
                // aligned for one.
                std::memcpy(&power, data.constData(), sizeof power);  // little-endian IEEE double
                frames << QString("power %1").arg(power);
            }
        }
        // Off before the frames, on, and off at the end. Both lights give the same list, so over
        // this port the LED gets power commands too, unlike through the SDK.
        EXPECT_EQ(frames.join(" | "),
                  QString("switch 0 | power 0 | switch 1 | power 320 | switch 0 | power 0"));
    }
    serial->close();
    ::close(device);
    socat.terminate();
    // Waiting for the end matters because a QProcess destroyed while its program still runs kills
    // it.
    socat.waitForFinished(5000);
}
