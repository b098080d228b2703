// The device session as the program makes it, over the simulated SDK: its own acquisition thread
// writes the integration time, its held light sources switch the spectrometer's laser and a USB
// laser, and its end switches off a laser the operator left on.
#include "acquisition/CollectThread.h"
#include "CollectThreadProbe.h"
#include "app/ConfigManager.h"
#include "measurement/DeviceSession.h"
#include "measurement/DeviceSessionHost.h"
#include "DeviceSessionProbe.h"
#include "acquisition/Fastsave.h"
#include "measurement/AcquisitionThreadHost.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "acquisition/UsbLaserDriver.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

// Runs a DeviceSession over the simulated SDK and follows each request to its end: what the device
// holds, what the session believes and what the host is told. SdkSessionHost plays the panel,
// keeping stored times, reports and tips in lists and supplying the drivers and the spectrometer
// key for the lights, while NotingUsbLaser records the USB side. The fixture opens one device,
// builds the session, then gives its thread the key and a device count. Refusals are scripted with
// failNext just before the call that should meet them.
class SdkSessionHost : public DeviceSessionHost
{
public:
    // Read each time the session asks for the light's spectrometer, so it has to be set before a
    // light is switched.
    QString key;
    LaserDrivers drivers;
    QList<quint64> stored;
    QStringList reports;
    QStringList tips;
    void storeIntegrationTime(quint64 us) override { stored << us; }
    void reportRefusal(const QString &text) override { reports << text; }
    void showTip(const QString &text, int ms) override { tips << QString("%1/%2").arg(text).arg(ms); }
    LaserDrivers lightDrivers() const override { return drivers; }
    FixedLightSourceContext lightSpectrometer() const override { return FixedLightSourceContext(key, false); }
};

// A USB laser that notes its calls and whether it emits.
struct NotingUsbLaser : UsbLaserDriver
{
    QStringList calls;
    // Kept apart from the call log: setEnable sets it as told, and closeDevice clears it only when
    // `off` is true. A close that does not ask for off therefore leaves the laser emitting, and
    // the test sees it.
    bool emitting = false;
    // One device is announced and the calls below answer 0, so the USB laser never refuses;
    // refusals are scripted on the SDK instead.
    int enumerateDevices() override { return 1; }
    int openDevice(int i) override
    {
        calls << QString("openDevice(%1)").arg(i);
        return 0;
    }
    int closeDevice(int i, bool off) override
    {
        calls << QString("closeDevice(%1,%2)").arg(i).arg(off ? "true" : "false");
        if (off)
            emitting = false;
        return 0;
    }
    int setEnable(int i, bool on) override
    {
        calls << QString("setEnable(%1,%2)").arg(i).arg(on ? "true" : "false");
        emitting = on;
        return 0;
    }
    int setPower(int i, double p) override
    {
        calls << QString("setPower(%1,%2)").arg(i).arg(p);
        return 0;
    }
    int getModule(int, char *) override { return 0; }
    int getSerialNumber(int, char *) override { return 0; }
};

class DeviceSessionSdkTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("devicesession");
        ZelSimDeviceScript script;
        script.channels = {{"SIM2048", "SIB~SES0001"}};
        script.pixelCount = 8;
        host.key = openUsb(0, script);
        // Only the address is handed over, so `usb` has to outlive the session that switches it.
        host.drivers.usbLaser = &usb;
        sandbox->store()->setCurrentDevice(host.key);
        sandbox->store()->setLaser(LaserInterfaceOnBoard);
        // Built once the key, the drivers and the saved interface are in place, because it takes
        // `host.drivers` here and asks the host for the key later.
        session = std::make_unique<DeviceSession>(host, host.drivers);
        // As the device panel does once a scan listed the spectrometer.
        DeviceSessionProbe::thread(*session)->setDeviceKey(host.key);
        CollectThreadProbe::deviceCount(*DeviceSessionProbe::thread(*session)).store(1);
    }
    void TearDown() override
    {
        // The session goes first: its end may still switch a held laser off, which needs the
        // simulated SDK, the USB driver and the settings.
        session.reset();
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }
    // Gives the arguments of the logged calls to one method, in log order, so a test can look for
    // one write among others.
    QStringList sdkCalls(const QString &method) const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method == method)
                out << call.args;
        return out;
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    SdkSessionHost host;
    NotingUsbLaser usb;
    // Declared last and so destroyed first among these members, which keeps `host` and `usb` alive
    // for the session's end even without the reset in TearDown.
    std::unique_ptr<DeviceSession> session;
};

} // namespace

