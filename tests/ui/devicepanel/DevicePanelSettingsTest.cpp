// The device panel's acquisition settings and trigger modes over the simulated SDK: integration
// limits and units, averaging and smoothing per device, segmented and automatic integration, the
// continuous interval, the dark-baseline and linearity corrections, the serial spectrometer on a
// pseudo-terminal, the stored settings of a device list, the remembered device of a mode, and the
// trigger-mode numbers, external-trigger question and xenon timing.
#include "ChildWidget.h"
#include "CollectThreadProbe.h"
#include "DevicePanelProbe.h"
#include "DeviceSessionProbe.h"
#include "PanelControlsFixture.h"

#include "acquisition/DarkCalibrationFile.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "measurement/AcquisitionThreadHost.h"
#include "SerialDeviceSimulator.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <functional>
#include <limits>

namespace {

// Drives the device panel through its own widgets over a simulated SDK and checks that one action
// reaches the places that must agree: the controls, the settings store, the acquisition thread and
// the simulated device. Tests usually open a device, act on a child widget found by its object
// name, and then compare the recorded prompts and the SDK call log with what is expected. Prompts
// and calls accumulate, so they are cleared just before the action under test. Where a setting is
// refused, the tests check that the old value is still the one shown and, where it is stored, the
// one stored.
class DevicePanelSettingsTest : public PanelControlsFixture
{
protected:
    // A panel with one listed spectrometer that the thread addresses.
    QString readyPanel(int pixels = 64, int minimumUs = 10)
    {
        // The panel has to exist before the device key can be added to its combo box. As the first
        // item of an empty combo box, the key also becomes the current one, so tests need not
        // select it.
        makePanel();
        ZelSimDeviceScript s;
        s.channels = {{"SIM2048", "SIB~PNL0001"}};
        s.pixelCount = pixels;
        const QString key = openUsb(0, s);
        childNamed<NoWheelComboBox>(*panel, "deviceCombo")->addItem(key);
        // The device's minimum as the panel keeps it (the simulated device reports 10 us).
        DevicePanelProbe::setMinimumIntegrationUs(*panel, minimumUs);
        // The count is written straight into the thread and has to match the number of devices
        // opened by the test: 1 here, 2 in the test that applies the settings of a list.
        CollectThreadProbe::deviceCount(*thread).store(1);
        // Cleared last, so that prompts and SDK calls caused by opening and listing the device are
        // not counted as results of the test's own action.
        prompter.prompts.clear();
        sdk->clearCallLog();
        return key;
    }
    // Returns the arguments of the matching calls in the order they were made. Comparing the whole
    // list therefore also proves that no further call went out, and value(0) on an empty list
    // yields a null string, so a missing call fails the comparison instead of reading out of
    // range.
    QStringList calls(const QString &method, int index) const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method == method && call.index == index)
                out << call.args;
        return out;
    }
    // The dark model the manager subtracts from a zero frame at the device's integration time.
    QVector<double> subtractedDark(const QString &key) const
    {
        // Starting from zeros turns the result into the negated model: a dark offset of 10 comes
        // back as -10, and a device without a model gives back plain zeros.
        QVector<double> frame(manager->getFormattedSpectrumLength(key), 0.0);
        manager->applyNoiseFigure(key, frame, manager->getDeviceInfo(key));
        return frame;
    }
};

} // namespace

TEST_F(DevicePanelSettingsTest, UnitRowsLimitTheSpinBox)
{
    // The minimum is lowered to 1 us because the loop meets the value 1 in microseconds too. With
    // the default of 10 us that value would lie below the minimum.
    readyPanel(64, 1);
    DevicePanel &p = *panel;
    p.setIntegrationTimeUS(1);  // 1 in every unit is a time the device can take
    for (int unit = 0; unit < 5; ++unit) {
        // A combo box signals only a real change, so another row is chosen first: row 1 on the way
        // to row 0, and row 0 on the way to the others. Without this the first pass could select
        // the row already shown and exercise nothing.
        childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->setCurrentIndex(unit == 0 ? 1 : 0);
        childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->setCurrentIndex(unit);
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "integrationSpin")->minimum(), 1) << unit;
        // Row 4 is hours. Its limit of 23 is a limit of the spin box only: already 2 hours exceed
        // what the device's 32-bit microsecond value can hold, and that is refused separately when
        // the time is applied.
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "integrationSpin")->maximum(), unit == 4 ? 23 : 100000) << unit;
    }
}

TEST_F(DevicePanelSettingsTest, ATimeBelowTheDeviceMinimumIsRaisedToIt)
{
    readyPanel(64, 100);
    DevicePanel &p = *panel;
    childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->setCurrentIndex(0);
    prompter.prompts.clear();
    // A value of 80 us lies below the 100 us minimum, yet setValue emits only the value change.
    // The correction waits for the end of editing, so that an operator typing 800 is not stopped
    // at 80.
    childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(80);
    EXPECT_TRUE(prompter.prompts.isEmpty()) << "nothing while typing";
    // Setting a value from code does not emit editingFinished, so the signal is sent by hand. It
    // is what triggers the warning and the raise to 100.
    Q_EMIT childNamed<NoWheelSpinBox>(p, "integrationSpin")->editingFinished();
    EXPECT_EQ(prompter.titles(), QStringList{"警告"});
    EXPECT_EQ(prompter.texts(), QStringList{"最小积分时间为100us"});
    EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "integrationSpin")->value(), 100);
    EXPECT_EQ(childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->currentIndex(), 0);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 100u);
}

TEST_F(DevicePanelSettingsTest, TheAutomaticUnitStepsUpWhenSwitchedOn)
{
    readyPanel();
    DevicePanel &p = *panel;
    // The automatic unit is switched off first, so that 5000 us can stay on display in
    // microseconds and the later switch-on has something to convert.
    p.integration().setIntegrationUnitAutoAdjust(false);
    p.setIntegrationTimeUS(1500);
    childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->setCurrentIndex(0);
    childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(5000);
    EXPECT_EQ(childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->currentIndex(), 0) << "off: the unit stays";
    // Switching on rewrites the display without changing the time: 5000 us becomes 5 in row 1,
    // milliseconds, and 5 * 1000 is again 5000 us.
    p.integration().setIntegrationUnitAutoAdjust(true);
    EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "integrationSpin")->value(), 5);
    EXPECT_EQ(childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->currentIndex(), 1);
    EXPECT_EQ(p.getIntegrationTimeUs(), 5000u);
    // Typing never changes the unit under the operator: 1000 ms stays ms, and 50 then means 50 ms.
    childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(1000);
    EXPECT_EQ(childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->currentIndex(), 1);
    // 1000 ms is 1000 * 1000 = 1000000 us, exactly one second, so this is where a step to the next
    // unit would show. If it happened, the 50 entered next would mean 50 seconds instead of 50 ms.
    EXPECT_EQ(p.integrationTimeInForceUs(), 1000000u);
    childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(50);
    EXPECT_EQ(p.integrationTimeInForceUs(), 50000u);
}

TEST_F(DevicePanelSettingsTest, TimesBeyondTheDeviceWidthAreRefusedNotCut)
{
    readyPanel();
    DevicePanel &p = *panel;
    p.setIntegrationTimeUS(1000);
    // Changing the unit keeps the figure and not the time. The 1 now means one hour, 3600 *
    // 1000000 = 3600000000 us, which still fits below the unsigned 32-bit maximum of 4294967295.
    childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->setCurrentIndex(4);
    EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "integrationSpin")->value(), 1);
    EXPECT_EQ(p.integrationTimeInForceUs(), 3600000000u);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 3600000000u) << "one hour reaches the device whole";
    prompter.prompts.clear();
    // Two hours are 7200000000 us. Cut to 32 bits this would become 7200000000 - 4294967296 =
    // 2905032704 us, a believable time of about 48 minutes, so the value has to be compared at
    // full width before it is narrowed.
    childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(2);
    EXPECT_EQ(prompter.titles(), QStringList{"积分时间"});
    EXPECT_EQ(prompter.texts(), QStringList{"最大积分时间为4294967295us"});
    EXPECT_EQ(p.getIntegrationTimeUs(), 3600000000u) << "the widgets go back to the time in force";
    EXPECT_EQ(p.integrationTimeInForceUs(), 3600000000u);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 3600000000u);
    EXPECT_EQ(store()->getUsIntegration(QString()), 3600000000u);
}

