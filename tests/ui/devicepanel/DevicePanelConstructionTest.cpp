// The device panel as built: its groups and the widgets kept off the panel, the stored values
// it reads at construction, the handlers its controls reach, and the settings of a selected
// spectrometer that reach widgets, thread and settings.
#include "ChildWidget.h"
#include "CollectThreadProbe.h"
#include "DevicePanelProbe.h"
#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "PanelHookHosts.h"
#include "acquisition/Fastsave.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "measurement/AcquisitionThreadHost.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

namespace {

class DevicePanelConstructionTest : public SimulatedSdkFixture
{
protected:
    // The base fixture is set up first, so the simulated SDK is ready before anything that belongs
    // to the panel. TearDown calls the base while the sandbox still exists and releases the
    // sandbox last.
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("panelbuild");
        Prompter::setInstance(&prompter);
    }
    void TearDown() override
    {
        // The global instance points at a member of this fixture. It has to be cleared before the
        // fixture object goes away, or it would dangle.
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }
    // Looks the store up through the current sandbox at each call. Tests that swap the sandbox
    // must not keep the returned pointer across the swap, and must not call this between reset()
    // and the new assignment, when the sandbox is null.
    ConfigManager *store() const { return sandbox->store(); }

    // A panel whose start-up scan does not run.
    std::unique_ptr<DevicePanel> quietPanel()
    {
        // The scan is switched off after the constructor has returned, so this must happen before
        // the test lets the event loop run.
        auto panel = std::make_unique<DevicePanel>();
        panel->skipStartupScan();
        return panel;
    }

    // Held by pointer so that a test can drop it and start again with a fresh store in the middle
    // of a loop.
    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
};

// Texts in index order, so that one list comparison covers wording, order and number of entries.
QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The user data behind the entries, in index order. toInt() gives 0 for data that is missing or
// not numeric, so an expected 0 does not tell a stored 0 from no data.
QList<int> itemData(const QComboBox *combo)
{
    QList<int> data;
    for (int i = 0; i < combo->count(); ++i)
        data << combo->itemData(i).toInt();
    return data;
}

} // namespace

