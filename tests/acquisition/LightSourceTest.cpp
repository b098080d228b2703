// The light-source seam: one adapter per laser interface, what each asks of
// its device when opened, switched and closed, and how an acquisition meets a
// laser whose driver is missing.
#include "ContinuousFixture.h"
#include "CollectThreadProbe.h"
#include "acquisition/LightSource.h"
#include "acquisition/LightSourceSession.h"
#include "acquisition/LightsOut.h"
#include "CategoryLog.h"
#include "OneShotFixture.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <functional>

namespace {

class LightSourceTest : public OneShotFixture
{
protected:
    // The simulated spectrometer of the fixture, no serial spectrometer, and the host's xenon box.
    class FixtureLights : public LightSourceContext
    {
    public:
        explicit FixtureLights(const LightSourceTest &test) : test(test) {}
        QString deviceKey() const override { return test.key; }
        bool xenonFlashBoxChecked() const override { return test.host.xenonBox.load(); }

    private:
        const LightSourceTest &test;
    };
    const FixtureLights lights{*this};
    void clearAll()
    {
        sdk->clearCallLog();
        usbLaser.log.clear();
        laserPort.log.clear();
        serialLaser.log.clear();
        clearLog();
    }
    // The light calls of every device, in time order.
    QStringList calls() const
    {
        QVector<QPair<qint64, QString>> events;
        for (const SdkCall &call : sdk->callLog()) {
            if (call.method == "setLaserSwitch" || call.method == "setLaserPower"
                || call.method == "setLEDLightControl" || call.method == "setTriggerMode") {
                QString args = call.args;
                args.remove(QRegularExpression(" brightness=.*"));
                events.append({ call.monotonicNs, "sdk:" + call.method + ' ' + args });
            }
        }
        const struct { const char *who; const LaserCallLog *log; } logs[] = {
            { "usb", &usbLaser.log }, { "port", &laserPort.log }, { "stm", &serialLaser.log }
        };
        for (const auto &l : logs) {
            const QStringList c = l.log->calls();
            const QVector<qint64> t = l.log->callTimes();
            for (int i = 0; i < c.size(); ++i)
                events.append({ t[i], QString(l.who) + ':' + c[i] });
        }
        std::stable_sort(events.begin(), events.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList out;
        for (const auto &e : events)
            out << e.second;
        return out;
    }
};

} // namespace

TEST_F(LightSourceTest, EachInterfaceOpensSwitchesAndClosesItsDevice)
{
    host.xenonBox.store(true);
    const struct
    {
        int laser;
        QStringList open, on, off, close;
    } cases[] = {
        { 0, {}, { "sdk:setLaserSwitch on=1", "sdk:setLaserPower power=90" },
          { "sdk:setLaserSwitch on=0", "sdk:setLaserPower power=0" }, {} },
        { 7, {}, { "sdk:setLEDLightControl state=1" }, { "sdk:setLEDLightControl state=0" }, {} },
        { 6, {}, { "sdk:setTriggerMode mode=1" }, { "sdk:setTriggerMode mode=0" }, {} },
        { 1, { "usb:openDevice(0)" }, { "usb:setEnable(0,true)", "usb:setPower(0,90)" },
          { "usb:setEnable(0,false)", "usb:setPower(0,0)" }, { "usb:closeDevice(0,true)" } },
        { 2, { "port:scanPorts()" }, { "port:setEmission(true)", "port:setPower(90)" },
          { "port:setEmission(false)", "port:setPower(0)" }, { "port:switchOffAndClose" } },
        { 3, { "stm:openDevice(0)" }, { "stm:setLaserEnable(0,true)", "stm:setLaserPower(0,90)" },
          { "stm:setLaserEnable(0,false)", "stm:setLaserPower(0,0)" }, { "stm:closeDevice(0)" } },
        { 4, {}, {}, {}, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.laser);
        clearAll();
        const std::unique_ptr<LightSource> light = createLightSource(c.laser, fakeDrivers(), lights);
        EXPECT_TRUE(light->exists());
        light->open();
        EXPECT_EQ(calls(), c.open);
        clearAll();
        light->switchOn(90);
        EXPECT_EQ(calls(), c.on);
        clearAll();
        light->switchOff();
        EXPECT_EQ(calls(), c.off);
        clearAll();
        light->close();  // just switched off: closing does not switch off again
        EXPECT_EQ(calls(), c.close);
    }
}

TEST_F(LightSourceTest, ClosingALightThatMayBurnSwitchesItOffFirst)
{
    // A fresh adapter knows nothing of the light: the thread's end and the
    // panel's "laser off" close it this way.
    const struct
    {
        int laser;
        std::function<void()> lightUp;
        QStringList close;
    } cases[] = {
        { 0, nullptr, { "sdk:setLaserSwitch on=0", "sdk:setLaserPower power=0" } },
        { 7, nullptr, { "sdk:setLEDLightControl state=0" } },
        { 1, [this] { usbLaser.openDevice(0); usbLaser.setEnable(0, true); }, { "usb:closeDevice(0,true)" } },
        { 2, [this] { laserPort.open = true; }, { "port:switchOffAndClose" } },
        { 3, [this] { serialLaser.openDevice(0); serialLaser.setLaserEnable(0, true); },
          { "stm:setLaserEnable(0,false)", "stm:closeDevice(0)" } },
        { 3, nullptr, {} },  // a slot that is not open emits nothing
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.laser);
        if (c.lightUp)
            c.lightUp();
        clearAll();
        createLightSource(c.laser, fakeDrivers(), lights)->close();
        EXPECT_EQ(calls(), c.close);
        EXPECT_FALSE(usbLaser.log.emitting() || laserPort.log.emitting() || serialLaser.log.emitting());
    }
}