TEST_F(DevicePanelSettingsTest, AveragingAndBoxcarAreStoredPerDeviceAndSentOnce)
{
    const QString key = readyPanel();
    DevicePanel &p = *panel;
    childNamed<NoWheelSpinBox>(p, "hardAverageSpin")->setValue(4);
    // The repeated value changes nothing in the spin box, so it emits no signal. The single-entry
    // list expected below shows that the device got the average once.
    childNamed<NoWheelSpinBox>(p, "hardAverageSpin")->setValue(4);
    childNamed<NoWheelSpinBox>(p, "softAverageSpin")->setValue(7);
    childNamed<NoWheelSpinBox>(p, "boxcarSpin")->setValue(3);
    // The whole list is compared, so this also shows that the software average of 7 did not go out
    // as a device average. It is kept in the panel and the store only as a count of its own.
    EXPECT_EQ(calls("setAverage", 0), QStringList{"count=4"});
    EXPECT_EQ(calls("setBoxcar", 0), QStringList{"width=3"});
    EXPECT_EQ(p.integration().hardwareAverageCount(), 4);
    EXPECT_EQ(p.integration().softwareAverageCount(), 7);
    EXPECT_EQ(store()->getAvgCountHard(key), 4);
    EXPECT_EQ(store()->getAvgCount(key), 7);
    EXPECT_EQ(store()->getBoxcar(key), 3);
    p.integration().averageModeChange(0);  // does nothing
}

TEST_F(DevicePanelSettingsTest, StoredSettingsOfAListGoToEachDeviceAndLeaveTheFirstCurrent)
{
    makePanel();
    ZelSimDeviceScript a;
    a.channels = {{"SIM2048", "SIB~AAA0001"}};
    a.pixelCount = 32;
    // The second device copies the first script and changes the serial only, so the two differ in
    // their keys and in the stored values set below, and in nothing else.
    ZelSimDeviceScript b = a;
    b.channels = {{"SIM2048", "SIB~BBB0002"}};
    const QString keyA = openUsb(0, a);
    const QString keyB = openUsb(1, b);
    // The two devices get different values for each setting. If one device's settings were sent to
    // the other, or the widgets saved one device's values under the other's key, the figures below
    // would show it.
    store()->setUsIntegration(2000, keyA);
    store()->setAvgCountHard(3, keyA);
    store()->setBoxcar(1, keyA);
    store()->setUsIntegration(5000, keyB);
    store()->setAvgCountHard(6, keyB);
    store()->setBoxcar(2, keyB);
    CollectThreadProbe::deviceCount(*thread).store(2);
    sdk->clearCallLog();
    panel->applyStoredDeviceSettings({keyA, keyB});
    // One entry per device and method means that each device received its own value and not, even
    // for a moment, that of the other while the panel moved through the list.
    EXPECT_EQ(calls("setAverage", 1), QStringList{"count=6"});
    EXPECT_EQ(calls("setAverage", 0), QStringList{"count=3"});
    EXPECT_EQ(calls("setBoxcar", 1), QStringList{"width=2"});
    EXPECT_EQ(calls("setBoxcar", 0), QStringList{"width=1"});
    EXPECT_EQ(sdk->deviceIntegrationTime(1), 5000u);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 2000u);
    // Although both devices are addressed, the first key of the list has to end up current in the
    // store, in the thread and in the widgets. Otherwise the operator's next change would go to
    // the last device handled.
    EXPECT_EQ(store()->getCurrentDevice(), keyA);
    EXPECT_EQ(childNamed<NoWheelSpinBox>(*panel, "hardAverageSpin")->value(), 3);
    EXPECT_EQ(panel->integrationTimeInForceUs(), 2000u);
    EXPECT_EQ(thread->getDeviceKey(), keyA);
    // Neither device's values were written over by the other's.
    EXPECT_EQ(store()->getAvgCountHard(keyB), 6);
    EXPECT_EQ(store()->getBoxcar(keyB), 2);
    EXPECT_EQ(store()->getAvgCountHard(keyA), 3);
}

TEST_F(DevicePanelSettingsTest, SegmentedIntegrationBoxesAndSlice)
{
    const QString key = readyPanel();
    DevicePanel &p = *panel;
    childNamed<QCheckBox>(p, "autoIntegrationCheck")->setChecked(true);
    childNamed<QCheckBox>(p, "hardSubsectionCheck")->setChecked(true);
    // click() is used rather than setChecked() because it also emits clicked, as an operator's
    // mouse does, while setChecked() emits only the change of state. The two boxes ticked above
    // must give way to this one.
    childNamed<QCheckBox>(p, "subsectionIntegralCheck")->click();
    EXPECT_FALSE(childNamed<QCheckBox>(p, "autoIntegrationCheck")->isChecked());
    EXPECT_FALSE(childNamed<QCheckBox>(p, "hardSubsectionCheck")->isChecked());
    EXPECT_EQ(DevicePanelProbe::segmentedIntegrationState(p), int(SegmentalSoft));
    EXPECT_EQ(store()->getSubsectionIntegralState(key), int(SegmentalSoft));
    EXPECT_TRUE(childNamed<NoWheelSpinBox>(p, "exposureSpin")->isEnabled());

    // Cleared after the mode change, so the single integration-time call expected below belongs to
    // the new slice alone.
    sdk->clearCallLog();
    childNamed<NoWheelSpinBox>(p, "exposureSpin")->setValue(2);
    int16_t mode = 0;
    int sliceUs = 0;
    // The return value 0 means the query succeeded. The mode and the slice come back through the
    // two pointers, so they may be compared only after this check.
    ASSERT_EQ(manager->getLongIntegration(key, &mode, &sliceUs), 0);
    EXPECT_EQ(mode, int16_t(SegmentalSoft));
    EXPECT_EQ(sliceUs, 2000) << "the slice reaches the device in microseconds";
    EXPECT_EQ(calls("setIntegrationTimeMicrosec", 0), QStringList{"us=2000"});
    // The same slice has two units: the spin box and the store hold milliseconds (2), while the
    // manager and the SDK work in microseconds (2 * 1000 = 2000). Mixing them up is wrong by a
    // factor of 1000.
    EXPECT_EQ(store()->getMaximumTimeSlice(key), 2u);
    EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "exposureSpin")->toolTip(), QString("2ms"));

    // The second click clears the box again, which must also lock the slice field, since a slice
    // has no effect to show while the segments are off.
    childNamed<QCheckBox>(p, "subsectionIntegralCheck")->click();
    EXPECT_EQ(DevicePanelProbe::segmentedIntegrationState(p), int(SegmentalDisabled));
    EXPECT_FALSE(childNamed<NoWheelSpinBox>(p, "exposureSpin")->isEnabled());
}

// A selected spectrometer gets its stored time through the device session: a time it refuses is
// told, and the time in force stays in the panel, the widgets and the device.
TEST_F(DevicePanelSettingsTest, AStoredTimeTheSelectedDeviceRefusesIsReported)
{
    const QString key = readyPanel();
    DevicePanel &p = *panel;
    // Row 0 is microseconds, so the 1000 entered next is 1000 us. The check on the device then
    // confirms the time in force that the refusal must leave alone.
    childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->setCurrentIndex(0);
    childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(1000);
    ASSERT_EQ(sdk->deviceIntegrationTime(0), 1000u);
    // The store is changed behind the panel's back, so the panel still shows 1000 us while the
    // stored time is 50000 us. Loading the settings is what brings the stored time to the device.
    store()->setUsIntegration(50000, key);
    prompter.prompts.clear();

    // The failure is armed directly before the load because it is used up by the next call of that
    // method on device 0. The code 6 is arbitrary but has to reappear in the warning text.
    sdk->failNext(0, "setIntegrationTimeMicrosec", 6);
    p.loadDeviceSettings();
    EXPECT_EQ(prompter.titles(), QStringList{"警告"});
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().contains("错误码6"));
    EXPECT_EQ(p.integrationTimeInForceUs(), 1000u);
    EXPECT_EQ(p.getIntegrationTimeUs(), 1000u);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 1000u);
}