TEST_F(DevicePanelConstructionTest, GroupsAndTheirStartingState)
{
    // The stored values go in before the panel is built, because the constructor reads them. They
    // all differ from one another, so a value that lands in the wrong spin box shows up in the
    // table below.
    store()->setMaximumTimeSlice(1500);
    store()->setContinueCollectDistanceMS(250);
    store()->setXNeonCount(7);
    store()->setAvgCount(4);
    store()->setAvgCountHard(6);
    store()->setBoxcar(3);
    auto panel = quietPanel();
    DevicePanel &p = *panel;

    // Only direct children count, so a group nested in another is not listed. The test is
    // isHidden() and not isVisible(): the panel is never shown, and every child would count as not
    // visible.
    QStringList titles;
    for (QGroupBox *group : p.findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
        if (!group->isHidden())
            titles << group->title();
    EXPECT_EQ(titles, QStringList({"激光器", "光谱仪", "光谱仪模式选择"}));

    EXPECT_EQ(itemTexts(childNamed<NoWheelComboBox>(p, "shutterCombo")), QStringList({"无光闸", "光谱仪GPIO1光闸", "光谱仪GPIO2光闸",
                                                      "光谱仪PWM1光闸", "光谱仪PWM2光闸", "外部串口光闸"}));
    EXPECT_EQ(itemTexts(childNamed<NoWheelComboBox>(p, "ledModeCombo")), QStringList({"关闭", "常量", "自动"}));
    EXPECT_EQ(itemTexts(childNamed<NoWheelComboBox>(p, "collectModeCombo")), QStringList({"普通模式", "高速连续模式", "外部触发模式",
                                                          "异步复位外部触发模式", "高速连续外部触发模式"}));
    // The entry data is a mode code and not the index: index 1 carries 4 and index 3 carries 6.
    // Code that reads or selects a mode has to go through the data.
    EXPECT_EQ(itemData(childNamed<NoWheelComboBox>(p, "collectModeCombo")), QList<int>({0, 4, 2, 6, 8}));
    EXPECT_EQ(itemTexts(childNamed<NoWheelComboBox>(p, "drawIntervalCombo")),
              QStringList({"每帧绘图", "200", "400", "600", "800", "1000", "1500", "不绘图"}));
    // The two worded entries carry the special values, 0 for drawing every frame and -1 for no
    // drawing. The entries between them carry the number they show.
    EXPECT_EQ(itemData(childNamed<NoWheelComboBox>(p, "drawIntervalCombo")), QList<int>({0, 200, 400, 600, 800, 1000, 1500, -1}));
    EXPECT_EQ(itemTexts(childNamed<NoWheelComboBox>(p, "triggerDelayUnitCombo")), QStringList({"10ns"}));
    EXPECT_EQ(itemTexts(childNamed<NoWheelComboBox>(p, "spectrometerInterfaceCombo")), QStringList({"USB 光谱仪接口", "串口 光谱仪接口"}));
    EXPECT_EQ(itemTexts(childNamed<NoWheelComboBox>(p, "averageModeCombo")), QStringList({"软件 计算平均"}));
    EXPECT_EQ(childNamed<QCheckBox>(p, "xenonFlashCountBox")->text(), QString("每次采集\n氙灯闪烁次数"));

    // Ranges and values.
    const struct { NoWheelSpinBox *spin; int min; int max; int value; } spins[] = {
        {childNamed<NoWheelSpinBox>(p, "hardAverageSpin"), 1, 65000, 6},
        {childNamed<NoWheelSpinBox>(p, "softAverageSpin"), 1, 65000, 4},
        {childNamed<NoWheelSpinBox>(p, "boxcarSpin"), 0, 64, 3},
        {childNamed<NoWheelSpinBox>(p, "exposureSpin"), 1, 2147483647, 1500},
        {childNamed<NoWheelSpinBox>(p, "ledBrightnessSpin"), 1, 500, 1},
        {childNamed<NoWheelSpinBox>(p, "expectedIntensitySpin"), 1000, 60000, 1000},
        {childNamed<NoWheelSpinBox>(p, "triggerDelaySpin"), 1, 65535, 1},
        {childNamed<NoWheelSpinBox>(p, "continueIntervalSpin"), 0, 2147483647, 250},
        {childNamed<NoWheelSpinBox>(p, "xenonCountSpin"), 1, 200, 7},
        {childNamed<NoWheelSpinBox>(p, "xenonDelaySpin1"), 1, 65535, 5},
        {childNamed<NoWheelSpinBox>(p, "xenonDelaySpin2"), 1, 65535, 5},
    };
    // The failure messages identify the row: a wrong limit prints the current value, a wrong value
    // prints the limits. The two flash delays show 5 here although no pair was stored.
    for (const auto &s : spins) {
        EXPECT_EQ(s.spin->minimum(), s.min) << s.spin->value();
        EXPECT_EQ(s.spin->maximum(), s.max) << s.spin->value();
        EXPECT_EQ(s.spin->value(), s.value) << s.min << " " << s.max;
    }
    EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "exposureSpin")->singleStep(), 500);
    // 1500 ms is split into 1 s and 500 ms. The 250 ms of the next check stay below one second, so
    // the seconds part is dropped.
    EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "exposureSpin")->toolTip(), QString("1s500ms"));
    EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "continueIntervalSpin")->toolTip(), QString("250ms"));
    EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "expectedIntensitySpin")->toolTip(), QString("期望最高强度"));
    EXPECT_TRUE(childNamed<NoWheelSpinBox>(p, "triggerDelaySpin")->isGroupSeparatorShown());

    // Hidden and disabled at start.
    for (QWidget *w : std::initializer_list<QWidget *>{
             childNamed<QCheckBox>(p, "hardSubsectionCheck"), childNamed<QLabel>(p, "ledLabel"), childNamed<NoWheelComboBox>(p, "ledModeCombo"), childNamed<NoWheelSpinBox>(p, "ledBrightnessSpin"), childNamed<NoWheelSpinBox>(p, "expectedIntensitySpin"),
             childNamed<QGroupBox>(p, "frameInfoGroup"), childNamed<QLabel>(p, "drawIntervalLabel"), childNamed<NoWheelComboBox>(p, "drawIntervalCombo"), childNamed<QLabel>(p, "triggerDelayLabel"), childNamed<NoWheelSpinBox>(p, "triggerDelaySpin"),
             childNamed<NoWheelComboBox>(p, "triggerDelayUnitCombo"), childNamed<NoWheelComboBox>(p, "spectrometerInterfaceCombo"), childNamed<NoWheelComboBox>(p, "averageModeCombo"), childNamed<NoWheelSpinBox>(p, "softAverageSpin"),
             childNamed<NoWheelSpinBox>(p, "xenonDelaySpin1"), childNamed<NoWheelSpinBox>(p, "xenonDelaySpin2"), childNamed<QRadioButton>(p, "tungstenOnRadio"), childNamed<QRadioButton>(p, "tungstenOffRadio"), childNamed<QGroupBox>(p, "tungstenLampGroup")})
        EXPECT_TRUE(w->isHidden()) << w->metaObject()->className();
    // isEnabled() is also false when a parent widget is disabled, so this holds whether the
    // control itself or its group is switched off. Disabled does not imply hidden: xenonCountSpin
    // is in this list but not in the one above.
    for (QWidget *w : std::initializer_list<QWidget *>{childNamed<NoWheelComboBox>(p, "drawIntervalCombo"), childNamed<NoWheelSpinBox>(p, "triggerDelaySpin"), childNamed<NoWheelSpinBox>(p, "xenonCountSpin"),
                                                       childNamed<NoWheelComboBox>(p, "spectrometerInterfaceCombo"), childNamed<NoWheelComboBox>(p, "laserInterfaceCombo"),
                                                       childNamed<QRadioButton>(p, "laserAutoRadio"), childNamed<QRadioButton>(p, "laserOnRadio"), childNamed<QRadioButton>(p, "laserOffRadio")})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(childNamed<QRadioButton>(p, "laserAutoRadio")->isChecked());
    EXPECT_FALSE(childNamed<QCheckBox>(p, "subsectionIntegralCheck")->isChecked());
    EXPECT_FALSE(childNamed<QCheckBox>(p, "autoDarkCheck")->isChecked());
    EXPECT_FALSE(childNamed<QCheckBox>(p, "linearityCheck")->isChecked());
    EXPECT_FALSE(childNamed<QCheckBox>(p, "autoIntegrationCheck")->isChecked());
    EXPECT_EQ(childNamed<QLabel>(p, "frameNumberLabel")->text(), QString("-"));
    EXPECT_EQ(childNamed<QPushButton>(p, "clearFrameCountButton")->text(), QString("清除计数"));
    // The integration object must agree with the spin boxes from the start, 4 for software and 6
    // for hardware, without the user touching either box.
    EXPECT_EQ(p.integration().softwareAverageCount(), 4);
    EXPECT_EQ(p.integration().hardwareAverageCount(), 6);
    // Building the panel must not ask the user anything.
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