TEST_F(LightSourceTest, ALaserWithoutADriverIsMissingAndNeverSwitched)
{
    for (int laser : { 1, 2, 3 }) {
        SCOPED_TRACE(laser);
        clearAll();
        LightSourceSession session(createLightSource(laser, CollectThread::LaserDrivers {}, lights));
        EXPECT_FALSE(session.exists());
        EXPECT_FALSE(session.source().name().isEmpty());
        session.switchOn(100);
        session.close();
        EXPECT_TRUE(calls().isEmpty());
    }
    // Manual and unknown interfaces exist and have nothing to switch.
    for (int laser : { 4, 5, 9 }) {
        clearAll();
        const std::unique_ptr<LightSource> none = createLightSource(laser, fakeDrivers(), lights);
        EXPECT_TRUE(none->exists());
        none->switchOn(10);
        EXPECT_TRUE(calls().isEmpty());
        EXPECT_EQ(logCount("激光器类型错误。"), 1) << laser;
    }
}

TEST_F(LightSourceTest, ASessionLeavesABurningLightOffAndClosedOnEveryWayOut)
{
    CategoryLog said("tarvex.lights.session", false);
    {
        LightSourceSession session(createLightSource(1, fakeDrivers(), lights));
        session.switchOn(200);
        EXPECT_TRUE(usbLaser.log.emitting());
    }  // an early return
    // The operator is told, in the terminal, that emission ended with the acquisition.
    ASSERT_EQ(said.lines().size(), 1);
    EXPECT_TRUE(said.lines().at(0).endsWith("switched off: the acquisition ended")) << said.lines().at(0).toStdString();
    EXPECT_FALSE(usbLaser.log.emitting());
    EXPECT_FALSE(usbLaser.open.load());
    EXPECT_EQ(usbLaser.log.calls().mid(usbLaser.log.calls().size() - 3),
              (QStringList { "setEnable(0,false)", "setPower(0,0)", "closeDevice(0,true)" }));

    // The trigger-fired light fires only with a read: the run leaves its mode as set.
    host.xenonBox.store(true);
    clearAll();
    {
        LightSourceSession session(createLightSource(6, fakeDrivers(), lights));
        session.switchOn(0);
    }
    EXPECT_EQ(calls(), QStringList { "sdk:setTriggerMode mode=1" });
}

// ---- held by the operator --------------------------------------------------------------------