TEST_F(DevicePanelSettingsTest, AutomaticIntegrationAndItsTarget)
{
    readyPanel();
    DevicePanel &p = *panel;
    // Segmented integration is switched on first, so that the check below proves that automatic
    // integration turns it off.
    childNamed<QCheckBox>(p, "subsectionIntegralCheck")->setChecked(true);
    // The target is entered while automatic integration is still off. Ticking the box must then
    // carry the value already in the field to the store and the thread.
    childNamed<NoWheelSpinBox>(p, "expectedIntensitySpin")->setValue(40000);
    childNamed<QCheckBox>(p, "autoIntegrationCheck")->setChecked(true);
    EXPECT_FALSE(childNamed<QCheckBox>(p, "subsectionIntegralCheck")->isChecked());
    EXPECT_TRUE(childNamed<NoWheelSpinBox>(p, "expectedIntensitySpin")->isEnabled());
    // The store call answers two questions at once: it returns whether automatic integration is
    // on, and writes the target through the pointer. The pointer may be left out when only the
    // switch matters.
    unsigned target = 0;
    EXPECT_TRUE(store()->getAutoIntegralTime(&target));
    EXPECT_EQ(target, 40000u);
    EXPECT_TRUE(CollectThreadProbe::autoIntegrationEnabled(*thread).load());
    EXPECT_EQ(CollectThreadProbe::autoIntegrationTarget(*thread).load(), 40000u);
    // With the mode already on, a new target has to reach the store and the running thread at
    // once, without ticking the box again.
    childNamed<NoWheelSpinBox>(p, "expectedIntensitySpin")->setValue(20000);
    EXPECT_TRUE(store()->getAutoIntegralTime(&target));
    EXPECT_EQ(target, 20000u);
    EXPECT_EQ(CollectThreadProbe::autoIntegrationTarget(*thread).load(), 20000u);
    childNamed<QCheckBox>(p, "autoIntegrationCheck")->setChecked(false);
    EXPECT_FALSE(store()->getAutoIntegralTime());
    EXPECT_FALSE(CollectThreadProbe::autoIntegrationEnabled(*thread).load());
    EXPECT_FALSE(childNamed<NoWheelSpinBox>(p, "expectedIntensitySpin")->isEnabled());
}

TEST_F(DevicePanelSettingsTest, TheContinuousIntervalOfAComDeviceGoesToTheCurrentDevice)
{
    makePanel();
    ZelSimDeviceScript s;
    // The channel name puts "com" into the device key, which the assertion below confirms before
    // the test relies on it.
    s.channels = {{"SIMcom", "SIB~XYZ0009"}};
    s.pixelCount = 16;
    const QString key = openUsb(0, s);
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->addItem(key);
    ASSERT_TRUE(key.contains("com"));
    // Set after the device was listed, so the store's current device and the device shown in the
    // combo box now differ. The test shows that the interval is saved under the former, here
    // OTHER-0001.
    store()->setCurrentDevice("OTHER-0001");
    childNamed<NoWheelSpinBox>(*panel, "continueIntervalSpin")->setValue(250);
    EXPECT_EQ(store()->getContinueCollectDistanceMS("OTHER-0001"), 250);
    EXPECT_NE(store()->getContinueCollectDistanceMS(key), 250);
    EXPECT_EQ(CollectThreadProbe::frameIntervalMs(*thread).load(), 250u);
    EXPECT_EQ(childNamed<NoWheelSpinBox>(*panel, "continueIntervalSpin")->toolTip(), QString("250ms"));
}

TEST_F(DevicePanelSettingsTest, DarkBaselineNeedsAMatchingCalibration)
{
    makePanel();
    DevicePanel &p = *panel;
    // Unticking first makes sure that click() switches the box on, even after a pass that left it
    // ticked. The preparation uses setChecked(), which does not emit clicked.
    auto tick = [&p] {
        childNamed<QCheckBox>(p, "autoDarkCheck")->setChecked(false);
        childNamed<QCheckBox>(p, "autoDarkCheck")->click();
    };
    tick();
    EXPECT_EQ(prompter.texts(), QStringList{"没有设备"});
    EXPECT_FALSE(childNamed<QCheckBox>(p, "autoDarkCheck")->isChecked());
    // A serial port of either naming style and the simulated spectrometer have no dark-baseline
    // support. They must be refused before a calibration file is looked for, hence one message for
    // the three of them.
    for (const char *name : {"COM3", "/dev/ttyUSB0", "Simulated Spectrometer"}) {
        prompter.prompts.clear();
        childNamed<NoWheelComboBox>(p, "deviceCombo")->clear();
        childNamed<NoWheelComboBox>(p, "deviceCombo")->addItem(name);
        tick();
        EXPECT_EQ(prompter.titles(), QStringList{"错误"}) << name;
        EXPECT_EQ(prompter.texts(), QStringList{"设备不支持暗光谱基线性校准"}) << name;
        EXPECT_FALSE(childNamed<QCheckBox>(p, "autoDarkCheck")->isChecked()) << name;
    }
    childNamed<NoWheelComboBox>(p, "deviceCombo")->clear();
    const QString key = listDevice(0, "SIB~DRK0001", 8);
    const QString folder = store()->getDeviceDir(key);
    // With a slope of 0 the dark model does not depend on the integration time, so the expected
    // values follow from the offsets alone.
    const QVector<double> slope(8, 0.0), r2(8, 1.0);
    // The offsets run from 10 to 17 so that each pixel has its own value. A model shifted by one
    // pixel or applied in the wrong order would not pass.
    QVector<double> offset(8, 0.0);
    for (int i = 0; i < 8; ++i)
        offset[i] = 10.0 + i;

    // A null problem marks the case that must succeed. The file step is a function, so that it
    // runs just before its own case and not when the table is built.
    struct Case { const char *what; std::function<void()> file; const char *problem; };
    // The good file comes last because the steps after the loop start from a box that is ticked
    // and a model that is loaded.
    const Case cases[] = {
        {"no file", [&] { QFile::remove(folder + "/newdark.txt"); }, "请先进行暗光谱校正。"},
        {"another pixel count",
         [&] { ASSERT_TRUE(writeDarkCalibrationTo(folder, QVector<double>(6, 0.0), QVector<double>(6, 1.0),
                                                  QVector<double>(6, 1.0))); },
         "校正文件与当前光谱仪不匹配, 请重新进行暗光谱校正。"},
        {"a file cut short",
         [&] {
             // The first line promises 8 pixels, which matches the device, but only three rows
             // follow. That sets this case apart from the one above, where the file is complete
             // but made for 6 pixels.
             QFile file(folder + "/newdark.txt");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("8\n0 10 1\n0 11 1\n0 12 1");
         },
         "校正文件读取失败, 请重新进行暗光谱校正。"},
        {"a good file", [&] { ASSERT_TRUE(writeDarkCalibrationTo(folder, slope, offset, r2)); }, nullptr},
    };
    for (const Case &c : cases) {
        prompter.prompts.clear();
        manager->clearNoiseFigure(key);
        // The stored switch is set to the opposite of the expected outcome. The panel therefore
        // has to write it: a refusal must turn a stored true into false, and success a stored
        // false into true.
        store()->setSwitchAutobasing(!c.problem, key);
        // An ASSERT that fails inside the function leaves only the function. The failure is
        // recorded, but the case goes on with whatever file is there.
        c.file();
        tick();
        if (c.problem) {
            EXPECT_EQ(prompter.titles(), QStringList{"问题"}) << c.what;
            EXPECT_EQ(prompter.texts(), QStringList{c.problem}) << c.what;
            EXPECT_FALSE(childNamed<QCheckBox>(p, "autoDarkCheck")->isChecked()) << c.what;
            EXPECT_FALSE(store()->getSwitchAutobasing(key)) << c.what;
            EXPECT_EQ(subtractedDark(key), QVector<double>(8, 0.0)) << c.what << ": no dark model";
            // Picks the last status sent, because the log still holds the calls of earlier cases.
            // With no call at all the index is -1, for which value() returns a null string, so the
            // comparison fails cleanly.
            EXPECT_EQ(calls("setAutoBasingStatus", 0).value(-1 + calls("setAutoBasingStatus", 0).size()),
                      QString("status=0"))
                << c.what;
        } else {
            EXPECT_TRUE(prompter.prompts.isEmpty());
            EXPECT_TRUE(childNamed<QCheckBox>(p, "autoDarkCheck")->isChecked());
            EXPECT_TRUE(store()->getSwitchAutobasing(key));
            const QVector<double> dark = subtractedDark(key);
            ASSERT_EQ(dark.size(), 8);
            // The model was subtracted from zeros: pixel 0 gives 0 - 10 = -10 and pixel 7 gives 0
            // - 17 = -17.
            for (int i = 0; i < 8; ++i)
                EXPECT_DOUBLE_EQ(dark[i], -offset[i]) << i;
        }
    }
    // Off: the model goes and the device's status with it.
    childNamed<QCheckBox>(p, "autoDarkCheck")->click();
    EXPECT_FALSE(store()->getSwitchAutobasing(key));
    EXPECT_EQ(subtractedDark(key), QVector<double>(8, 0.0));
}

