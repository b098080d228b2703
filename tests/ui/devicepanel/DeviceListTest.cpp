// The device panel's spectrometer list: the start-up scan on the simulated SDK, the list a scan
// reports, the selection and the settings it loads, and a spectrometer that stops answering.
#include "ChildWidget.h"
#include "CollectThreadProbe.h"
#include "DevicePanelProbe.h"
#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "PanelHookHosts.h"
#include "acquisition/IdleAcquisitionHost.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "measurement/AcquisitionThreadHost.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSemaphore>
#include <QSignalSpy>
#include <QWindow>

#include <memory>

namespace {

// Fixture for the list tests: on top of the simulated SDK it puts a settings store that lives for
// one test, and installs its prompter as the process-wide one, so that a box the panel raises ends
// up in `prompter.prompts` where the test can read it.
class DeviceListTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("devicelist");
        Prompter::setInstance(&prompter);
    }
    // The prompter is a member of the fixture, so the global pointer to it is cleared first. The
    // sandbox goes last, so the settings store still exists while the base fixture tears the SDK
    // down.
    void TearDown() override
    {
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }
    ConfigManager *store() const { return sandbox->store(); }

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
};

// Waits until the owned thread has delivered its scan and the panel has selected a key.
bool waitForSelection(DevicePanel &panel, QSignalSpy &listed)
{
    // `QSignalSpy::wait` only returns true for a signal that comes during the call. A list that
    // has already arrived must therefore be looked for first, or the wait would run its full 20 s
    // and fail.
    if (listed.isEmpty() && !listed.wait(20000))
        return false;
    // The scan runs on the session's thread. Waiting for its end as well leaves the thread idle,
    // so the tests can read its fields or start it again; at worst the two waits add up to 40 s.
    return panel.session().waitForAcquisitionEnd(20000);
}

} // namespace

TEST_F(DeviceListTest, StartupScanListsAndSelectsTheSimulatedSpectrometer)
{
    ZelSimDeviceScript script;
    // This is the value behind the `appendsFrameNumbers` check below. The test without SDK devices
    // expects the same flag to be false.
    script.frameNumberStatus = 1;
    sdk->attachUsbDevice(0, script);
    DevicePanel panel;
    // Connecting after the construction loses nothing: the scan's list comes through the event
    // loop, which first runs in `waitForSelection`.
    QSignalSpy listed(&panel, &DevicePanel::spectrometersListed);
    QSignalSpy selected(&panel, &DevicePanel::specChanged);
    ASSERT_TRUE(waitForSelection(panel, listed));
    ASSERT_EQ(listed.size(), 1);

    const QStringList keys = manager->getDeviceKeys();
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "deviceCombo")->count(), 1);
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "deviceCombo")->currentText(), keys[0]);
    EXPECT_EQ(panel.workbenchState().selectedSpectrometer(), keys[0]);
    EXPECT_EQ(listed.at(0).at(0).toStringList(), keys);
    // The second argument is the serial flag that `SerialAndSimulatedKeysGiveTheirSourceKinds`
    // covers; a USB device found through the SDK leaves it false.
    EXPECT_FALSE(listed.at(0).at(1).toBool());
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(selected.last().at(0).toString(), keys[0]);
    EXPECT_EQ(DeviceSessionProbe::thread(panel.session())->getDeviceKey(), keys[0]);
    EXPECT_EQ(CollectThreadProbe::deviceIndex(*DeviceSessionProbe::thread(panel.session())).load(), 0);
    EXPECT_EQ(CollectThreadProbe::sourceKind(*DeviceSessionProbe::thread(panel.session())).load(), int(CollectThread::SourceSdk));
    EXPECT_EQ(CollectThreadProbe::syncMode(*DeviceSessionProbe::thread(panel.session())).load(), int(SyncIndependent));
    EXPECT_TRUE(CollectThreadProbe::appendsFrameNumbers(*DeviceSessionProbe::thread(panel.session())).load());
    EXPECT_EQ(store()->getCurrentDevice(), keys[0]);
    EXPECT_FALSE(panel.modeGathering().baseLineAlignment);
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // A stored time of the selected device reaches the widgets when it is selected again.
    store()->setUsIntegration(5000, keys[0]);
    store()->setLaserPower(123, keys[0]);
    store()->setContinueCollectDistanceMS(250, keys[0]);
    // The setters above only write the store. Selecting row 0 once more makes the panel read the
    // values back, although the row does not change.
    panel.setDeviceSpec(0);
    EXPECT_EQ(CollectThreadProbe::frameIntervalMs(*DeviceSessionProbe::thread(panel.session())).load(), 250u);
    // The store counts in microseconds and the widgets show number and unit apart: 5000 us becomes
    // 5 with the unit "ms", while both getters below still give 5000.
    EXPECT_EQ(childNamed<NoWheelSpinBox>(panel, "integrationSpin")->value(), 5);
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "integrationUnitCombo")->currentText(), QString("ms"));
    EXPECT_EQ(panel.getIntegrationTimeUs(), 5000u);
    EXPECT_EQ(panel.integrationTimeInForceUs(), 5000u);
    EXPECT_EQ(childNamed<NoWheelSpinBox>(panel, "laserPowerSpin")->value(), 123);
}

