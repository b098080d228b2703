// Which procedure one start of the thread runs, by task, laser mode, laser
// interface, joint control, the current device's record kind and trigger mode.
#include "AcquisitionFixture.h"
#include "CollectThreadProbe.h"

namespace {

// Selects the key a case gives the thread: the opened USB device, the opened network device, or a
// key that neither device has.
enum RecordKind { NoRecord, UsbRecord, NetworkRecord };

// One row holds the settings applied before a start and the single log entry that the start must
// leave.
struct DispatchCase
{
    int task;
    // In the rows below, 1 goes with light switched per acquisition and 2 with light held on.
    int laserMode;
    int laser;
    bool joint;
    RecordKind record;
    int trigger;
    const char *expected;  // "" : no procedure
};

// Neighbouring rows differ in few settings, to show which one decides. With task 2, mode 2 and
// laser 0, high speed needs both a network record and trigger 4 or 8: trigger 2 on the network
// device, or trigger 4 on the USB device, falls back to collectContinuous. Joint control does not
// override high speed (trigger 8), but it does take effect at trigger 0. Laser 6 in mode 2 leads
// to the trigger-sync procedures, even with joint control on for a single acquisition.
const DispatchCase cases[] = {
    // single
    { 1, 1, 4, false, UsbRecord, 0, "collectSingle" },
    { 1, 1, 4, true, UsbRecord, 0, "collectSingleWithJointControl" },
    { 1, 1, 0, false, UsbRecord, 0, "collectSingleWithLaser(0)" },
    { 1, 1, 1, true, UsbRecord, 0, "collectSingleWithLaser(1)" },
    { 1, 1, 3, false, UsbRecord, 0, "collectSingleWithLaser(3)" },
    { 1, 1, 6, false, UsbRecord, 0, "collectSingleWithLaser(6)" },
    { 1, 1, 7, false, UsbRecord, 0, "collectSingleWithLaser(7)" },
    { 1, 2, 6, false, UsbRecord, 0, "collectSingleTriggerSync" },
    { 1, 2, 6, true, UsbRecord, 0, "collectSingleTriggerSync" },
    { 1, 2, 0, false, UsbRecord, 0, "collectSingle" },
    { 1, 2, 1, true, UsbRecord, 0, "collectSingleWithJointControl" },
    // continuous with the light switched per acquisition
    { 2, 1, 0, false, UsbRecord, 0, "collectContinuousWithLaser(false)" },
    { 2, 1, 7, false, UsbRecord, 0, "collectContinuousWithLaser(true)" },
    { 2, 1, 2, false, UsbRecord, 0, "collectContinuousWithLaserPort" },
    { 2, 1, 4, false, UsbRecord, 0, "collectContinuous" },
    { 2, 1, 1, false, UsbRecord, 0, "collectContinuousWithUsbLaser" },
    { 2, 1, 3, false, UsbRecord, 0, "collectContinuousWithSerialLaser" },
    { 2, 1, 5, false, UsbRecord, 0, "" },
    { 2, 1, 6, false, UsbRecord, 0, "" },
    // continuous with the light held
    { 2, 2, 6, false, NetworkRecord, 4, "collectContinuousTriggerSync" },
    { 2, 2, 0, false, NetworkRecord, 4, "collectContinuousHighSpeed" },
    { 2, 2, 0, false, NetworkRecord, 8, "collectContinuousHighSpeed" },
    { 2, 2, 0, true, NetworkRecord, 8, "collectContinuousHighSpeed" },
    { 2, 2, 0, false, NetworkRecord, 2, "collectContinuous" },
    { 2, 2, 0, false, UsbRecord, 4, "collectContinuous" },
    { 2, 2, 0, false, NoRecord, 8, "collectContinuous" },
    { 2, 2, 1, true, UsbRecord, 0, "collectContinuousWithJointControl" },
    { 2, 2, 0, true, NetworkRecord, 0, "collectContinuousWithJointControl" },
    // dark, super speed, sequence
    { 3, 2, 0, false, UsbRecord, 0, "collectDark" },
    { 3, 1, 1, true, UsbRecord, 0, "collectDark" },
    { 17, 2, 0, false, NetworkRecord, 0, "collectSuperSpeedNetwork" },
    { 17, 2, 0, false, UsbRecord, 0, "collectSuperSpeedUsb" },
    { 17, 2, 0, false, NoRecord, 0, "" },
    { 21, 2, 0, false, UsbRecord, 0, "collectRamanTriggerSequence" },
    // requests to a running loop and unknown codes
    { 7, 2, 0, false, UsbRecord, 0, "" },
    { 7, 1, 1, false, UsbRecord, 0, "" },
    { 99, 2, 0, false, UsbRecord, 0, "" },
    { 99, 1, 4, false, NetworkRecord, 4, "" },
};

} // namespace