TEST_F(DevicePanelSettingsTest, LinearityTableFromTheFileOrTheDevice)
{
    makePanel();
    DevicePanel &p = *panel;
    // The box is first put in the opposite state, so that click() ends in the wanted one and emits
    // clicked on the way. The same helper can therefore switch the correction on and off.
    auto tick = [&p](bool on) {
        childNamed<QCheckBox>(p, "linearityCheck")->setChecked(!on);
        childNamed<QCheckBox>(p, "linearityCheck")->click();
    };
    tick(true);
    EXPECT_EQ(prompter.texts(), QStringList{"没有设备"});
    childNamed<NoWheelComboBox>(p, "deviceCombo")->addItem("Simulated Spectrometer");
    prompter.prompts.clear();
    tick(true);
    EXPECT_EQ(prompter.texts(), QStringList{"设备不支持线性校准"});
    EXPECT_FALSE(childNamed<QCheckBox>(p, "linearityCheck")->isChecked());
    childNamed<NoWheelComboBox>(p, "deviceCombo")->clear();

    const QString key = listDevice(0, "SIB~LIN0001", 4);
    const QString path = store()->getDeviceDir(key) + "/IntensityCalibration.txt";
    {
        // The file object lives in its own block because its destructor closes the file. The text
        // is then on disk before the panel reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // There is one line of three coefficients for each pixel, and six lines for a device of
        // four pixels. The last two lines are surplus and must not lengthen the table.
        file.write("1,2,3\n4,5,6\n7,8,9\n10,11,12\n13,14,15\n16,17,18\n");
    }
    prompter.prompts.clear();
    tick(true);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    const QVector<QVector<double>> table = thread->getLinearityCoefficients();
    ASSERT_EQ(table.size(), 4) << "lines beyond the pixels are not stored";
    EXPECT_EQ(table[0], (QVector<double>{1, 2, 3}));
    EXPECT_EQ(table[3], (QVector<double>{10, 11, 12}));
    EXPECT_TRUE(CollectThreadProbe::linearityCorrectionEnabled(*thread).load());
    EXPECT_TRUE(store()->getIntensityCalibration(key));

    // Switching off has to undo three things together: the table in the thread, the thread's
    // enable flag and the stored switch.
    tick(false);
    EXPECT_TRUE(thread->getLinearityCoefficients().isEmpty());
    EXPECT_FALSE(CollectThreadProbe::linearityCorrectionEnabled(*thread).load());
    EXPECT_FALSE(store()->getIntensityCalibration(key));

    // No file, no coefficients in the device.
    QFile::remove(path);
    prompter.prompts.clear();
    tick(true);
    EXPECT_EQ(prompter.titles(), QStringList{"错误"});
    EXPECT_EQ(prompter.texts(), QStringList{"未找到线性校准数据"});
    EXPECT_FALSE(childNamed<QCheckBox>(p, "linearityCheck")->isChecked());
    EXPECT_FALSE(store()->getIntensityCalibration(key));
    // After a failed load the table has four rows without coefficients, whereas after switching
    // off it has no rows. Testing the table for emptiness is therefore not enough to tell whether
    // coefficients are present.
    EXPECT_EQ(thread->getLinearityCoefficients(), QVector<QVector<double>>(4)) << "sized, every entry empty";
}

TEST_F(DevicePanelSettingsTest, LinearityFromTheDevicesOwnCoefficients)
{
    makePanel();
    ZelSimDeviceScript s;
    s.channels = {{"SIM2048", "SIB~NLC0001"}};
    s.pixelCount = 4;
    // The slots are filled in the script before the device is opened from it. No calibration file
    // is written in this test, so the correction can only come from the device; the previous
    // test's device had nothing in these slots and was refused.
    for (int slot = 6; slot <= 13; ++slot)
        s.eeprom.insert(slot, slot == 12 ? QByteArray("1") : QByteArray("0"));
    const QString key = openUsb(0, s);
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->addItem(key);
    prompter.prompts.clear();
    childNamed<QCheckBox>(*panel, "linearityCheck")->setChecked(false);
    childNamed<QCheckBox>(*panel, "linearityCheck")->click();
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_TRUE(childNamed<QCheckBox>(*panel, "linearityCheck")->isChecked());
    EXPECT_TRUE(store()->getIntensityCalibration(key));
    // Besides the tick and the stored switch, the manager's record of the device must say that the
    // correction is on.
    EXPECT_EQ(manager->getDeviceInfo(key).nonlinearEnabled, 1);
}

TEST_F(DevicePanelSettingsTest, FrameCounterIsClearedOnTheDevice)
{
    readyPanel();
    // The labels are given figures by hand, so that the dashes expected below are a visible result
    // of the click and not text left from the start.
    childNamed<QLabel>(*panel, "frameNumberLabel")->setText("17");
    childNamed<QLabel>(*panel, "frameIntervalLabel")->setText("250");
    childNamed<QPushButton>(*panel, "clearFrameCountButton")->click();
    EXPECT_EQ(calls("cleanFrameNumber", 0).size(), 1);
    EXPECT_EQ(childNamed<QLabel>(*panel, "frameNumberLabel")->text(), QString("-"));
    EXPECT_EQ(childNamed<QLabel>(*panel, "frameIntervalLabel")->text(), QString("-"));
}

TEST_F(DevicePanelSettingsTest, SyncModeReachesManagerAndThread)
{
    makePanel();
    // No device is open here: the mode has to reach the panel and the thread without one.
    panel->setSyncMode(SyncAllSlaves);
    EXPECT_EQ(DevicePanelProbe::spectrometerSyncMode(*panel), int(SyncAllSlaves));
    EXPECT_EQ(CollectThreadProbe::syncMode(*thread).load(), int(SyncAllSlaves));
}