// Held: on and left burning after the call, then released; each interface's commands, in the
// order a real laser needs them (a USB laser is released without its switch-off while it
// burns, and gets its level before emission goes off).
TEST_F(LightSourceTest, EachInterfaceHoldsAndReleasesItsLaser)
{
    const struct
    {
        int laser;
        HeldSwitch::Kind onKind;
        QStringList on, off;
        bool burnsHeld;
    } cases[] = {
        { 0, HeldSwitch::Switched, { "sdk:setLaserSwitch on=1", "sdk:setLaserPower power=90" },
          { "sdk:setLaserSwitch on=0", "sdk:setLaserPower power=0" }, false },
        { 1, HeldSwitch::Switched,
          { "usb:enumerateDevices", "usb:openDevice(0)", "usb:setEnable(0,true)", "usb:setPower(0,90)",
            "usb:closeDevice(0,false)" },
          { "usb:openDevice(0)", "usb:setPower(0,1)", "usb:setEnable(0,false)", "usb:closeDevice(0,true)" }, true },
        { 2, HeldSwitch::Switched, { "port:scanPorts()", "port:setEmission(true)", "port:setPower(90)" },
          { "port:setEmission(false)", "port:queryState", "port:switchOffAndClose" }, true },
        { 3, HeldSwitch::Switched, { "stm:openDevice(0)", "stm:setLaserEnable(0,true)", "stm:setLaserPower(0,90)" },
          { "stm:setLaserEnable(0,false)", "stm:closeDevice(0)" }, true },
        { 4, HeldSwitch::Switched, {}, {}, false },   // held by hand
        { 6, HeldSwitch::NotFound, {}, {}, false },   // fires only with a read
        { 7, HeldSwitch::NotFound, {}, {}, false },   // the LED is no laser
        { 9, HeldSwitch::NotFound, {}, {}, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.laser);
        clearAll();
        const std::unique_ptr<LightSource> light = createLightSource(c.laser, fakeDrivers(), lights);
        EXPECT_EQ(light->holdOn(90).kind, c.onKind);
        EXPECT_EQ(calls(), c.on);
        if (c.burnsHeld) {
            EXPECT_TRUE(usbLaser.log.emitting() || laserPort.log.emitting() || serialLaser.log.emitting());
        }
        clearAll();
        EXPECT_EQ(light->releaseHeld(1.0).kind, HeldSwitch::Switched);
        EXPECT_EQ(calls(), c.off);
        EXPECT_FALSE(usbLaser.log.emitting() || laserPort.log.emitting() || serialLaser.log.emitting());
        EXPECT_EQ(logCount("激光器类型错误。"), 0);
    }
}

// A new level for a held laser: the spectrometer's laser takes it burning; the others are given
// it in the way their driver allows and are switched on again at it; the rest hold no level.
TEST_F(LightSourceTest, AHeldLaserTakesANewLevelAsItsDriverAllows)
{
    const struct
    {
        int laser;
        HeldPowerChange change;
        QStringList calls;
    } cases[] = {
        { 0, HeldPowerChange::Taken, { "sdk:setLaserPower power=200" } },
        { 1, HeldPowerChange::SwitchOnAgain, { "usb:openDevice(0)", "usb:setPower(0,200)", "usb:closeDevice(0,true)" } },
        { 2, HeldPowerChange::SwitchOnAgain, { "port:setEmission(false)", "port:setPower(200)" } },
        { 3, HeldPowerChange::SwitchOnAgain, {} },
        { 4, HeldPowerChange::NotHeld, {} },
        { 6, HeldPowerChange::NotHeld, {} },
        { 7, HeldPowerChange::NotHeld, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.laser);
        clearAll();
        LightSourceSession session(createLightSource(c.laser, fakeDrivers(), lights), LightSourceSession::Held);
        EXPECT_EQ(session.changePower(200), c.change);
        EXPECT_EQ(calls(), c.calls);
    }
    // A laser without its driver is switched on again, which tells the operator it is missing.
    clearAll();
    EXPECT_EQ(createLightSource(1, CollectThread::LaserDrivers {}, lights)->changeHeldPower(200), HeldPowerChange::SwitchOnAgain);
    EXPECT_TRUE(calls().isEmpty());
}