TEST_F(DeviceSessionSdkTest, TheSessionOwnsItsThreadViewAndWriter)
{
    ASSERT_NE(DeviceSessionProbe::ownThread(*session), nullptr);
    // The thread the session drives is the one it made itself, so the probes below and in the
    // other tests look at the thread that gets the settings.
    EXPECT_EQ(DeviceSessionProbe::thread(*session), DeviceSessionProbe::ownThread(*session));
    ASSERT_NE(DeviceSessionProbe::threadHost(*session), nullptr);
    ASSERT_NE(DeviceSessionProbe::fastSave(*session), nullptr);
    // The thread queues its frames into the session's writer and tells its tips to the host.
    EXPECT_EQ(DeviceSessionProbe::threadHost(*session)->values.fastSave, DeviceSessionProbe::fastSave(*session).get());
    DeviceSessionProbe::threadHost(*session)->sink.showTip("tip", 700);
    EXPECT_EQ(host.tips, QStringList{"tip/700"});
}

TEST_F(DeviceSessionSdkTest, ATimeTheSpectrometerRefusesIsReportedAndNeitherStoredNorInForce)
{
    // An accepted time first puts 1000 in all three places, the device, the session and the host's
    // list, so the refused 40000 can be seen to change none of them.
    ASSERT_EQ(session->integration().setIntegrationTime(1000, 0, 0).kind, DeviceAnswer::Accepted);
    ASSERT_EQ(sdk->deviceIntegrationTime(0), 1000u);
    ASSERT_EQ(host.stored, QList<quint64>{1000});

    // The failure is used up by one call, which is why the same request further down succeeds
    // without any reset.
    sdk->failNext(0, "setIntegrationTimeMicrosec", 5);
    const DeviceAnswer answer = session->integration().setIntegrationTime(40000, 0, 0);
    EXPECT_EQ(answer.kind, DeviceAnswer::Refused);
    EXPECT_EQ(answer.code, 5);
    EXPECT_EQ(host.reports, QStringList{"光谱仪未接受积分时间40000us(错误码5)。"});
    EXPECT_EQ(host.stored, QList<quint64>{1000});
    // If the session kept 40000 after the refusal, the retry below could pass for a repeat and
    // leave the device at 1000.
    EXPECT_EQ(session->integration().integrationTimeUs(), 1000u);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 1000u);

    // Asked again once the spectrometer answers, the time reaches it.
    EXPECT_EQ(session->integration().setIntegrationTime(40000, 0, 0).kind, DeviceAnswer::Accepted);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 40000u);
    EXPECT_EQ(host.stored, (QList<quint64>{1000, 40000}));
}

TEST_F(DeviceSessionSdkTest, ALaserSwitchTheSpectrometerRefusesIsReportedAndTheLightStateFollowsTheDevice)
{
    sdk->failNext(0, "setLaserSwitch", 7);
    DeviceAnswer answer = session->lights().switchLightOn(LaserInterfaceOnBoard, 120);
    EXPECT_EQ(answer.kind, DeviceAnswer::Refused);
    EXPECT_EQ(answer.code, 7);
    // A refused switch-on must not count as held, or the session would report a light that never
    // came on.
    EXPECT_FALSE(session->lights().lightHeldOn());
    EXPECT_EQ(manager->getLaserState(host.key), 0);
    EXPECT_EQ(host.reports, QStringList{"激光器未接受打开命令(错误码7)。"});

    EXPECT_EQ(session->lights().switchLightOn(LaserInterfaceOnBoard, 120).kind, DeviceAnswer::Accepted);
    EXPECT_TRUE(session->lights().lightHeldOn());
    EXPECT_EQ(manager->getLaserState(host.key), 1);

    // A refused off leaves the light held: it still burns, and the next way out tries again.
    sdk->failNext(0, "setLaserSwitch", 9);
    answer = session->lights().switchLightOff(LaserInterfaceOnBoard, 1.0);
    EXPECT_EQ(answer.kind, DeviceAnswer::Refused);
    EXPECT_TRUE(session->lights().lightHeldOn());
    EXPECT_EQ(manager->getLaserState(host.key), 1);
    // The second report, since the accepted switch-on in between added none. `value(1)` gives an
    // empty string if it is absent, so the check fails without reading past the end.
    EXPECT_EQ(host.reports.value(1), QString("激光器未接受关闭命令(错误码9)。"));

    EXPECT_EQ(session->lights().switchLightOff(LaserInterfaceOnBoard, 1.0).kind, DeviceAnswer::Accepted);
    EXPECT_FALSE(session->lights().lightHeldOn());
    EXPECT_EQ(manager->getLaserState(host.key), 0);
}