// The operator sees the window drawn before the devices are listed: the scan's device writes
// hold the GUI thread, so in a window shown but not yet exposed the scan waits for the exposure.
TEST_F(DeviceListTest, TheStartupScanWaitsForTheFirstFrameOfItsShownWindow)
{
    QWidget window;
    // The window is the parent and deletes the panel, so the pointer needs no delete of its own.
    auto *panel = new DevicePanel(&window);
    QSignalSpy listed(panel, &DevicePanel::spectrometersListed);
    window.show();
    QWindow *handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    // The platform tells the exposure through the event loop, which has not run yet.
    ASSERT_FALSE(handle->isExposed());
    // The timer is made due by hand while the window is still unexposed. The scan must then
    // neither run nor be dropped: it stays pending and is marked as waiting for the first frame.
    DevicePanelProbe::startupScanTimerDue(*panel);
    EXPECT_TRUE(DevicePanelProbe::startupScanPending(*panel));
    EXPECT_TRUE(DevicePanelProbe::startupScanAwaitsFirstFrame(*panel));

    // The exposure is noted inside the slot, at the moment the list arrives. Reading it after the
    // wait would not tell which of the two came first.
    bool exposedWhenListed = false;
    QObject::connect(panel, &DevicePanel::spectrometersListed, panel,
                     [&] { exposedWhenListed = handle->isExposed(); });
    ASSERT_TRUE(waitForSelection(*panel, listed));
    EXPECT_EQ(listed.size(), 1);
    EXPECT_TRUE(exposedWhenListed);
    EXPECT_FALSE(DevicePanelProbe::startupScanPending(*panel));
    EXPECT_FALSE(DevicePanelProbe::startupScanAwaitsFirstFrame(*panel));
    // Qt timer ids are never 0, so 0 stands for no timer left that could start a second scan.
    EXPECT_EQ(DevicePanelProbe::startupScanTimer(*panel), 0);
}

// A panel that is not shown (or shown in a window already exposed) scans when its time comes.
TEST_F(DeviceListTest, AHiddenPanelScansWhenItsTimeComes)
{
    DevicePanel panel;
    // There is no exposure to wait for here, so the pending flag is already down when the call
    // returns, although the list itself is still to come.
    DevicePanelProbe::startupScanTimerDue(panel);
    EXPECT_FALSE(DevicePanelProbe::startupScanPending(panel));
    EXPECT_FALSE(DevicePanelProbe::startupScanAwaitsFirstFrame(panel));
    // A spy made after the scan was started still catches the list, because the thread's result is
    // delivered through the event loop and not within the call above.
    QSignalSpy listed(&panel, &DevicePanel::spectrometersListed);
    ASSERT_TRUE(waitForSelection(panel, listed));
    EXPECT_EQ(listed.size(), 1);
}