// The USB laser's off counts as confirmed only when its library says done; the spectrometer's
// laser only when the spectrometer takes the switch (and reads it back off). Anything else is told
// as not confirmed, refused or not found, never as off.
TEST_F(LightSourceTest, AHeldLaserIsOffOnlyWhenItsDeviceSaysSo)
{
    const struct
    {
        const char *what;
        int laser;
        std::function<void()> answer;
        HeldSwitch::Kind kind;
        bool confirmed;
        QString reply;
    } cases[] = {
        {"USB laser, done", 1, [] {}, HeldSwitch::Switched, true, {}},
        {"USB laser, no reply", 1, [this] { usbLaser.enableResult.store(3); }, HeldSwitch::Switched, false, "result 3"},
        {"USB laser, not open", 1, [this] { usbLaser.enableResult.store(2); }, HeldSwitch::Switched, false, "result 2"},
        {"USB laser, cannot be opened", 1, [this] { usbLaser.found.store(0); }, HeldSwitch::NotFound, false, {}},
        {"spectrometer laser, taken and read off", 0, [] {}, HeldSwitch::Switched, true, {}},
        {"spectrometer laser, refused", 0, [this] { sdk->failNext(0, "setLaserSwitch", 7); }, HeldSwitch::Refused, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clearAll();
        usbLaser.enableResult.store(0);
        usbLaser.found.store(1);
        const std::unique_ptr<LightSource> light = createLightSource(c.laser, fakeDrivers(), lights);
        ASSERT_EQ(light->holdOn(90).kind, HeldSwitch::Switched);
        c.answer();
        const HeldSwitch off = light->releaseHeld(1.0);
        EXPECT_EQ(off.kind, c.kind);
        if (c.kind == HeldSwitch::Switched) {
            EXPECT_EQ(off.confirmed, c.confirmed);
            EXPECT_TRUE(off.reply.contains(c.reply)) << off.reply.toStdString();
        }
        CategoryLog told("tarvex.lights", false);
        LightsOut::reportRelease(light->name(), off);
        const QString line = told.lines().value(0);
        if (c.kind == HeldSwitch::Switched && c.confirmed)
            EXPECT_TRUE(line.endsWith("switched off")) << line.toStdString();
        else
            EXPECT_FALSE(line.contains("switched off")) << line.toStdString();
        if (c.kind == HeldSwitch::NotFound) {
            EXPECT_TRUE(told.lines().isEmpty());
        }
    }
    usbLaser.enableResult.store(0);
    usbLaser.found.store(1);
}

// The same answers at an acquisition's end: the end's log says "switched off" only for an off the
// device confirmed. A laser whose off went unconfirmed there is sent the off again by its next
// release (the operator's off, or the program's last switch-off), which opens it anew.
TEST_F(LightSourceTest, AnAcquisitionsEndAndTheNextReleaseJudgeTheOffAsTheDeviceAnswered)
{
    const struct
    {
        const char *what;
        int laser;
        std::function<void()> answer;
        bool confirmed;
        QString reply;
    } cases[] = {
        {"USB laser, done", 1, [] {}, true, {}},
        {"USB laser, no reply", 1, [this] { usbLaser.enableResult.store(3); }, false, "result 3"},
        {"USB laser, not open", 1, [this] { usbLaser.enableResult.store(2); }, false, "result 2"},
        {"spectrometer laser, taken and read off", 0, [] {}, true, {}},
        {"spectrometer laser, refused", 0, [this] { sdk->failNext(0, "setLaserSwitch", 7); }, false, "answer 7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clearAll();
        usbLaser.enableResult.store(0);
        usbLaser.found.store(1);
        {
            CategoryLog said("tarvex.lights.session", false);
            {
                LightSourceSession session(createLightSource(c.laser, fakeDrivers(), lights));
                session.switchOn(90);
                c.answer();
            }
            ASSERT_EQ(said.lines().size(), 1);
            const QString line = said.lines()[0];
            if (c.confirmed) {
                EXPECT_TRUE(line.endsWith("switched off: the acquisition ended")) << line.toStdString();
            } else {
                EXPECT_TRUE(line.contains("not confirmed") && line.contains(c.reply)) << line.toStdString();
            }
        }
        // The device takes the off now: the next release sends it and it is confirmed.
        usbLaser.enableResult.store(0);
        const HeldSwitch again = createLightSource(c.laser, fakeDrivers(), lights)->releaseHeld(1.0);
        EXPECT_EQ(again.kind, HeldSwitch::Switched);
        EXPECT_TRUE(again.confirmed) << again.reply.toStdString();
    }
}

TEST_F(LightSourceTest, AHeldLaserThatDoesNotAnswerIsNotFound)
{
    usbLaser.found.store(0);
    laserPort.answering.store(false);
    serialLaser.found.store(0);
    for (int laser : { 1, 2, 3 }) {
        SCOPED_TRACE(laser);
        EXPECT_EQ(createLightSource(laser, fakeDrivers(), lights)->holdOn(90).kind, HeldSwitch::NotFound);
        clearAll();
        const std::unique_ptr<LightSource> missing = createLightSource(laser, CollectThread::LaserDrivers {}, lights);
        EXPECT_EQ(missing->holdOn(90).kind, HeldSwitch::NotFound);
        EXPECT_EQ(missing->releaseHeld(1.0).kind, HeldSwitch::Switched);
        EXPECT_TRUE(calls().isEmpty());
    }
    EXPECT_FALSE(usbLaser.log.emitting() || laserPort.log.emitting() || serialLaser.log.emitting());
}

// The spectrometer's refusal comes back with its code; a refused release leaves the light held,
// and the held session's end, the last way out, sends the off again.
TEST_F(LightSourceTest, ARefusedReleaseStaysHeldUntilTheSessionsEnd)
{
    {
        LightSourceSession session(createLightSource(0, fakeDrivers(), lights), LightSourceSession::Held);
        EXPECT_TRUE(calls().isEmpty()) << "a held session opens nothing";
        sdk->failNext(0, "setLaserSwitch", 7);
        const HeldSwitch refusedOn = session.hold(90);
        EXPECT_EQ(refusedOn.kind, HeldSwitch::Refused);
        EXPECT_EQ(refusedOn.code, 7);
        EXPECT_FALSE(session.held());
        EXPECT_EQ(calls(), QStringList { "sdk:setLaserSwitch on=1" }) << "no level after a refused switch";
        EXPECT_EQ(session.hold(90).kind, HeldSwitch::Switched);
        EXPECT_TRUE(session.held());
        clearAll();
        sdk->failNext(0, "setLaserSwitch", 9);
        const HeldSwitch refusedOff = session.release(1.0);
        EXPECT_EQ(refusedOff.kind, HeldSwitch::Refused);
        EXPECT_EQ(refusedOff.code, 9);
        EXPECT_TRUE(session.held());
        EXPECT_EQ(SpectrometerManager::getInstance()->getLaserState(key), 1);
        clearAll();
    }
    EXPECT_EQ(calls(), (QStringList { "sdk:setLaserSwitch on=0", "sdk:setLaserPower power=0" }));
    EXPECT_EQ(SpectrometerManager::getInstance()->getLaserState(key), 0);

    // A session released in time leaves nothing for its end.
    clearAll();
    {
        LightSourceSession session(createLightSource(1, fakeDrivers(), lights), LightSourceSession::Held);
        session.hold(50);
        EXPECT_EQ(session.release(0.0).kind, HeldSwitch::Switched);
        EXPECT_FALSE(session.held());
        clearAll();
    }
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_FALSE(usbLaser.log.emitting());
}

// ---- a laser whose driver is missing -------------------------------------------------------

TEST_F(LightSourceTest, AnAutomaticSingleOnAMissingLaserEmitsNothingAndNamesIt)
{
    // One thread for every case: its end closes the devices.
    auto thread = makeOneShotThread(CollectThread::LaserDrivers {});
    CollectThreadProbe::laserMode(*thread).store(CollectThread::LaserAuto);
    for (int laser : { 1, 2, 3 }) {
        SCOPED_TRACE(laser);
        config->setLaser(laser);
        EmissionReceiver receiver(thread.get());
        const int readsBefore = readCount();
        runTask(thread.get(), CollectThread::TaskSingle);
        EXPECT_TRUE(receiver.emissions.isEmpty()) << "no laser-on frame without a light";
        EXPECT_EQ(receiver.noSpectrometer, 1) << "the end of a failed read";
        EXPECT_EQ(readCount(), readsBefore);
        ASSERT_FALSE(host.tips().isEmpty());
        const QString tip = host.tips().last();
        const QString name = createLightSource(laser, CollectThread::LaserDrivers {}, LightSourceContext::none())->name();
        EXPECT_TRUE(tip.contains(name)) << tip.toStdString();
        EXPECT_TRUE(tip.endsWith("/1000"));
    }
}

TEST_F(LightSourceTest, TheRamanSequenceOnAMissingLaserEmitsNothing)
{
    config->setLaser(2);
    sdk->queueExternalTriggers(0, { 1 });
    auto thread = makeOneShotThread(CollectThread::LaserDrivers {});
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskRamanTriggerSequence);
    EXPECT_TRUE(receiver.emissions.isEmpty());
    EXPECT_EQ(receiver.noSpectrometer, 1);
    EXPECT_EQ(readCount(), 0);
    EXPECT_EQ(host.tips().size(), 1);
}

using MissingLaserLoopTest = ContinuousFixture;

TEST_F(MissingLaserLoopTest, AnAutomaticLoopOnAMissingLaserEmitsNothing)
{
    openDevice(4);
    // One thread for every case: its end closes the devices.
    CollectThread loop(&store, CollectThread::LaserDrivers {});
    loop.setLoopTiming(&timing);
    loop.setPriorityControl(&priority);
    loop.setDeviceKey(key);
    CollectThreadProbe::deviceCount(loop).store(1);
    CollectThreadProbe::laserMode(loop).store(CollectThread::LaserAuto);
    std::atomic<int> emitted { 0 };
    std::atomic<int> noDevice { 0 };
    QObject::connect(&loop, &CollectThread::singleSpecFinished, &loop,
                     [&emitted](QVector<double>, QVector<double>, QVector<double>, int) { ++emitted; },
                     Qt::DirectConnection);
    QObject::connect(&loop, &CollectThread::spectrometerNoFound, &loop, [&noDevice] { ++noDevice; },
                     Qt::DirectConnection);
    int tips = 0;
    for (int laser : { 1, 2, 3 }) {
        SCOPED_TRACE(laser);
        ConfigManager::getInstance()->setLaser(laser);
        emitted = 0;
        noDevice = 0;
        sdk->clearCallLog();
        loop.setTask(CollectThread::TaskContinuous);
        loop.start();
        ASSERT_TRUE(loop.wait(30000));
        EXPECT_EQ(emitted.load(), 0);
        EXPECT_EQ(noDevice.load(), 1);
        EXPECT_EQ(sdk->callCount("getFormattedSpectrum"), 0);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(store.tips().size(), ++tips) << "the missing laser is named";
    }
}

// ---- the fastest procedures without a spectrometer ------------------------------------------------

TEST_F(LightSourceTest, HighSpeedAndSuperSpeedWithoutASpectrometerReportNone)
{
    struct Probe : CollectThread
    {
        using CollectThread::CollectThread;
        using CollectThread::collectContinuousHighSpeed;
        using CollectThread::collectSuperSpeedNetwork;
        using CollectThread::collectSuperSpeedUsb;
    };
    Probe thread(&host, fakeDrivers());
    EmissionReceiver receiver(&thread);
    thread.collectContinuousHighSpeed();
    thread.collectSuperSpeedNetwork();
    thread.collectSuperSpeedUsb();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(receiver.noSpectrometer, 3);
    EXPECT_TRUE(receiver.emissions.isEmpty());
    EXPECT_TRUE(host.tips().isEmpty());
}