// Both delays are taken from the pair or neither is. "3,9" gives 3 and 9, while "0,9" falls back
// to 5 and 5 because 0 is below the minimum of 1; a part that is not a number or a third part has
// the same effect. The fallback shows only in the spin boxes: the stored text stays "0,9", and a
// missing entry becomes "0,0", not "5,5".
TEST_F(DevicePanelConstructionTest, FlashDelaysFromTheStoredPairWhichIsWrittenBack)
{
    const struct { const char *stored; int first; int second; const char *after; } cases[] = {
        {nullptr, 5, 5, "0,0"}, {"3,9", 3, 9, "3,9"}, {"0,9", 5, 5, "0,9"},
        {"4,x", 5, 5, "4,x"},   {"1,2,3", 5, 5, "1,2,3"}};
    for (const auto &c : cases) {
        // The old sandbox is released before the new one is built. A plain assignment would
        // construct the second while the first still exists.
        sandbox.reset();
        sandbox = std::make_unique<SettingsSandbox>("panelxenon");
        if (c.stored)
            store()->setXNeonParam(c.stored);
        else
            EXPECT_FALSE(store()->getDeviceValue("xneonparam", QString()).isValid());
        // Local to the loop body, so the panel is gone before the next round removes the store it
        // reads from.
        auto panel = quietPanel();
        EXPECT_EQ(childNamed<NoWheelSpinBox>(*panel, "xenonDelaySpin1")->value(), c.first) << c.after;
        EXPECT_EQ(childNamed<NoWheelSpinBox>(*panel, "xenonDelaySpin2")->value(), c.second) << c.after;
        // Checks that the entry itself now exists, which matters for the first case, where it was
        // absent before the panel was built.
        EXPECT_TRUE(store()->getDeviceValue("xneonparam", QString()).isValid()) << c.after;
        EXPECT_EQ(store()->getXNeonParam(), QString(c.after));
    }
}