TEST_F(DeviceListTest, WithoutSdkDevicesTheSimulatedSpectrometerIsListed)
{
    DevicePanel panel;
    QSignalSpy listed(&panel, &DevicePanel::spectrometersListed);
    ASSERT_TRUE(waitForSelection(panel, listed));
    // Asserted before item 0 is read. Only the first entry is fixed by this test, so further
    // entries would not fail it.
    ASSERT_GE(childNamed<NoWheelComboBox>(panel, "deviceCombo")->count(), 1);
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "deviceCombo")->itemText(0), QString("Simulated Spectrometer"));
    EXPECT_EQ(CollectThreadProbe::sourceKind(*DeviceSessionProbe::thread(panel.session())).load(), int(CollectThread::SourceSimulated));
    EXPECT_EQ(panel.deviceSourceKind(), int(CollectThread::SourceSimulated));
    EXPECT_FALSE(CollectThreadProbe::appendsFrameNumbers(*DeviceSessionProbe::thread(panel.session())).load());
}

TEST_F(DeviceListTest, AnEmptyListShowsOneBoxAndChangesNothing)
{
    DevicePanel panel;
    // Without this the panel's own scan could deliver a list besides the one the test hands over,
    // and the counts of boxes and signals would no longer hold.
    panel.skipStartupScan();
    QSignalSpy listed(&panel, &DevicePanel::spectrometersListed);
    panel.updateSpecDevice({});
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("information"));
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("未发现设备"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("没有找到合适的光谱仪器设备"));
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "deviceCombo")->count(), 0);
    EXPECT_TRUE(listed.isEmpty());
}

TEST_F(DeviceListTest, SeveralKeysByParallelMode)
{
    // The columns are the stored parallel mode, the xenon box the thread host must report, and the
    // synchronisation mode. With two keys the mode is passed through unchanged, and only mode 1
    // also sets the xenon flag.
    const struct { int parallel; bool xenon; int sync; } cases[] = {
        {1, true, 1}, {2, false, 2}, {3, false, 3}};
    for (const auto &c : cases) {
        store()->setSpecParallelMode(c.parallel);
        store()->setBaseLineAlignment(true);
        // Two different times show whose settings were loaded last: 2000 us in force means A, 7000
        // us would mean B.
        store()->setUsIntegration(2000, "A");
        store()->setUsIntegration(7000, "B");
        DevicePanel panel;
        panel.skipStartupScan();
        QSignalSpy selected(&panel, &DevicePanel::specChanged);
        panel.updateSpecDevice({"A", "B"});
        EXPECT_EQ(DevicePanelProbe::spectrometerSyncMode(panel), c.sync) << c.parallel;
        EXPECT_EQ(CollectThreadProbe::syncMode(*DeviceSessionProbe::thread(panel.session())).load(), c.sync) << c.parallel;
        EXPECT_EQ(DeviceSessionProbe::threadHost(panel.session())->values.xenonBoxChecked.load(), c.xenon) << c.parallel;
        EXPECT_TRUE(panel.modeGathering().baseLineAlignment);
        // Loaded from the last key to the first: the first key's values stay in force.
        EXPECT_EQ(DeviceSessionProbe::thread(panel.session())->getDeviceKey(), QString("A"));
        EXPECT_EQ(CollectThreadProbe::deviceIndex(*DeviceSessionProbe::thread(panel.session())).load(), 0);
        EXPECT_EQ(store()->getCurrentDevice(), QString("A"));
        EXPECT_EQ(panel.getIntegrationTimeUs(), 2000u);
        // Settings of two keys are loaded, but listeners must hear of one selection only, the
        // final one.
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.at(0).at(0).toString(), QString("A"));

        // A rescan empties the list first (an empty selection), then selects the new first key.
        selected.clear();
        panel.updateSpecDevice({"C"});
        ASSERT_EQ(selected.size(), 2);
        EXPECT_EQ(selected.at(0).at(0).toString(), QString());
        EXPECT_EQ(selected.at(1).at(0).toString(), QString("C"));
        // One key leaves nothing to synchronise: the mode falls back to independent and the
        // alignment is off, although the store was given a parallel mode and an alignment for this
        // pass.
        EXPECT_EQ(DevicePanelProbe::spectrometerSyncMode(panel), int(SyncIndependent));
        EXPECT_FALSE(panel.modeGathering().baseLineAlignment);
    }
}