TEST_F(DevicePanelSettingsTest, SerialSpectrometerOpensClosesAndReopensByItsWholePortName)
{
    SerialDeviceSimulator device;
    ASSERT_TRUE(device.start(QJsonObject{{"serial", "K0001"}}));
    makePanel();
    DevicePanel &p = *panel;
    const QString port = device.portName();
    // A name longer than four characters is needed to prove anything: a panel that kept only as
    // much as "COM3" would cut this one short, and the check for the whole name below would catch
    // it.
    ASSERT_GT(port.size(), 4);
    childNamed<NoWheelComboBox>(p, "deviceCombo")->addItem(port);
    // The second round proves that closing leaves everything ready to open again, including the
    // combo box entry, from which the port name is read once more.
    for (int round = 0; round < 2; ++round) {
        // The same call opens when the spectrometer is closed and closes when it is open. On
        // opening, the result names the port and the serial number that the device reported.
        EXPECT_EQ(p.serialConnectFunc(), QString("串口光谱仪已打开：%1:K0001").arg(port)) << round;
        ASSERT_TRUE(DevicePanelProbe::isSerialSpectrometerOpen(p)) << round;
        EXPECT_EQ(serialActionText, QString("关闭串口光谱仪"));
        EXPECT_EQ(CollectThreadProbe::sourceKind(*thread).load(), int(CollectThread::SourceSerial));
        EXPECT_TRUE(DeviceSessionProbe::threadHost(p.session())->values.serialConnected.load());
        // While open, the entry carries the serial number behind the port, so closing has to take
        // off exactly that part to get back a usable port name.
        EXPECT_EQ(childNamed<NoWheelComboBox>(p, "deviceCombo")->currentText(), port + ":K0001");
        if (round == 0) {
            // The spectrometer's own laser now goes through the serial module.
            store()->setLaser(LaserInterfaceOnBoard);
            // The power is entered before the laser is switched on, and the off step follows
            // directly, so exactly two switch requests are expected.
            childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(60);
            childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
            childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
            // The requests travel over the pseudo-terminal and arrive later than the clicks. The
            // test waits for two of them and then checks the exact count, since waiting alone
            // would also accept more.
            ASSERT_TRUE(TestSupport::waitFor(
                [&device] { return device.requests(SerialSpectrometer::CmdLaserSwitch).size() >= 2; }));
            const QStringList switches = device.requests(SerialSpectrometer::CmdLaserSwitch);
            ASSERT_EQ(switches.size(), 2);
            // The requests are compared as hex text: the byte before the last is 01 for on and 00
            // for off.
            EXPECT_TRUE(switches[0].endsWith("01be")) << switches[0].toStdString();
            EXPECT_TRUE(switches[1].endsWith("00be")) << switches[1].toStdString();
        }
        EXPECT_EQ(p.serialConnectFunc(), QString("串口光谱仪已关闭"));
        EXPECT_FALSE(DevicePanelProbe::isSerialSpectrometerOpen(p));
        EXPECT_FALSE(SerialSpectrometer::getInstance()->isOpen());
        EXPECT_EQ(childNamed<NoWheelComboBox>(p, "deviceCombo")->currentText(), port) << "the whole port name comes back";
        EXPECT_EQ(serialActionText, QString("打开串口光谱仪"));
    }

    childNamed<NoWheelComboBox>(p, "deviceCombo")->clear();
    // This looks like a serial port but cannot be opened, so the same text must be both returned
    // and shown in a prompt. An entry that is no serial port is treated differently below: it
    // gives a result and no prompt.
    childNamed<NoWheelComboBox>(p, "deviceCombo")->addItem("/dev/ttyUSB97");
    prompter.prompts.clear();
    EXPECT_EQ(p.serialConnectFunc(), QString("串口光谱仪打开失败，请检查串口"));
    EXPECT_EQ(prompter.titles(), QStringList{"错误"});
    EXPECT_EQ(prompter.texts(), QStringList{"串口光谱仪打开失败，请检查串口"});
    EXPECT_FALSE(DevicePanelProbe::isSerialSpectrometerOpen(p));

    childNamed<NoWheelComboBox>(p, "deviceCombo")->clear();
    childNamed<NoWheelComboBox>(p, "deviceCombo")->addItem("SIM2048-PNL0001");
    prompter.prompts.clear();
    EXPECT_EQ(p.serialConnectFunc(), QString("没有找到串口光谱仪"));
    EXPECT_TRUE(prompter.prompts.isEmpty()) << "no serial entry: no prompt, the outcome only";
    // The port is added as the second entry and the selection stays on the first. The call
    // therefore finds a serial port but must not open it by itself; it asks the operator to select
    // it.
    childNamed<NoWheelComboBox>(p, "deviceCombo")->addItem(port);
    EXPECT_EQ(p.serialConnectFunc(), QString("找到1个串口，请在设备列表中选择串口光谱仪"));
    EXPECT_FALSE(DevicePanelProbe::isSerialSpectrometerOpen(p));
}

TEST_F(DevicePanelSettingsTest, RememberedDeviceOfAModeComesBackWithinTheList)
{
    makePanel();
    ZelSimDeviceScript a;
    a.channels = {{"SIM2048", "SIB~AAA0001"}};
    a.pixelCount = 16;
    ZelSimDeviceScript b = a;
    b.channels = {{"SIM2048", "SIB~BBB0002"}};
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->addItem(openUsb(0, a));
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->addItem(openUsb(1, b));
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->setCurrentIndex(0);
    // Remembered rows count from 0, and -1 means that none is remembered. In Raman mode the first
    // argument is used, here row 1.
    panel->raman().setModeSpectrometerRows(1, -1);
    panel->workbenchState().setRunningMode(RUNNING_MODE_RAMAN);
    panel->changeRunningMode(RUNNING_MODE_RAMAN);
    EXPECT_EQ(childNamed<NoWheelComboBox>(*panel, "deviceCombo")->currentIndex(), 1);
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->setCurrentIndex(0);
    // Two devices are listed, so the valid rows are 0 and 1, and 2 lies just outside. Such a row
    // can be left over from a longer list and must not disturb the current selection.
    panel->raman().setModeSpectrometerRows(2, -1);
    panel->changeRunningMode(RUNNING_MODE_RAMAN);
    EXPECT_EQ(childNamed<NoWheelComboBox>(*panel, "deviceCombo")->currentIndex(), 0) << "outside the list: stays";
    // The second argument now holds the valid row 1. The transmission mode leaves the selection at
    // row 0, and only the reflection mode moves to row 1, so each mode has to be matched with the
    // right argument.
    panel->raman().setModeSpectrometerRows(2, 1);
    panel->workbenchState().setRunningMode(RUNNING_MODE_TRANSMISSION);
    panel->changeRunningMode(RUNNING_MODE_TRANSMISSION);
    EXPECT_EQ(childNamed<NoWheelComboBox>(*panel, "deviceCombo")->currentIndex(), 0);
    panel->workbenchState().setRunningMode(RUNNING_MODE_REFLECTION);
    panel->changeRunningMode(RUNNING_MODE_REFLECTION);
    EXPECT_EQ(childNamed<NoWheelComboBox>(*panel, "deviceCombo")->currentIndex(), 1);
}

// ---- trigger modes -----------------------------------------------------------------------------

TEST_F(DevicePanelSettingsTest, EveryRowWithAndWithoutTheXenonBoxReachesEveryOpenDevice)
{
    makePanel();
    DevicePanel &p = *panel;
    ZelSimDeviceScript a;
    a.channels = {{"SIM2048", "SIB~AAA0001"}};
    a.pixelCount = 16;
    ZelSimDeviceScript b = a;
    b.channels = {{"SIM2048", "SIB~BBB0002"}};
    childNamed<NoWheelComboBox>(p, "deviceCombo")->addItem(openUsb(0, a));
    openUsb(1, b);
    struct Case { int row; bool xenon; int mode; };
    // In rows 0, 2 and 3 a ticked xenon box raises the mode by one: 0 to 1, 2 to 3 and 6 to 7.
    // Selecting row 1 gives 4 either way, and the box is disabled there.
    const Case cases[] = {{1, false, 4}, {1, true, 4}, {2, false, 2}, {2, true, 3},
                          {3, false, 6}, {3, true, 7}, {0, true, 1},  {0, false, 0}};
    for (const Case &c : cases) {
        {
            // Signals are blocked so that preparing the box sends no trigger mode of its own. Only
            // the choice of the row may cause the calls that are checked.
            const QSignalBlocker blocker(childNamed<QCheckBox>(p, "xenonFlashCountBox"));
            childNamed<QCheckBox>(p, "xenonFlashCountBox")->setChecked(c.xenon);
        }
        // The blocked signal could not update the copy of the box state kept for the thread, so it
        // is set by hand to match the box.
        DeviceSessionProbe::threadHost(p.session())->values.xenonBoxChecked.store(c.xenon);
        {
            // The combo box is moved silently to a different row, so that choosing the row under
            // test is a real change and emits its signal.
            const QSignalBlocker blocker(childNamed<NoWheelComboBox>(p, "collectModeCombo"));
            childNamed<NoWheelComboBox>(p, "collectModeCombo")->setCurrentIndex(c.row == 0 ? 1 : 0);
        }
        // Each case starts from free running, as the devices were left.
        p.workbenchState().setTriggerMode(TriggerNormal);
        // The external-trigger rows ask for confirmation before they take effect. The answer is
        // supplied afresh in each pass.
        prompter.buttonAnswers = {QMessageBox::Yes};
        sdk->clearCallLog();
        childNamed<NoWheelComboBox>(p, "collectModeCombo")->setCurrentIndex(c.row);
        EXPECT_EQ(p.workbenchState().triggerMode(), c.mode) << c.row << c.xenon;
        EXPECT_EQ(calls("setTriggerMode", 0).value(0), QString("mode=%1").arg(c.mode)) << c.row << c.xenon;
        // The second device was opened but never added to the combo box. It must get the mode all
        // the same, because trigger modes go to the open devices and not just to the selected one.
        EXPECT_EQ(calls("setTriggerMode", 1).value(0), QString("mode=%1").arg(c.mode)) << c.row << c.xenon;
        // Rows 2 and 3 are the external-trigger modes. They alone show the delay field, enable the
        // plot interval and offer the reset action.
        const bool ext = c.row == 2 || c.row == 3;
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "triggerDelaySpin")->isHidden(), !ext) << c.row;
        EXPECT_EQ(childNamed<NoWheelComboBox>(p, "drawIntervalCombo")->isEnabled(), ext) << c.row;
        EXPECT_EQ(visibleActions.value("复位"), ext) << c.row;
        EXPECT_EQ(childNamed<QCheckBox>(p, "xenonFlashCountBox")->isEnabled(), c.row != 1) << c.row;
        if (ext) {
            EXPECT_EQ(calls("setCCDDelay", 0).size(), 1) << c.row;
        }
    }
}