// Operates the widgets from code and then reads the result where it is used, in the thread host,
// the acquisition thread and the store, so a missing connection shows up as an unchanged value.
TEST_F(DevicePanelConstructionTest, ControlsReachTheirHandlers)
{
    auto panel = quietPanel();
    DevicePanel &p = *panel;

    childNamed<QCheckBox>(p, "xenonFlashCountBox")->setChecked(true);
    EXPECT_TRUE(DeviceSessionProbe::threadHost(p.session())->values.xenonBoxChecked.load());
    childNamed<QCheckBox>(p, "xenonFlashCountBox")->setChecked(false);
    EXPECT_FALSE(DeviceSessionProbe::threadHost(p.session())->values.xenonBoxChecked.load());

    // The combo is disabled at this point, which blocks user input but not setCurrentIndex().
    // Index 2 carries the data 400, and that number, not the index, must reach the thread.
    childNamed<NoWheelComboBox>(p, "drawIntervalCombo")->setCurrentIndex(2);
    EXPECT_EQ(CollectThreadProbe::displayEveryNFrames(*DeviceSessionProbe::thread(p.session())).load(), 400);
    childNamed<NoWheelComboBox>(p, "drawIntervalCombo")->setCurrentIndex(0);
    EXPECT_EQ(CollectThreadProbe::displayEveryNFrames(*DeviceSessionProbe::thread(p.session())).load(), 0);

    // The expected peak intensity: stored with the automatic switch, handed to the thread.
    childNamed<QCheckBox>(p, "autoIntegrationCheck")->setChecked(true);
    // The switch is ticked before the value changes, so the change is stored together with the
    // switch in its on state. 42000 lies inside the range of 1000 to 60000 and is not clamped.
    childNamed<NoWheelSpinBox>(p, "expectedIntensitySpin")->setValue(42000);
    unsigned int target = 0;
    // The return value is the switch and the out parameter is the target, so both halves of the
    // stored setting are checked.
    EXPECT_TRUE(store()->getAutoIntegralTime(&target));
    EXPECT_EQ(target, 42000u);
    EXPECT_TRUE(CollectThreadProbe::autoIntegrationEnabled(*DeviceSessionProbe::thread(p.session())).load());
    EXPECT_EQ(CollectThreadProbe::autoIntegrationTarget(*DeviceSessionProbe::thread(p.session())).load(), 42000u);
    childNamed<QCheckBox>(p, "autoIntegrationCheck")->setChecked(false);
    // The new target must reach the thread even with the switch off: the thread ends up disabled
    // but holding 1200.
    childNamed<NoWheelSpinBox>(p, "expectedIntensitySpin")->setValue(1200);
    EXPECT_FALSE(store()->getAutoIntegralTime(&target));
    EXPECT_FALSE(CollectThreadProbe::autoIntegrationEnabled(*DeviceSessionProbe::thread(p.session())).load());
    EXPECT_EQ(CollectThreadProbe::autoIntegrationTarget(*DeviceSessionProbe::thread(p.session())).load(), 1200u);

    // The integration spin drives the integration handler.
    DevicePanelProbe::setMinimumIntegrationUs(p, 1);
    // The unit is chosen before the value, so that the value is converted with it: 7 at unit index
    // 1 becomes 7000 microseconds, a factor of 1000.
    childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->setCurrentIndex(1);
    childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(7);
    EXPECT_EQ(p.integrationTimeInForceUs(), 7000u);
    EXPECT_EQ(store()->getUsIntegration(), 7000u);
}