// Never a laser left on: the end of the session switches the held light off, after the thread has
// gone (whose own way out switches only the configured interface's light).
TEST_F(DeviceSessionSdkTest, EndingTheSessionSwitchesAHeldLaserOff)
{
    struct Case
    {
        const char *name;
        int laser;
    };
    const Case cases[] = {{"the spectrometer's laser", LaserInterfaceOnBoard}, {"a USB laser", LaserInterfaceUsb}};
    for (const Case &c : cases) {
        // The configured interface is another one: only the session's end can reach the held laser.
        sandbox->store()->setLaser(c.laser == LaserInterfaceUsb ? LaserInterfaceOnBoard : LaserInterfaceUsb);
        ASSERT_EQ(session->lights().switchLightOn(c.laser, 120).kind, DeviceAnswer::Accepted) << c.name;
        ASSERT_TRUE(session->lights().lightHeldOn()) << c.name;
        ASSERT_TRUE(c.laser == LaserInterfaceUsb ? usb.emitting : manager->getLaserState(host.key) == 1) << c.name;
        // Cleared while the laser is still on, so whatever the logs hold afterwards comes from the
        // session's end and not from switching on.
        sdk->clearCallLog();
        usb.calls.clear();

        // Destroys the session on the spot; what it sends on its way out is already logged when
        // the checks below run.
        session.reset();
        if (c.laser == LaserInterfaceUsb) {
            EXPECT_FALSE(usb.emitting) << c.name;
            // Switching off opens the device again and sets its power to 1 before disabling it,
            // and the close asks for off as well. The whole list is compared, so order and number
            // of calls count.
            EXPECT_EQ(usb.calls, (QStringList{"openDevice(0)", "setPower(0,1)", "setEnable(0,false)", "closeDevice(0,true)"}))
                << c.name;
        } else {
            // Only the presence of an off command is checked, so other laser switch calls around
            // it do not matter.
            EXPECT_TRUE(sdkCalls("setLaserSwitch").contains("on=0")) << c.name;
        }
        EXPECT_TRUE(host.reports.isEmpty()) << c.name << ": " << host.reports.join('|').toStdString();

        // The check above does not stop the test when it fails, so the list is emptied to keep one
        // case's reports out of the next.
        host.reports.clear();
        // The key and the device count belonged to the thread that went with the old session, so
        // they are set again as in SetUp. TearDown ends the session made after the last case.
        session = std::make_unique<DeviceSession>(host, host.drivers);
        DeviceSessionProbe::thread(*session)->setDeviceKey(host.key);
        CollectThreadProbe::deviceCount(*DeviceSessionProbe::thread(*session)).store(1);
    }
}