TEST_F(DeviceListTest, SerialAndSimulatedKeysGiveTheirSourceKinds)
{
    // The two serial names share a source kind but not the flag of the signal: `COM3` sets it and
    // `/dev/ttyUSB0` does not. A key that matches none of the known forms, such as `SDK-KEY`,
    // counts as an SDK device.
    const struct { const char *key; int kind; bool serial; } cases[] = {
        {"COM3", CollectThread::SourceSerial, true},
        {"/dev/ttyUSB0", CollectThread::SourceSerial, false},
        {"Simulated Spectrometer", CollectThread::SourceSimulated, false},
        {"SDK-KEY", CollectThread::SourceSdk, false}};
    for (const auto &c : cases) {
        DevicePanel panel;
        panel.skipStartupScan();
        QSignalSpy listed(&panel, &DevicePanel::spectrometersListed);
        // The test attaches none of these devices, so the source kind has to follow from the text
        // of the key.
        panel.updateSpecDevice({QString(c.key)});
        EXPECT_EQ(CollectThreadProbe::sourceKind(*DeviceSessionProbe::thread(panel.session())).load(), c.kind) << c.key;
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed.at(0).at(1).toBool(), c.serial) << c.key;
    }
}

TEST_F(DeviceListTest, ALostSpectrometerStopsEverythingAndSaysSo)
{
    DevicePanel panel;
    panel.skipStartupScan();
    int finished = 0;
    PanelHooks hooks;
    PanelHookHosts hookHosts(hooks);
    hookHosts.install(panel);
    // The hook is filled in after `install` and is still called, so the installed hosts look at
    // `hooks` when they are used rather than at what it held at installation.
    hooks.windowCollectFinished = [&] { ++finished; };
    DevicePanelProbe::setIntegrationTimeInForce(panel, 2000000);
    ASSERT_TRUE(panel.prepareCollect());
    // No thread is started. Storing the task by hand gives the state of a continuous run, so that
    // its fall back to `TaskScan` can be seen below.
    CollectThreadProbe::taskType(*DeviceSessionProbe::thread(panel.session())).store(CollectThread::TaskContinuous);
    panel.onSpectrometerNoFound();
    EXPECT_EQ(panel.progressTimer(), 0);
    EXPECT_EQ(CollectThreadProbe::taskType(*DeviceSessionProbe::thread(panel.session())).load(), int(CollectThread::TaskScan));
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("critical"));
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("错误"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("设备访问异常, 请检查设备!"));
}

namespace {
// An acquisition whose single read hangs until released.
class HangingThread : public CollectThread
{
public:
    explicit HangingThread(AcquisitionHost *host) : CollectThread(host, LaserDrivers {}) {}
    // The two semaphores form a handshake: `started` tells the test that the read has been
    // entered, and `release` holds the thread there until the test lets it go.
    QSemaphore started;
    QSemaphore release;

protected:
    void collectSingle() override
    {
        started.release();
        release.acquire();
    }
};
} // namespace