TEST_F(DevicePanelConstructionTest, TheHostQueuesFramesForTheFastSaveWriterOnlyWhileItRuns)
{
    auto panel = quietPanel();
    Fastsave &writer = *DeviceSessionProbe::fastSave(panel->session());
    // The writer must be idle for the counts below to hold; a running writer could take frames off
    // the queue before they are counted.
    EXPECT_FALSE(writer.isRunning());
    EXPECT_FALSE(DeviceSessionProbe::threadHost(panel->session())->view.fastSaveRunning());
    EXPECT_EQ(DeviceSessionProbe::threadHost(panel->session())->values.fastSave, &writer);
    // The host forwards whatever the thread hands it; the thread asks fastSaveRunning first.
    DeviceSessionProbe::threadHost(panel->session())->sink.queueFastSave(11, {1.0, 2.0});
    DeviceSessionProbe::threadHost(panel->session())->sink.queueFastSave(12, {3.0});
    EXPECT_EQ(writer.queuedCount(), 2);
    writer.clearQueue();
    EXPECT_EQ(writer.queuedCount(), 0);
    writer.setBackground({5.0});
    EXPECT_EQ(writer.background(), QVector<double>({5.0}));
}

// Stores settings under the key "A", selects that device, and checks that each setting arrives. No
// device is attached, so the LED answer comes from a hook.
TEST_F(DevicePanelConstructionTest, SelectedDeviceSettingsReachWidgetsThreadAndStore)
{
    struct Case
    {
        // Stored segmented integration state: 0 ticks neither box, 1 ticks the hard one, 2 ticks
        // the soft one.
        int segmental;
        // Expected results of that state. The two boxes exclude each other, and the exposure spin
        // can be edited in state 1 only as far as the table row says, so read the three values
        // together with segmental.
        bool hard, soft, exposureEnabled;
        // Serves both as the stored switch and as the expected state of the box, as does linearity
        // below.
        bool autoDark;
        bool linearity;
        // The hook's answer for the device. It decides whether the LED widgets show and which
        // light source ends up in the store.
        bool led;
    };
    const Case cases[] = {
        {0, false, false, false, false, false, false},
        {1, true, false, true, true, true, true},
        {2, false, true, true, false, true, false},
    };
    for (const Case &c : cases) {
        sandbox.reset();
        sandbox = std::make_unique<SettingsSandbox>("panelload");
        // Starts from the on-board source, so that the change to the LED is visible when there is
        // one and the absence of a change is visible when there is none. This setting is written
        // without a device key, unlike the ones that follow.
        store()->setLaser(LaserInterfaceOnBoard);
        store()->setSubsectionIntegralState(c.segmental, "A");
        store()->setMaximumTimeSlice(800, "A");
        store()->setSwitchAutobasing(c.autoDark, "A");
        // The box shows the stored switch; with the operation mode 2 it would check the dark file
        // as well, which a device that is not attached cannot match.
        store()->setOpAutobasing(0, "A");
        store()->setIntensityCalibration(c.linearity, "A");
        // The linearity switch stays on only with calibration data to apply.
        {
            // The inner block destroys the QFile, which flushes and closes it, so the line is on
            // disk before the panel looks for it.
            QFile file(store()->getDeviceDir("A") + "/IntensityCalibration.txt");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("1,2,3\n");
        }
        store()->setXNeonCount(12, "A");
        store()->setAvgCount(9, "A");
        store()->setAvgCountHard(5, "A");
        store()->setBoxcar(2, "A");
        store()->setContinueCollectDistanceMS(40, "A");
        auto panel = quietPanel();
        DevicePanel &p = *panel;
        QStringList probed;
        PanelHooks hooks;
        PanelHookHosts hookHosts(hooks);
        hookHosts.install(p);
        // Assigned after install(), so the hosts have to consult the hooks object at the time of
        // the call. It must be in place before updateSpecDevice(), which asks the question.
        hooks.deviceHasOnboardLed = [&](const QString &key) {
            probed << key;
            return c.led;
        };
        int reimports = 0;
        hooks.reimportBlackbodyCalibration = [&] { ++reimports; };
        p.updateSpecDevice({"A"});

        // One selection asks about the LED exactly once, with the device key.
        EXPECT_EQ(probed, QStringList({"A"}));
        EXPECT_EQ(DevicePanelProbe::segmentedIntegrationState(p), c.segmental);
        EXPECT_EQ(childNamed<QCheckBox>(p, "hardSubsectionCheck")->isChecked(), c.hard) << c.segmental;
        EXPECT_EQ(childNamed<QCheckBox>(p, "subsectionIntegralCheck")->isChecked(), c.soft) << c.segmental;
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "exposureSpin")->isEnabled(), c.exposureEnabled) << c.segmental;
        // The stored 800 is shown in every case, also while the spin box is disabled.
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "exposureSpin")->value(), 800);
        EXPECT_EQ(childNamed<QCheckBox>(p, "autoDarkCheck")->isChecked(), c.autoDark);
        EXPECT_EQ(childNamed<QCheckBox>(p, "linearityCheck")->isChecked(), c.linearity);
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "xenonCountSpin")->value(), 12);
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "softAverageSpin")->value(), 9);
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "hardAverageSpin")->value(), 5);
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "boxcarSpin")->value(), 2);
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "continueIntervalSpin")->value(), 40);
        // The interval has two receivers, the spin box and the acquisition thread, and both must
        // hold 40.
        EXPECT_EQ(CollectThreadProbe::frameIntervalMs(*DeviceSessionProbe::thread(p.session())).load(), 40u);
        EXPECT_EQ(childNamed<QLabel>(p, "ledLabel")->isHidden(), !c.led);
        EXPECT_EQ(childNamed<NoWheelComboBox>(p, "ledModeCombo")->isHidden(), !c.led);
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "ledBrightnessSpin")->isHidden(), !c.led);
        EXPECT_EQ(store()->getLaser(), c.led ? int(LaserInterfaceLed) : int(LaserInterfaceOnBoard));
        if (c.led) {
            // Index 2 is the automatic mode, the last of the three entries.
            EXPECT_EQ(childNamed<NoWheelComboBox>(p, "ledModeCombo")->currentIndex(), 2);
            // A manual laser leaves the LED as the stored light source.
            p.lightControls().updateLaserDevice({"Manual Laser"});
            EXPECT_EQ(store()->getLaser(), int(LaserInterfaceLed));
        }
        // Selecting the device has not triggered an import so far, which makes 0 the baseline for
        // the counts below.
        EXPECT_EQ(reimports, 0);
        EXPECT_TRUE(childNamed<QGroupBox>(p, "frameInfoGroup")->isHidden());

        // A blackbody calibration is imported again for the next selection, a plain one is not.
        p.referenceSpectra().radiaCalibrationX = {1.0};
        p.referenceSpectra().blackbodyCalibration = true;
        // Selecting index 0 again is enough to run the import; the device does not have to change.
        p.setDeviceSpec(0);
        EXPECT_EQ(reimports, 1);
        p.referenceSpectra().blackbodyCalibration = false;
        p.setDeviceSpec(0);
        EXPECT_EQ(reimports, 1);
    }
}