// Keeps one USB and one network device open together, so a case changes the record kind just by
// changing the key it hands to the thread.
class DispatchTest : public AcquisitionFixture
{
protected:
    void SetUp() override
    {
        AcquisitionFixture::SetUp();
        usbKey = openUsb(0, script("SIM2048", "SIB~USB0001"));
        sdk->attachNetworkDevice("10.20.30.40", 8888, script("LX8840", "NET~NET0001"));
        manager->addTCPIPv4Device("LX8840", "10.20.30.40", 8888);
        QStringList keys;
        manager->openAllSpectrometers(keys);
        // No key is returned directly for the network device, so it is looked up by kind among the
        // manager's keys. If none matches, networkKey stays empty and the test stops at its first
        // assertions.
        for (const QString &key : manager->getDeviceKeys())
            if (manager->getDeviceInfo(key).kind == SpectrometerKindNetwork)
                networkKey = key;
    }

    QString usbKey;
    QString networkKey;
};

TEST_F(DispatchTest, EachStartRunsTheProcedureOfItsTaskAndSettings)
{
    // With an empty key the affected rows would fail as if the dispatch were wrong, so a failed
    // set-up is reported here first.
    ASSERT_FALSE(usbKey.isEmpty());
    ASSERT_FALSE(networkKey.isEmpty());
    // One thread started once per case, as the device panel does; destroying it
    // would close the devices.
    ProcedureLog log;
    RecordingCollectThread thread(&host, fakeDrivers(), &log);
    for (const DispatchCase &c : cases) {
        const QString label = QString("task %1 mode %2 laser %3 joint %4 record %5 trigger %6")
                                  .arg(c.task).arg(c.laserMode).arg(c.laser).arg(c.joint).arg(c.record).arg(c.trigger);
        // The log grows over all cases, so its size before the start marks where this case begins.
        // The first row starts at 0 and the second at 1, while a row that runs no procedure leaves
        // the size as it was.
        const int before = log.entries().size();
        // Every setting is stored while the thread is idle, so the run that follows sees the whole
        // row and no mixture with the previous one.
        config->setLaser(c.laser);
        host.trigger.store(c.trigger);
        CollectThreadProbe::laserMode(thread).store(c.laserMode);
        CollectThreadProbe::jointControlEnabled(thread).store(c.joint);
        // "NOPE-1" is the key for NoRecord; a row using it expects what happens without a device
        // record.
        thread.setDeviceKey(c.record == UsbRecord ? usbKey : c.record == NetworkRecord ? networkKey : QString("NOPE-1"));
        thread.setTask(c.task);
        thread.start();
        // The run must be over before the log is compared and before the next case, because
        // QThread ignores start() while the thread is still running.
        ASSERT_TRUE(thread.wait(10000)) << label.toStdString();
        // An empty name becomes an empty list, not a list with one empty string. Comparing whole
        // lists also catches a start that runs two procedures.
        const QStringList expected = QString(c.expected).isEmpty() ? QStringList() : QStringList { c.expected };
        EXPECT_EQ(log.entries().mid(before), expected) << label.toStdString();
        EXPECT_FALSE(thread.isCollecting()) << label.toStdString();
    }
}