// The segmented mode and slice are answered apart from the time they go with: a refusal of them
// is told as such, the time stays taken, and neither the session nor the spectrometer keep the
// refused setting; asked again once the spectrometer answers, it is taken (no false repeat).
TEST_F(DeviceSessionSdkTest, ASegmentedModeOrSliceTheSpectrometerRefusesIsReportedApartFromTheTime)
{
    ASSERT_EQ(session->integration().setIntegrationTime(1000, 0, 0).kind, DeviceAnswer::Accepted);
    // Drops the 1000 of the starting time, so the list holds only what a case stores.
    host.stored.clear();
    // Asks the manager and not the session, so a setting kept on one side only is noticed. The -1
    // values would show if the manager filled nothing in.
    const auto inForce = [this] {
        int16_t mode = -1;
        int sliceUs = -1;
        manager->getLongIntegration(host.key, &mode, &sliceUs);
        return QString("%1/%2").arg(mode).arg(sliceUs);
    };
    const QString before = inForce();

    struct Case
    {
        const char *name;
        bool capable;          // the device does hardware segments
        const char *sdkMethod; // the call the spectrometer fails (none: the manager refuses)
        int code;
        short mode;
        bool withTime;         // sent with a time, else alone
    };
    // The refusal can arise in three places: the device's time write, where software segments put
    // the slice, the segment info call on a capable device, or the manager itself, which answers
    // -5 for hardware mode without the capability.
    const Case cases[] = {
        {"software mode with a time", false, "setIntegrationTimeMicrosec", 6, SegmentalSoft, true},
        {"software slice alone", false, "setIntegrationTimeMicrosec", 6, SegmentalSoft, false},
        {"hardware mode on a device without it", false, nullptr, -5, SegmentalHard, true},
        {"hardware mode the device fails", true, "setLongIntegralInfo", 4, SegmentalHard, true},
        {"software mode whose segment info fails", true, "setLongIntegralInfo", 3, SegmentalSoft, false},
    };
    for (const Case &c : cases) {
        manager->setHardSegmentalCapable(host.key, c.capable);
        host.reports.clear();
        host.stored.clear();
        // Without a method nothing is scripted to fail, so the expected code has to come from the
        // manager.
        if (c.sdkMethod)
            sdk->failNext(0, c.sdkMethod, c.code);
        // The time sent is the 1000 us already in force, so a failure scripted on the time call
        // must still come back as a refusal of the mode and slice, not of the time.
        const DeviceAnswer answer = c.withTime ? session->integration().setIntegrationTime(1000, c.mode, 300)
                                               : session->integration().setSegmentedIntegration(c.mode, 300);
        // `kind` is checked only when a time was sent; a mode and slice sent alone are judged by
        // the segmented answer below.
        EXPECT_FALSE(answer.isRefused() && c.withTime) << c.name << ": the time was taken";
        EXPECT_TRUE(answer.segmentedRefused()) << c.name;
        EXPECT_EQ(answer.segmentedCode, c.code) << c.name;
        // Exactly one report is expected, naming mode, slice and code. A second one about the time
        // would tell the operator that an accepted time had failed.
        EXPECT_EQ(host.reports, QStringList{QString("光谱仪未接受累计积分模式%1、检测器曝光时间300us(错误码%2)。")
                                                .arg(c.mode)
                                                .arg(c.code)})
            << c.name;
        // A time sent along is stored again even though it is unchanged, while a mode and slice
        // sent alone store nothing.
        EXPECT_EQ(host.stored, c.withTime ? QList<quint64>{1000} : QList<quint64>{}) << c.name;
        EXPECT_EQ(session->integration().integrationTimeUs(), 1000u) << c.name;
        EXPECT_EQ(session->integration().segmentalMode(), short(SegmentalDisabled)) << c.name;
        EXPECT_EQ(inForce(), before) << c.name;
        // Had the slice taken hold, the device would read 300 here.
        EXPECT_EQ(sdk->deviceIntegrationTime(0), 1000u) << c.name << ": the device keeps its time";
    }

    // Taken once the spectrometer answers.
    manager->setHardSegmentalCapable(host.key, true);
    host.reports.clear();
    const DeviceAnswer answer = session->integration().setIntegrationTime(1000, SegmentalSoft, 300);
    // `kind` answers for the time and `segmented` for the mode and slice; a full success needs
    // both.
    EXPECT_EQ(answer.kind, DeviceAnswer::Accepted);
    EXPECT_EQ(answer.segmented, DeviceAnswer::Accepted);
    EXPECT_TRUE(host.reports.isEmpty()) << host.reports.join('|').toStdString();
    EXPECT_EQ(session->integration().segmentalMode(), short(SegmentalSoft));
    EXPECT_EQ(session->integration().sliceUs(), 300);
    EXPECT_EQ(inForce(), QString("%1/300").arg(SegmentalSoft));
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 300u) << "the slice is the device's time in software segments";
}