TEST_F(DeviceListTest, AScanEmptiesTheListsButNotWhileTheThreadRuns)
{
    DevicePanel panel;
    panel.skipStartupScan();
    panel.updateSpecDevice({"A"});
    // Stored so that it is visible whether a scan clears the references: two values must survive
    // the refused scan and none the accepted one.
    panel.referenceSpectra().references(RUNNING_MODE_TRANSMISSION).whiteDark = {1.0, 2.0};

    // Declared before the thread, so it is destroyed after the thread that was given a pointer to
    // it.
    IdleAcquisitionHost host;
    HangingThread busy(&host);
    busy.setTask(CollectThread::TaskSingle);
    busy.start();
    // `start()` returns before the thread has reached the read. Waiting for the semaphore makes
    // sure that the scan below meets a thread that is really busy.
    ASSERT_TRUE(busy.started.tryAcquire(1, 20000));
    CollectThread *owned = DeviceSessionProbe::thread(panel.session());
    // The probe gives a reference to the session's own pointer, so the busy thread can be put in
    // its place. The original is kept in `owned` and must be back before `busy` goes out of scope.
    DeviceSessionProbe::thread(panel.session()) = &busy;
    // True means that an acquisition is running and nothing was touched; further down, false goes
    // with emptied lists and a scan under way.
    EXPECT_TRUE(panel.scanDevices());
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "deviceCombo")->count(), 1);
    EXPECT_EQ(panel.referenceSpectra().references(RUNNING_MODE_TRANSMISSION).whiteDark.size(), 2);
    busy.release.release();
    // A QThread must not be destroyed while it runs, so its end is awaited before anything else
    // happens to it.
    ASSERT_TRUE(busy.wait(20000));

    DeviceSessionProbe::thread(panel.session()) = owned;
    // A text the panel would not set itself, so the check below proves that the scan rewrote the
    // label.
    childNamed<QLabel>(panel, "laserStatusLabel")->setText("x");
    EXPECT_FALSE(panel.scanDevices());
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "deviceCombo")->count(), 0);
    EXPECT_TRUE(panel.referenceSpectra().references(RUNNING_MODE_TRANSMISSION).whiteDark.isEmpty());
    EXPECT_EQ(childNamed<QLabel>(panel, "laserStatusLabel")->text(), QString::fromUtf8("未连接"));
    EXPECT_FALSE(DeviceSessionProbe::threadHost(panel.session())->values.xenonBoxChecked.load());
    // The accepted scan runs on the panel's own thread and has to end before the panel is
    // destroyed.
    ASSERT_TRUE(panel.session().waitForAcquisitionEnd(20000));
}

TEST_F(DeviceListTest, ASingleAcquisitionOfTheSelectedSpectrometerIsHandedOn)
{
    ZelSimDeviceScript script;
    sdk->attachUsbDevice(0, script);
    DevicePanel panel;
    QSignalSpy listed(&panel, &DevicePanel::spectrometersListed);
    ASSERT_TRUE(waitForSelection(panel, listed));
    const QString key = childNamed<NoWheelComboBox>(panel, "deviceCombo")->currentText();
    ASSERT_FALSE(key.isEmpty());

    QSignalSpy arrived(&panel, &DevicePanel::spectrumArrived);
    // The acquisition is started on the thread directly, past `singleCollect`, so the spinner is
    // set going by hand to show that the arriving frame stops it.
    childNamed<WaitingSpinner>(*panel.window(), "waitingSpinner")->start();
    ASSERT_TRUE(panel.prepareCollect());
    // The task is set before the start, since it decides which procedure the thread runs.
    DeviceSessionProbe::thread(panel.session())->setTask(CollectThread::TaskSingle);
    DeviceSessionProbe::thread(panel.session())->start();
    ASSERT_TRUE(arrived.wait(20000));
    ASSERT_TRUE(panel.session().waitForAcquisitionEnd(20000));
    const QVector<double> x = arrived.at(0).at(0).value<QVector<double>>();
    const QVector<double> y = arrived.at(0).at(1).value<QVector<double>>();
    EXPECT_EQ(arrived.at(0).at(2).toString(), key);
    // Asserted because the loop below indexes up to pixel 2047. For pixel 1000 the axis gives 200
    // + 0.4 * 1000 = 600 nm.
    ASSERT_EQ(x.size(), script.pixelCount);
    ASSERT_EQ(y.size(), script.pixelCount);
    // The simulated axis: 200 nm + 0.4 nm per pixel.
    for (int i : {0, 1, 1000, 2047})
        EXPECT_NEAR(x[i], 200.0 + 0.4 * i, 1e-9) << i;
    EXPECT_FALSE(childNamed<WaitingSpinner>(*panel.window(), "waitingSpinner")->isSpinning());
    EXPECT_EQ(panel.progressTimer(), 0);
}