TEST_F(DispatchTest, CollectingIsTrueExactlyWhileRunExecutes)
{
    ProcedureLog log;
    // The last argument makes the recorded procedure stay in its loop until the task changes,
    // which gives the test time to look at the thread while it runs.
    RecordingCollectThread thread(&host, fakeDrivers(), &log, true);
    thread.setDeviceKey(usbKey);
    EXPECT_FALSE(thread.isCollecting());
    thread.setTask(CollectThread::TaskContinuous);
    thread.start();
    // Once this returns the procedure is under way, so the next check cannot come too early.
    log.started.acquire();
    EXPECT_TRUE(thread.isCollecting());
    // Changing the task is what ends the loop; the wait below relies on it, and the "ended" entry
    // confirms it.
    thread.setTask(CollectThread::TaskScan);
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_FALSE(thread.isCollecting());
    EXPECT_EQ(log.entries(), (QStringList { "collectContinuous", "collectContinuous ended" }));
}

using CollectThreadDefaults = AcquisitionFixture;

TEST_F(CollectThreadDefaults, MembersStartAtTheirDocumentedValues)
{
    // The thread is never started, so the values below are those left by construction alone.
    CollectThread thread(&host, CollectThread::LaserDrivers());
    EXPECT_EQ(CollectThreadProbe::taskType(thread).load(), 0);
    EXPECT_EQ(CollectThreadProbe::multiSpectrumCount(thread).load(), 0);
    EXPECT_EQ(CollectThreadProbe::displayEveryNFrames(thread).load(), 0);
    EXPECT_FALSE(CollectThreadProbe::superSpeedFinished(thread).load());
    EXPECT_EQ(CollectThreadProbe::frameNumbers(thread)[0].load(), 0);
    EXPECT_EQ(CollectThreadProbe::frameNumbers(thread)[1].load(), 0);
    EXPECT_EQ(CollectThreadProbe::deviceIndex(thread).load(), 0);
    EXPECT_FALSE(CollectThreadProbe::linearityCorrectionEnabled(thread).load());
    EXPECT_EQ(CollectThreadProbe::deviceCount(thread).load(), 0);
    // Starts at 1 and not at 0 like the other counts here.
    EXPECT_EQ(CollectThreadProbe::softAverageCount(thread).load(), 1);
    EXPECT_EQ(CollectThreadProbe::triggerDelay(thread)[0].load() + CollectThreadProbe::triggerDelay(thread)[1].load() + CollectThreadProbe::triggerDelay(thread)[2].load(), 0);
    EXPECT_EQ(CollectThreadProbe::ccdDelay(thread).load(), 0);
    EXPECT_EQ(CollectThreadProbe::lastReadTimeMs(thread).load(), 0.0);
    EXPECT_EQ(CollectThreadProbe::sourceKind(thread).load(), 1);
    EXPECT_EQ(CollectThreadProbe::shutterInterface(thread).load(), 0);
    // This is the held-light mode of the dispatch table, so a new thread given task 2 follows
    // those rows until the mode is changed.
    EXPECT_EQ(CollectThreadProbe::laserMode(thread).load(), 2);
    EXPECT_EQ(CollectThreadProbe::laserPower(thread).load(), 320);
    EXPECT_EQ(CollectThreadProbe::laserWavelength(thread).load(), 785.0);
    EXPECT_FALSE(thread.isCollecting());
    EXPECT_FALSE(CollectThreadProbe::appendsFrameNumbers(thread).load());
    EXPECT_EQ(CollectThreadProbe::frameIntervalMs(thread).load(), 0u);
    EXPECT_EQ(CollectThreadProbe::syncMode(thread).load(), 3);  // soft.ini "specparallelmode" default
    EXPECT_FALSE(CollectThreadProbe::jointControlEnabled(thread).load());
    EXPECT_TRUE(thread.getDeviceKey().isEmpty());
    EXPECT_TRUE(thread.getDarkSpectrum().isEmpty());
    EXPECT_TRUE(thread.getLinearityCoefficients().isEmpty());
    EXPECT_TRUE(thread.getLastSpectrum().isEmpty());
    EXPECT_TRUE(thread.getJointControlRequests().isEmpty());
}