TEST_F(DevicePanelSettingsTest, HighSpeedExternalTriggeringOnlyOnANetworkDevice)
{
    const QString usbKey = readyPanel();
    DevicePanel &p = *panel;
    childNamed<NoWheelComboBox>(p, "collectModeCombo")->setCurrentIndex(4);
    EXPECT_EQ(prompter.titles(), QStringList{"确定"});
    EXPECT_EQ(prompter.texts(), QStringList{"仅网络设备支持高速外触发模式"});
    EXPECT_EQ(childNamed<NoWheelComboBox>(p, "collectModeCombo")->currentIndex(), 0);
    // A refused mode does not just restore the combo box: the return to row 0 also sends mode 0,
    // so the device and the panel agree again.
    EXPECT_EQ(calls("setTriggerMode", 0), QStringList{"mode=0"});

    ZelSimDeviceScript net;
    net.channels = {{"LX8840", "NET~NET0001"}};
    net.pixelCount = 16;
    // The simulated device has to be attached at this address before the manager adds and opens
    // it, because opening is what reaches for it.
    sdk->attachNetworkDevice("127.0.0.1", 8888, net);
    const int index = manager->addTCPIPv4Device("LX8840", "127.0.0.1", 8888);
    QStringList keys;
    ASSERT_EQ(manager->openSpectrometer(index, keys), 0);
    ASSERT_EQ(manager->getDeviceInfo(keys.value(0)).kind, int(SpectrometerKindNetwork));
    childNamed<NoWheelComboBox>(p, "deviceCombo")->addItem(keys.value(0));
    // Support for row 4 depends on the selected device, so the network device must be current
    // before the mode is tried again.
    childNamed<NoWheelComboBox>(p, "deviceCombo")->setCurrentIndex(1);

    // The refusal runs first, while no external trigger is in force. Each pass then starts from
    // row 0, set silently below, so that choosing row 4 is a real change both times.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        {
            const QSignalBlocker blocker(childNamed<NoWheelComboBox>(p, "collectModeCombo"));
            childNamed<NoWheelComboBox>(p, "collectModeCombo")->setCurrentIndex(0);
        }
        prompter.prompts.clear();
        prompter.buttonAnswers = {answer};
        actions.clear();
        sdk->clearCallLog();
        childNamed<NoWheelComboBox>(p, "collectModeCombo")->setCurrentIndex(4);
        EXPECT_EQ(prompter.texts(), QStringList{"【外部触发模式】会造成光谱仪停滞，且持续等待外部触发，确认继续？"});
        // Keeps only the mode and delay calls of the network device, each joined with its
        // arguments. The USB device is open as well, and its calls would otherwise mix in.
        QStringList order;
        for (const SdkCall &call : sdk->callLog())
            if (call.index == index && (call.method == "setTriggerMode" || call.method == "setCCDDelay"))
                order << call.method + " " + call.args;
        if (answer == QMessageBox::No) {
            EXPECT_EQ(childNamed<NoWheelComboBox>(p, "collectModeCombo")->currentIndex(), 0);
            // Answering no must send the return to mode 0 and nothing else, in particular no
            // delay.
            EXPECT_EQ(order, QStringList{"setTriggerMode mode=0"});
        } else {
            EXPECT_EQ(childNamed<NoWheelComboBox>(p, "collectModeCombo")->currentIndex(), 4);
            // The delay went to the thread first; it applies it with the external mode.
            EXPECT_EQ(CollectThreadProbe::ccdDelay(*thread).load(), 1);
            EXPECT_TRUE(order.contains("setTriggerMode mode=8")) << order.join(", ").toStdString();
            EXPECT_TRUE(order.contains("setCCDDelay delay=1")) << order.join(", ").toStdString();
            // The default of true makes a missing entry fail: the panel has to switch the action
            // off explicitly.
            EXPECT_FALSE(actions.value("单次", true)) << "no single acquisition in this mode";
            EXPECT_TRUE(childNamed<NoWheelSpinBox>(p, "triggerDelaySpin")->isHidden()) << "the delay row stays hidden";
        }
    }
    Q_UNUSED(usbKey);
}

TEST_F(DevicePanelSettingsTest, PlotIntervalDelayAndXenonTiming)
{
    readyPanel();
    DevicePanel &p = *panel;
    childNamed<NoWheelComboBox>(p, "drawIntervalCombo")->setCurrentIndex(childNamed<NoWheelComboBox>(p, "drawIntervalCombo")->count() - 1);
    EXPECT_EQ(CollectThreadProbe::displayEveryNFrames(*thread).load(), 65535) << "\"不绘图\": every bit set";
    childNamed<NoWheelComboBox>(p, "drawIntervalCombo")->setCurrentIndex(2);
    EXPECT_EQ(CollectThreadProbe::displayEveryNFrames(*thread).load(), 400);

    p.setIntegrationTimeUS(100000);
    childNamed<NoWheelSpinBox>(p, "xenonCountSpin")->setValue(4);
    sdk->clearCallLog();
    childNamed<QCheckBox>(p, "xenonFlashCountBox")->setChecked(true);
    // The expected figures belong to the time and count set above. Four flashes in 100000 us leave
    // 25000 us each; the delay of 12500 is half of that, and the width of 1250 is a tenth of the
    // delay.
    EXPECT_EQ(CollectThreadProbe::triggerDelay(*thread)[0].load(), 12500);
    EXPECT_EQ(CollectThreadProbe::triggerDelay(*thread)[1].load(), 1250);
    EXPECT_EQ(CollectThreadProbe::triggerDelay(*thread)[2].load(), 4);
    // The three thread values go to the SDK in the same order. The number of flashes travels in
    // the argument called edge.
    EXPECT_EQ(calls("setTriggerDelay", 0).value(0), QString("delay=12500 width=1250 edge=4"));
    EXPECT_EQ(store()->getXNeonCount(QString()), 4);
    EXPECT_EQ(calls("setTriggerMode", 0).value(0), QString("mode=1"));
    EXPECT_TRUE(childNamed<NoWheelSpinBox>(p, "xenonDelaySpin1")->isEnabled());

    // Empty timing fields send nothing.
    for (NoWheelSpinBox *spin : {childNamed<NoWheelSpinBox>(p, "xenonDelaySpin1"), childNamed<NoWheelSpinBox>(p, "xenonDelaySpin2")}) {
        prompter.prompts.clear();
        sdk->clearCallLog();
        // The text field inside the spin box is cleared directly, because a spin box cannot be
        // given an empty value. Its number stays as it was, so the emptiness can only be seen in
        // the text.
        auto *edit = spin->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        const QString before = edit->text();
        edit->clear();
        p.triggerModes().delayTimeChange();
        EXPECT_EQ(prompter.titles(), QStringList{"问题"});
        EXPECT_EQ(prompter.texts(),
                  QStringList{spin == childNamed<NoWheelSpinBox>(p, "xenonDelaySpin1") ? "延迟时间不正确" : "保持时间不正确"});
        EXPECT_TRUE(calls("setTriggerDelay", 0).isEmpty());
        // The text is put back so that the second pass has one empty field only. With both empty,
        // the message could not show which field was found wrong.
        edit->setText(before);
    }

    // The external-trigger delay.
    CollectThreadProbe::triggerDelay(*thread)[0].store(0);
    // This field feeds the thread's ccdDelay, which is kept apart from the three xenon timing
    // values checked above.
    childNamed<NoWheelSpinBox>(p, "triggerDelaySpin")->setValue(1000);
    EXPECT_EQ(CollectThreadProbe::ccdDelay(*thread).load(), 1000);
}