TEST_F(DeviceSessionSdkTest, WhatThePanelHandsOnReachesTheThreadItDrives)
{
    CollectThread &thread = *DeviceSessionProbe::thread(*session);
    EXPECT_TRUE(session->hasThread());
    // The three numbers part ways: 4 stays in the thread as its soft average count, while 5 goes
    // to the spectrometer as the boxcar width.
    session->threadSettings().setAveraging(4, 2, 5);
    EXPECT_EQ(CollectThreadProbe::softAverageCount(thread).load(), 4);
    EXPECT_TRUE(sdkCalls("setBoxcar").contains("width=5"));
    session->threadSettings().setFrameInterval(250);
    EXPECT_EQ(CollectThreadProbe::frameIntervalMs(thread).load(), 250u);
    session->threadSettings().setDisplayEveryNFrames(400);
    EXPECT_EQ(CollectThreadProbe::displayEveryNFrames(thread).load(), 400);
    session->threadSettings().setAppendsFrameNumbers(true);
    EXPECT_TRUE(CollectThreadProbe::appendsFrameNumbers(thread).load());
    session->source().setSyncMode(SyncFirstMaster);
    EXPECT_EQ(CollectThreadProbe::syncMode(thread).load(), int(SyncFirstMaster));
    session->source().setSourceKind(CollectThread::SourceSimulated);
    EXPECT_EQ(session->source().sourceKind(), int(CollectThread::SourceSimulated));
    // Put back at once, so the simulated source does not stay in force for the steps below.
    session->source().setSourceKind(CollectThread::SourceSdk);

    const QVector<QVector<double>> rows{{1.0, 0.5}, {2.0, 0.25}};
    session->threadSettings().setLinearityCorrection(rows, true);
    EXPECT_EQ(thread.getLinearityCoefficients(), rows);
    EXPECT_TRUE(CollectThreadProbe::linearityCorrectionEnabled(thread).load());
    // Empty rows must clear the earlier ones; switching the correction off alone would leave them
    // in the thread.
    session->threadSettings().setLinearityCorrection({}, false);
    EXPECT_TRUE(thread.getLinearityCoefficients().isEmpty());
    EXPECT_FALSE(CollectThreadProbe::linearityCorrectionEnabled(thread).load());

    // 65535 is the largest value a quint16 holds, so a signed or narrower type on the way would
    // change it. The differing second value shows that the two are not swapped.
    CollectThreadProbe::frameNumbers(thread)[0].store(65535);
    CollectThreadProbe::frameNumbers(thread)[1].store(250);
    EXPECT_EQ(session->status().frameNumbers(), (std::array<quint16, 2>{{65535, 250}}));
    CollectThreadProbe::lastReadTimeMs(thread).store(12.5);
    EXPECT_EQ(session->status().lastReadTimeMs(), 12.5);
    EXPECT_FALSE(session->status().superSpeedFinished());
    // The session has already answered false once, so this shows that it reads the thread anew and
    // does not keep its first answer.
    CollectThreadProbe::superSpeedFinished(thread).store(true);
    EXPECT_TRUE(session->status().superSpeedFinished());

    // One call has to set both the thread's dark spectrum and the writer's background; were one
    // left out, the two would work from different backgrounds.
    session->spectra().takeBackground({7.0, 8.0});
    EXPECT_EQ(thread.getDarkSpectrum(), QVector<double>({7.0, 8.0}));
    EXPECT_EQ(DeviceSessionProbe::fastSave(*session)->background(), QVector<double>({7.0, 8.0}));

    // Comes last because it turns the thread to a key the fixture opened no device for, while the
    // averaging step above needs the open one.
    session->source().selectDevice(1, "SECOND");
    EXPECT_EQ(CollectThreadProbe::deviceIndex(thread).load(), 1);
    EXPECT_EQ(thread.getDeviceKey(), QString("SECOND"));
}

TEST_F(DeviceSessionSdkTest, FinishedSpectraReachEachContextOnceHoweverOftenTheyAreForwarded)
{
    CollectThread &thread = *DeviceSessionProbe::thread(*session);
    QObject panel;
    QObject other;
    QList<int> panelCodes;
    QList<int> otherCodes;
    // Folds code and length into one number: code 1 with two values gives 1 * 10 + 2 = 12. The
    // list is captured by reference, so it must live as long as spectra can arrive.
    const auto note = [](QList<int> &codes) {
        return [&codes](QVector<double>, QVector<double>, QVector<double> spectrum, int code) {
            codes << code * 10 + spectrum.size();
        };
    };
    session->events().forwardFinishedSpectra(&panel, note(panelCodes));
    // A second connection for the same context would make `panelCodes` {12, 12}. `other` shows
    // that the limit is per context and does not shut out a second listener.
    session->events().forwardFinishedSpectra(&panel, note(panelCodes));
    session->events().forwardFinishedSpectra(&other, note(otherCodes));
    // Emitted on the thread the contexts live in and checked at once with no event loop running,
    // so the spectra have to be delivered directly.
    Q_EMIT thread.singleSpecFinished({1.0, 2.0}, {}, {3.0, 4.0}, 1);
    EXPECT_EQ(panelCodes, QList<int>{12});
    EXPECT_EQ(otherCodes, QList<int>{12});
}