TEST_F(DevicePanelConstructionTest, FrameNumberedDevicesShowTheFrameGroup)
{
    ZelSimDeviceScript script;
    script.frameNumberStatus = 1;
    // Attached before the panel exists, because this test builds the panel directly and lets its
    // start-up scan run and find the device.
    sdk->attachUsbDevice(0, script);
    DevicePanel panel;
    bool periodFlag = false;
    PanelHooks hooks;
    PanelHookHosts hookHosts(hooks);
    hookHosts.install(panel);
    hooks.setPeriodFrameNumbers = [&](bool on) { periodFlag = on; };
    // The spy and the hooks are set up before the event loop first runs in wait(), so the scan
    // cannot finish unnoticed. A timeout of 20 seconds ends the test here.
    QSignalSpy listed(&panel, &DevicePanel::spectrometersListed);
    ASSERT_TRUE(listed.wait(20000));
    // Any acquisition begun after the scan has to end before the label is altered, or a late frame
    // could overwrite it.
    ASSERT_TRUE(panel.session().waitForAcquisitionEnd(20000));
    // The label starts out as "-", so a different text is needed to show that the selection resets
    // it.
    childNamed<QLabel>(panel, "frameNumberLabel")->setText("17");
    panel.setDeviceSpec(0);
    EXPECT_FALSE(childNamed<QGroupBox>(panel, "frameInfoGroup")->isHidden());
    EXPECT_EQ(childNamed<QLabel>(panel, "frameNumberLabel")->text(), QString("-"));
    EXPECT_EQ(childNamed<QLabel>(panel, "frameIntervalLabel")->text(), QString("-"));
    EXPECT_TRUE(periodFlag);
    EXPECT_TRUE(CollectThreadProbe::appendsFrameNumbers(*DeviceSessionProbe::thread(panel.session())).load());
}