TEST_F(DevicePanelSettingsTest, XenonInHighSpeedModeAndBackToNormal)
{
    readyPanel();
    DevicePanel &p = *panel;
    childNamed<NoWheelComboBox>(p, "collectModeCombo")->setCurrentIndex(1);
    sdk->clearCallLog();
    // The box is disabled for the operator in this row, but setChecked() works on a disabled box.
    // Ticked after the row was chosen, it raises mode 4 to 5.
    childNamed<QCheckBox>(p, "xenonFlashCountBox")->setChecked(true);
    EXPECT_EQ(calls("setTriggerMode", 0).value(0), QString("mode=5"));
    childNamed<QCheckBox>(p, "xenonFlashCountBox")->setChecked(false);
    // The log was not cleared in between, so entry 0 is the call from ticking the box and entry 1
    // the one from unticking it.
    EXPECT_EQ(calls("setTriggerMode", 0).value(1), QString("mode=4"));
    EXPECT_FALSE(childNamed<NoWheelSpinBox>(p, "xenonCountSpin")->isEnabled());

    childNamed<QCheckBox>(p, "xenonFlashCountBox")->setChecked(true);
    // The delay field is enabled by hand and the xenon box is ticked above, so that the return to
    // normal has something to undo.
    childNamed<NoWheelSpinBox>(p, "triggerDelaySpin")->setEnabled(true);
    sdk->clearCallLog();
    // With false the call must send nothing to the device. Only true sends mode 0 and resets the
    // box, its copy for the thread and the delay field.
    p.triggerModes().TriggerModeNormal(false);
    EXPECT_TRUE(calls("setTriggerMode", 0).isEmpty());
    p.triggerModes().TriggerModeNormal(true);
    EXPECT_EQ(calls("setTriggerMode", 0), QStringList{"mode=0"});
    EXPECT_FALSE(childNamed<QCheckBox>(p, "xenonFlashCountBox")->isChecked());
    EXPECT_FALSE(DeviceSessionProbe::threadHost(p.session())->values.xenonBoxChecked.load());
    EXPECT_FALSE(childNamed<NoWheelSpinBox>(p, "triggerDelaySpin")->isEnabled());
}

TEST_F(DevicePanelSettingsTest, TheUnconnectedSegmentSlotsTellAConnectedPeer)
{
    const QString key = readyPanel();
    DevicePanel &p = *panel;
    QList<QPair<bool, uint>> sent;
    // The hook records what would be sent to the peer and returns true, so the panel takes the
    // message as sent.
    hooks.remoteSendSubsectionIntegral = [&sent](bool open, uint slice) {
        sent << qMakePair(open, slice);
        return true;
    };
    {
        // The value is set with signals blocked, so it stays a figure in the field and is not
        // applied. The slot called below reads it from there.
        const QSignalBlocker blocker(childNamed<NoWheelSpinBox>(p, "exposureSpin"));
        childNamed<NoWheelSpinBox>(p, "exposureSpin")->setValue(300);
    }
    p.integration().onSubsectionIntegralCheckBoxStateChanged(Qt::Checked);
    EXPECT_TRUE(sent.isEmpty()) << "no peer: nothing sent";
    EXPECT_TRUE(childNamed<NoWheelSpinBox>(p, "exposureSpin")->isEnabled());
    EXPECT_EQ(store()->getSubsectionIntegralState(key), 1);

    clientConnected = true;
    p.integration().onSubsectionIntegralCheckBoxStateChanged(Qt::Unchecked);
    EXPECT_FALSE(childNamed<NoWheelSpinBox>(p, "exposureSpin")->isEnabled());
    EXPECT_EQ(store()->getSubsectionIntegralState(key), 0);
    // Ticking the box sends nothing to the peer by itself, or the list below would have a third
    // entry. It only sets the state that the slice slot reports as open.
    childNamed<QCheckBox>(p, "subsectionIntegralCheck")->setChecked(true);
    p.integration().onSubsectionIntegralMaxSliceValueChanged(5);
    // The first message takes its slice of 300 from the spin box, since that slot receives only
    // the box state. The second carries the 5 passed to the slot.
    EXPECT_EQ(sent, (QList<QPair<bool, uint>>{{false, 300u}, {true, 5u}}));
    EXPECT_EQ(store()->getMaximumTimeSlice(key), 5u);
}

TEST_F(DevicePanelSettingsTest, ATimeTheDeviceRefusesIsReportedAndNeitherStoredNorShown)
{
    const QString key = readyPanel();
    DevicePanel &p = *panel;
    childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->setCurrentIndex(0);
    childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(1000);
    ASSERT_EQ(sdk->deviceIntegrationTime(0), 1000u);
    ASSERT_EQ(store()->getUsIntegration(key), 1000u);
    prompter.prompts.clear();

    struct Case
    {
        const char *way;
        // A change at the widget and a call from the program enter the panel by different ways,
        // and both have to end in the same rollback.
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"the spin box", [&p] { childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(2500); }},
        {"a program call", [&p] { p.setIntegrationTimeUS(40000); }},
    };
    for (const Case &c : cases) {
        // Armed in each pass, because one refusal uses it up.
        sdk->failNext(0, "setIntegrationTimeMicrosec", 5);
        c.ask();
        EXPECT_EQ(prompter.titles(), QStringList{"警告"}) << c.way;
        ASSERT_EQ(prompter.texts().size(), 1) << c.way;
        EXPECT_TRUE(prompter.texts().first().contains("错误码5")) << c.way;
        EXPECT_EQ(sdk->deviceIntegrationTime(0), 1000u) << c.way;
        EXPECT_EQ(store()->getUsIntegration(key), 1000u) << c.way;
        // This value is computed from the figure and unit on display, while the next check reads
        // the time the panel holds as in force. Both must return to 1000 us, or the panel would
        // show a time the device does not have.
        EXPECT_EQ(p.getIntegrationTimeUs(), 1000u) << c.way << ": the widgets show the time in force";
        EXPECT_EQ(p.integrationTimeInForceUs(), 1000u) << c.way;
        // Cleared at the end of the pass, so that the exact count of one prompt also holds for the
        // next.
        prompter.prompts.clear();
    }

    // The same time asked again once the device answers reaches it: the refusal left no trace.
    p.setIntegrationTimeUS(40000);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // This is the value that was just refused. If the panel had remembered it as current, it would
    // see no change here and would not send it.
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 40000u);
    EXPECT_EQ(store()->getUsIntegration(key), 40000u);
    EXPECT_EQ(p.getIntegrationTimeUs(), 40000u);
}