// The spectrometers the session hands out answer each write with the device's answer: a key with
// no device behind it (none open under it, or closed since) refuses, never takes.
TEST_F(DeviceSessionSdkTest, AWriteToAMissingDeviceIsRefusedAndOneToTheOpenDeviceTaken)
{
    SessionSpectrometers &devices = session->spectrometers();
    const QString missing = "SIM2048-NOBODY";
    ASSERT_FALSE(devices.isOpen(missing));
    // Switching a correction off, clearing and cancelling are asked as well: with no device there,
    // undoing something must be refused too and not pass as already done.
    const QList<DeviceAnswer> answers{
        devices.writes().setIntegrationTime(missing, 20000),
        devices.writes().setBoxcar(missing, 3),
        devices.writes().setHardAverage(missing, 2),
        devices.writes().setSoftAverage(missing, 2),
        devices.writes().setPin(missing, 1, 1),
        devices.writes().setLed(missing, 1, 100),
        devices.writes().setAutoDarkSubtraction(missing, 2),
        devices.writes().setNonlinearCorrection(missing, true),
        devices.writes().setNonlinearCorrection(missing, false),
        devices.writes().clearFrameNumbers(missing),
        devices.writes().setTriggerMode(missing, 0),
        devices.writes().setExternalTriggerInDelay(missing, 1, 2, 3),
        devices.writes().setExternalTriggerOutDelay(missing, 1, 2, 3),
        devices.writes().cancelExternalTrigger(missing),
        devices.writes().setTemperatureDrift(missing, 0.5),
        devices.writes().setDarkModel(missing, QVector<double>(2048, 0.01), QVector<double>(2048, 100.0)),
        devices.writes().clearDarkModel(missing),
        devices.connections().close(missing),
    };
    for (int i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].kind, DeviceAnswer::Refused) << "write " << i;
        EXPECT_TRUE(answers[i].isRefused()) << "write " << i;
        // 0 is the code of success, so a refusal carrying it would contradict itself.
        EXPECT_NE(answers[i].code, 0) << "write " << i;
    }
    // The unknown key's answer, -2, is the code carried.
    EXPECT_EQ(answers.first().code, -2);

    // The open spectrometer takes the same time, and it is the time the device runs at.
    ASSERT_TRUE(devices.isOpen(host.key));
    EXPECT_EQ(devices.writes().setIntegrationTime(host.key, 20000).kind, DeviceAnswer::Accepted);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 20000u);
    // The same time again is no refusal: the device holds it.
    EXPECT_EQ(devices.writes().setIntegrationTime(host.key, 20000).kind, DeviceAnswer::Accepted);
    // A device that refuses hands its own code back.
    sdk->failNext(0, "setIntegrationTimeMicrosec", 5);
    // A new time is used because 20000 is already held: a repeat might not reach the device, and
    // the scripted failure would go unused.
    const DeviceAnswer refused = devices.writes().setIntegrationTime(host.key, 30000);
    EXPECT_EQ(refused.kind, DeviceAnswer::Refused);
    EXPECT_EQ(refused.code, 5);
    // The refused 30000 leaves the device at the last time it took.
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 20000u);
}

// The accessories' reach: joint control and the pin changes under it go to the thread the
// session drives, which applies them around its reads; the trigger boards are one object.
TEST_F(DeviceSessionSdkTest, JointControlAndItsPinsReachTheThreadItDrives)
{
    CollectThread &thread = *DeviceSessionProbe::thread(*session);
    session->accessories().setJointControl(true);
    EXPECT_TRUE(CollectThreadProbe::jointControlEnabled(thread).load());
    session->accessories().setJointPin(host.key, PinControl::DAC, 2, true, 1.5f);
    // The pin change is read back from the thread's request list, which shows that it waits there
    // for the thread and is not written to the device by the caller.
    const QVector<JointControlRequest> requests = thread.getJointControlRequests();
    // Exactly one entry: switching joint control on queues nothing by itself.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].deviceKey, host.key);
    EXPECT_EQ(requests[0].type, PinControl::DAC);
    EXPECT_EQ(requests[0].channel, 2);
    EXPECT_TRUE(requests[0].on);
    EXPECT_FLOAT_EQ(requests[0].value, 1.5f);
    session->accessories().setJointControl(false);
    EXPECT_FALSE(CollectThreadProbe::jointControlEnabled(thread).load());
    EXPECT_EQ(&session->accessories().triggerBoards(), &session->accessories().triggerBoards());
}