// Two devices are selected under each parallel mode. Mode 1 ticks the flash box, mode 2 switches
// to the entry whose data is 2, the external trigger mode, and mode 3 does neither.
TEST_F(DevicePanelConstructionTest, SeveralSpectrometersSetTheFlashBoxAndAcquisitionMode)
{
    const struct { int parallel; bool xenon; int mode; } cases[] = {{1, true, 0}, {2, false, 2}, {3, false, 0}};
    for (const auto &c : cases) {
        // The rounds share one sandbox, so the mode is overwritten each time, before the new panel
        // is built.
        store()->setSpecParallelMode(c.parallel);
        auto panel = quietPanel();
        panel->updateSpecDevice({"A", "B"});
        EXPECT_EQ(childNamed<QCheckBox>(*panel, "xenonFlashCountBox")->isChecked(), c.xenon) << c.parallel;
        EXPECT_EQ(DeviceSessionProbe::threadHost(panel->session())->values.xenonBoxChecked.load(), c.xenon) << c.parallel;
        EXPECT_EQ(childNamed<NoWheelComboBox>(*panel, "collectModeCombo")->currentData().toInt(), c.mode) << c.parallel;
        // A rescan unticks the flash box.
        EXPECT_FALSE(panel->scanDevices());
        // Only the first round has a tick to remove; in the other two the box was already clear.
        EXPECT_FALSE(childNamed<QCheckBox>(*panel, "xenonFlashCountBox")->isChecked());
        // Waits while the panel still exists, since it is destroyed at the end of the round.
        ASSERT_TRUE(panel->session().waitForAcquisitionEnd(20000));
    }
}