// A segmented mode or slice the spectrometer refuses is told as such (not as a refused time), and
// neither the boxes, the slice spin box, the store nor the device keep it; the mode in force shows.
TEST_F(DevicePanelSettingsTest, ASegmentedModeOrSliceTheDeviceRefusesIsReportedAndNotKept)
{
    const QString key = readyPanel();
    DevicePanel &p = *panel;
    // The slice goes with every time: 4 ms is in force with the segments off.
    store()->setCurrentDevice(key);
    store()->setMaximumTimeSlice(4, key);
    {
        // The field is set silently to the slice just stored, so display and store agree without a
        // call to the device. The integration time entered next is what carries the slice along.
        const QSignalBlocker blocker(childNamed<NoWheelSpinBox>(p, "exposureSpin"));
        childNamed<NoWheelSpinBox>(p, "exposureSpin")->setValue(4);
    }
    childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->setCurrentIndex(0);
    childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(1000);
    prompter.prompts.clear();
    // Reads mode and slice back from the manager as one text, so both can be compared at once. The
    // starting values of -1 make a failed query visible instead of letting it pass as mode 0.
    const auto inForce = [this, &key] {
        int16_t mode = -1;
        int sliceUs = -1;
        manager->getLongIntegration(key, &mode, &sliceUs);
        return QString("%1/%2").arg(mode).arg(sliceUs);
    };
    const QString before = inForce();
    ASSERT_EQ(before, QString("%1/4000").arg(SegmentalDisabled));

    struct Case
    {
        const char *way;
        const char *sdkMethod; // the call the spectrometer fails (none: the manager refuses)
        // The first and third codes are injected into the SDK call. The -5 comes from the manager,
        // which refuses the hardware mode without any failure being armed.
        int code;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"the plain box", "setIntegrationTimeMicrosec", 6, [&p] { childNamed<QCheckBox>(p, "subsectionIntegralCheck")->click(); }},
        {"the hardware box on a device without it", nullptr, -5, [&p] { childNamed<QCheckBox>(p, "hardSubsectionCheck")->click(); }},
        {"a stored mode of the selected device", "setIntegrationTimeMicrosec", 8,
         [this, &p, &key] {
             // The wanted mode is already in the store when the load begins. A refusal must
             // therefore write the disabled state back, or the same refused mode would be tried at
             // the next load.
             store()->setSubsectionIntegralState(SegmentalSoft, key);
             p.loadDeviceSettings();
         }},
    };
    for (const Case &c : cases) {
        // Nothing is armed for the case the manager refuses. A failure armed there would stay
        // unused and hit a later call instead.
        if (c.sdkMethod)
            sdk->failNext(0, c.sdkMethod, c.code);
        c.ask();
        ASSERT_EQ(prompter.texts().size(), 1) << c.way;
        EXPECT_EQ(prompter.titles(), QStringList{"警告"}) << c.way;
        EXPECT_TRUE(prompter.texts().first().contains("累计积分")) << c.way;
        EXPECT_TRUE(prompter.texts().first().contains(QString("错误码%1").arg(c.code))) << c.way;
        EXPECT_FALSE(prompter.texts().first().contains("积分时间")) << c.way << ": the time was taken";
        EXPECT_FALSE(childNamed<QCheckBox>(p, "subsectionIntegralCheck")->isChecked()) << c.way;
        EXPECT_FALSE(childNamed<QCheckBox>(p, "hardSubsectionCheck")->isChecked()) << c.way;
        EXPECT_EQ(DevicePanelProbe::segmentedIntegrationState(p), int(SegmentalDisabled)) << c.way;
        EXPECT_FALSE(childNamed<NoWheelSpinBox>(p, "exposureSpin")->isEnabled()) << c.way;
        EXPECT_EQ(store()->getSubsectionIntegralState(key), int(SegmentalDisabled)) << c.way;
        EXPECT_EQ(inForce(), before) << c.way;
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "exposureSpin")->value(), 4) << c.way;
        EXPECT_EQ(store()->getMaximumTimeSlice(key), 4u) << c.way;
        EXPECT_EQ(sdk->deviceIntegrationTime(0), 1000u) << c.way;
        EXPECT_EQ(store()->getUsIntegration(key), 1000u) << c.way;
        EXPECT_EQ(p.integrationTimeInForceUs(), 1000u) << c.way;
        prompter.prompts.clear();
    }

    // Taken once the spectrometer answers: the mode is shown, stored and in force.
    childNamed<QCheckBox>(p, "subsectionIntegralCheck")->click();
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_TRUE(childNamed<QCheckBox>(p, "subsectionIntegralCheck")->isChecked());
    EXPECT_EQ(store()->getSubsectionIntegralState(key), int(SegmentalSoft));
    EXPECT_EQ(inForce(), QString("%1/4000").arg(SegmentalSoft));

    // A refused slice: the spin box goes back to the slice in force, which stays stored and set.
    sdk->failNext(0, "setIntegrationTimeMicrosec", 7);
    // With the segments on, the new slice goes to the device at once and is refused. The field
    // must fall back from 9 to 4, matching the stored 4 ms and the 4000 us in force.
    childNamed<NoWheelSpinBox>(p, "exposureSpin")->setValue(9);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().contains("累计积分"));
    EXPECT_TRUE(prompter.texts().first().contains("错误码7"));
    EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "exposureSpin")->value(), 4);
    EXPECT_EQ(store()->getMaximumTimeSlice(key), 4u);
    EXPECT_EQ(inForce(), QString("%1/4000").arg(SegmentalSoft));
    EXPECT_TRUE(childNamed<QCheckBox>(p, "subsectionIntegralCheck")->isChecked()) << "the mode in force stays";
    prompter.prompts.clear();

    // An accepted slice is kept.
    childNamed<NoWheelSpinBox>(p, "exposureSpin")->setValue(9);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(store()->getMaximumTimeSlice(key), 9u);
    // The accepted slice is 9 ms, so 9 * 1000 = 9000 us is in force. This is the same value that
    // was refused above, so the refusal must not have been remembered as applied.
    EXPECT_EQ(inForce(), QString("%1/9000").arg(SegmentalSoft));
    EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "exposureSpin")->toolTip(), QString("9ms"));
}

// The choices of the panel its settings keep, each set as the operator sets it, then the program
// started again on the same settings files and the spectrometer selected: each comes back as set,
// in the control and, for the shutter, in the thread's darks.
TEST_F(DevicePanelSettingsTest, TheChoicesKeptAcrossRunsComeBackAfterARestart)
{
    struct Kept
    {
        const char *name;
        // Both functions take the panel as an argument instead of capturing it, because the panel
        // is destroyed and built again between setting and checking.
        std::function<void(DevicePanel &)> set;
        std::function<bool(DevicePanel &)> holds;
    };
    const Kept kept[] = {
        {"the dark's shutter (PWM1)",
         [](DevicePanel &p) { childNamed<NoWheelComboBox>(p, "shutterCombo")->setCurrentIndex(3); },
         [](DevicePanel &p) { return childNamed<NoWheelComboBox>(p, "shutterCombo")->currentIndex() == 3; }},
        {"the boxcar", [](DevicePanel &p) { childNamed<NoWheelSpinBox>(p, "boxcarSpin")->setValue(5); },
         [](DevicePanel &p) { return childNamed<NoWheelSpinBox>(p, "boxcarSpin")->value() == 5; }},
        {"the device's averages", [](DevicePanel &p) { childNamed<NoWheelSpinBox>(p, "hardAverageSpin")->setValue(4); },
         [](DevicePanel &p) { return childNamed<NoWheelSpinBox>(p, "hardAverageSpin")->value() == 4; }},
        {"the program's averages", [](DevicePanel &p) { childNamed<NoWheelSpinBox>(p, "softAverageSpin")->setValue(3); },
         [](DevicePanel &p) { return childNamed<NoWheelSpinBox>(p, "softAverageSpin")->value() == 3; }},
        {"the integration time", [](DevicePanel &p) { childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(750); },
         [](DevicePanel &p) { return childNamed<NoWheelSpinBox>(p, "integrationSpin")->value() == 750; }},
        {"the continuous acquisition's interval",
         [](DevicePanel &p) { childNamed<NoWheelSpinBox>(p, "continueIntervalSpin")->setValue(250); },
         [](DevicePanel &p) { return childNamed<NoWheelSpinBox>(p, "continueIntervalSpin")->value() == 250; }},
        {"the laser power", [](DevicePanel &p) { childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(120); },
         [](DevicePanel &p) { return childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->value() == 120; }},
        {"the xenon lamp's flashes",
         [](DevicePanel &p) {
             // The box is ticked first, since the number of flashes is disabled while it is off.
             childNamed<QCheckBox>(p, "xenonFlashCountBox")->click();
             childNamed<NoWheelSpinBox>(p, "xenonCountSpin")->setValue(7);
         },
         [](DevicePanel &p) { return childNamed<NoWheelSpinBox>(p, "xenonCountSpin")->value() == 7; }},
    };
    // Each choice gets its own restart, so a failure names the one setting that was lost. The
    // settings files carry over from pass to pass.
    for (const Kept &k : kept) {
        SCOPED_TRACE(k.name);
        const QString key = readyPanel();
        childNamed<NoWheelComboBox>(*panel, "deviceCombo")->setCurrentText(key);
        // The stored settings are loaded before the choice is made. Loaded afterwards, they could
        // replace it.
        panel->loadDeviceSettings();
        k.set(*panel);
        ASSERT_TRUE(k.holds(*panel));
        // The panel is taken down before the settings are restarted, so what comes back can only
        // have been read from the files and not from a live panel.
        dropPanel();
        sandbox->restart();
        const QString again = readyPanel();
        // Settings are filed under the device key, so the restarted run must produce the same key.
        // Otherwise the checks would look at another device's settings.
        ASSERT_EQ(again, key);
        childNamed<NoWheelComboBox>(*panel, "deviceCombo")->setCurrentText(again);
        panel->loadDeviceSettings();
        // An EXPECT lets the loop finish, so the panel is dropped below and the other choices are
        // still tested.
        EXPECT_TRUE(k.holds(*panel));
        dropPanel();
    }
    // The shutter reaches the thread as loaded, not only the box.
    const QString key = readyPanel();
    panel->loadDeviceSettings();
    // The 3 was set by the first entry of the table and has survived the later restarts in the
    // files. This check depends on that entry having run.
    EXPECT_EQ(CollectThreadProbe::shutterInterface(*thread).load(), 3) << key.toStdString();
}
