// The integration time of the device panel: units, the automatic step-up, the display of a
// given time, and the acquisition progress.
#include "ChildWidget.h"
#include "DevicePanelProbe.h"
#include "app/ConfigManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/devicepanel/IntegrationTime.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <QSignalSpy>

#include <memory>

using namespace IntegrationTime;

TEST(IntegrationTimeUnits, FactorsInSixtyFourBits)
{
    EXPECT_EQ(toMicroseconds(1, Hours), 3600000000ULL);
    EXPECT_EQ(toMicroseconds(23, Hours), 82800000000ULL);
    EXPECT_EQ(toMicroseconds(120, Seconds), 120000000ULL);
    EXPECT_EQ(toMicroseconds(5, Minutes), 300000000ULL);
    EXPECT_EQ(toMicroseconds(7, 9), 7u); // a row outside the list counts as 1
    EXPECT_EQ(toMicroseconds(-3, Milliseconds), 0u);
}

TEST(IntegrationTimeUnits, DisplayOfAGivenTime)
{
    const struct { quint64 us; qint64 value; int unit; } cases[] = {
        {1500, 1500, Microseconds},          {999, 999, Microseconds},
        {5000, 5, Milliseconds},             {90000000, 90, Seconds},
        {120000000, 2, Minutes},             {7200000000ULL, 2, Hours},
        {3601000000ULL, 3601, Seconds},      {1000000, 1, Seconds},
        {59000000, 59, Seconds},             {3540000000ULL, 59, Minutes}};
    for (const auto &c : cases) {
        const Shown shown = displayOf(c.us);
        EXPECT_EQ(shown.value, c.value) << c.us;
        EXPECT_EQ(shown.unit, c.unit) << c.us;
    }
}

TEST(IntegrationTimeUnits, DisplayInTheOperatorsUnitWhereItIsWhole)
{
    const struct { quint64 us; int unit; qint64 value; int shownUnit; } cases[] = {
        {2000000, Milliseconds, 2000, Milliseconds}, // not 2 s
        {50000000, Milliseconds, 50000, Milliseconds},
        {1500, Milliseconds, 1500, Microseconds},    // not whole in ms: the largest whole unit
        {90000000, Minutes, 90, Seconds},
        {7200000000ULL, Seconds, 7200, Seconds},
        {3000000000000ULL, Microseconds, 50000, Minutes}, // beyond an int in us
        {5000, -1, 5, Milliseconds},                   // no choice yet
        {5000, 7, 5, Milliseconds}};
    for (const auto &c : cases) {
        const Shown shown = displayIn(c.us, c.unit);
        EXPECT_EQ(shown.value, c.value) << c.us << " " << c.unit;
        EXPECT_EQ(shown.unit, c.shownUnit) << c.us << " " << c.unit;
    }
}

TEST(IntegrationTimeUnits, SecondsLeftOfTheReads)
{
    const struct { int elapsedMs; quint64 us; int reads; int left; } cases[] = {
        {200, 50000000, 1, 50}, {1000, 50000000, 1, 49}, {49001, 50000000, 1, 1},
        {50000, 50000000, 1, 0}, {90000, 50000000, 1, 0}, {200, 20000000, 3, 60},
        {0, 999, 1, 0},         {200, 2000000, 2, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(secondsLeft(c.elapsedMs, c.us, c.reads), c.left) << c.elapsedMs << " " << c.us << " " << c.reads;
}

TEST(IntegrationTimeUnits, OneStepUpAtATime)
{
    const struct { qint64 value; int unit; bool moves; qint64 newValue; int newUnit; } cases[] = {
        {5000, Microseconds, true, 5, Milliseconds}, // not 0.005 s
        {1500, Microseconds, false, 0, 0},
        {999, Milliseconds, false, 0, 0},
        {120, Seconds, true, 2, Minutes},
        {90, Seconds, false, 0, 0},
        {120, Minutes, true, 2, Hours},
        {48, Hours, false, 0, 0}, // "h" never moves
        {60, 7, false, 0, 0}};
    for (const auto &c : cases) {
        Shown out{-1, -1};
        EXPECT_EQ(stepUp(c.value, c.unit, out), c.moves) << c.value << " " << c.unit;
        if (c.moves) {
            EXPECT_EQ(out.value, c.newValue);
            EXPECT_EQ(out.unit, c.newUnit);
        }
    }
}

TEST(IntegrationTimeUnits, Progress)
{
    // 2 s: expected 2040 ms; the first tick (200 ms) gives 18.
    EXPECT_EQ(progressPercent(200, 2000000, false), 18);
    EXPECT_EQ(progressPercent(200, 2000000, true), 14);
    EXPECT_EQ(progressPercent(200000, 2000000, false), 99);
    EXPECT_EQ(progressPercent(0, 2000000, false), 10);
    // Below 1 ms expected: nothing.
    EXPECT_EQ(progressPercent(200, 999, false), -1);
    EXPECT_EQ(progressPercent(200, 1000, false), 99); // expected 1 ms
}

namespace {
class DevicePanelIntegrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("integration");
        sandbox->store()->setCurrentDevice("SIM-0001");
        Prompter::setInstance(&prompter);
    }
    void TearDown() override
    {
        Prompter::setInstance(nullptr);
        sandbox.reset();
    }
    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
};
}

TEST_F(DevicePanelIntegrationTest, ShowingATimeRunsNoSlotAndStoresIt)
{
    DevicePanel panel;
    const struct { quint64 us; int value; const char *unit; } cases[] = {
        {1500, 1500, "us"}, {90000000, 90, "s"}, {120000000, 2, "min."}, {3600000000ULL, 1, "h"}};
    for (const auto &c : cases) {
        QSignalSpy spin(childNamed<NoWheelSpinBox>(panel, "integrationSpin"), qOverload<int>(&QSpinBox::valueChanged));
        DevicePanelProbe::setIntegrationTimeInForce(panel, 42);
        panel.setIntegrationTimeUS(c.us);
        EXPECT_EQ(childNamed<NoWheelSpinBox>(panel, "integrationSpin")->value(), c.value) << c.us;
        EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "integrationUnitCombo")->currentText(), QString(c.unit)) << c.us;
        EXPECT_EQ(panel.getIntegrationTimeUs(), c.us);
        EXPECT_EQ(sandbox->store()->getUsIntegration(QString()), c.us);
        // No slot ran; the time in force is the one the session's device took (no spectrometer is
        // open: it is kept for the next), the panel holding no copy of its own.
        EXPECT_EQ(panel.integrationTimeInForceUs(), c.us);
        EXPECT_EQ(panel.session().integration().integrationTimeUs(), c.us);
        EXPECT_EQ(spin.count(), 0);
    }
    // Two hours do not fit the device's 32 bits of microseconds: refused, nothing changes.
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    panel.setIntegrationTimeUS(7200000000ULL);
    Prompter::setInstance(nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"最大积分时间为4294967295us"});
    EXPECT_EQ(panel.getIntegrationTimeUs(), 3600000000ULL);
    EXPECT_EQ(panel.integrationTimeInForceUs(), 3600000000ULL);
    EXPECT_EQ(sandbox->store()->getUsIntegration(QString()), 3600000000ULL);
}

TEST_F(DevicePanelIntegrationTest, EditingStepsTheUnitUpOnceWhenAsked)
{
    sandbox->store()->setIntegralTimeUnitSelfAdaption(false);
    DevicePanel panel;
    EXPECT_FALSE(DevicePanelProbe::integrationUnitAdjusts(panel));
    panel.setIntegrationTimeUS(1500);
    childNamed<NoWheelSpinBox>(panel, "integrationSpin")->setValue(5000);
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "integrationUnitCombo")->currentIndex(), 0); // not asked: stays in us
    EXPECT_EQ(panel.integrationTimeInForceUs(), 5000u);

    panel.setIntegrationUnitAutoAdjust(true);
    EXPECT_EQ(childNamed<NoWheelSpinBox>(panel, "integrationSpin")->value(), 5);
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "integrationUnitCombo")->currentText(), QString("ms"));
    childNamed<NoWheelSpinBox>(panel, "integrationSpin")->setValue(1500);
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "integrationUnitCombo")->currentText(), QString("ms"));
    EXPECT_EQ(panel.integrationTimeInForceUs(), 1500000u);
    EXPECT_EQ(sandbox->store()->getUsIntegration(QString()), 1500000u);
}

TEST_F(DevicePanelIntegrationTest, BelowTheMinimumTheMinimumIsShown)
{
    DevicePanel panel;
    DevicePanelProbe::setMinimumIntegrationUs(panel, 3000);
    panel.setIntegrationTimeUS(5000);
    DevicePanelProbe::setIntegrationTimeInForce(panel, 5000);
    {
        const QSignalBlocker blocker(childNamed<NoWheelComboBox>(panel, "integrationUnitCombo"));
        childNamed<NoWheelComboBox>(panel, "integrationUnitCombo")->setCurrentIndex(0);
    }
    childNamed<NoWheelSpinBox>(panel, "integrationSpin")->setValue(100); // 100 us: refused, the panel keeps its time
    EXPECT_EQ(panel.integrationTimeInForceUs(), 5000u);
    panel.onIntegrationTimeEditingFinished();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("警告"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("最小积分时间为3000us"));
    EXPECT_EQ(panel.getIntegrationTimeUs(), 3000u);
    // In the unit the operator typed in, not moved up to "3 ms" under the next value typed.
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "integrationUnitCombo")->currentText(), QString("us"));
    EXPECT_EQ(childNamed<NoWheelSpinBox>(panel, "integrationSpin")->value(), 3000);
    EXPECT_TRUE(childNamed<QLabel>(panel, "integrationUnitNote")->isHidden());
}

TEST_F(DevicePanelIntegrationTest, HoursAllowUpTo23)
{
    DevicePanel panel;
    panel.setIntegrationTimeUS(1000);  // 1 ms: one hour once the unit is "h"
    childNamed<NoWheelComboBox>(panel, "integrationUnitCombo")->setCurrentIndex(4);
    EXPECT_EQ(childNamed<NoWheelSpinBox>(panel, "integrationSpin")->maximum(), 23);
    EXPECT_EQ(panel.getIntegrationTimeUs(), 3600000000ULL);
    childNamed<NoWheelComboBox>(panel, "integrationUnitCombo")->setCurrentIndex(1);
    EXPECT_EQ(childNamed<NoWheelSpinBox>(panel, "integrationSpin")->maximum(), 100000);
}

TEST_F(DevicePanelIntegrationTest, ProgressTicksAndASerialPortThatIsClosed)
{
    DevicePanel panel;
    panel.skipStartupScan(); // no start-up scan: it would select a spectrometer and its time
    DevicePanelProbe::setIntegrationTimeInForce(panel, 2000000);
    QSignalSpy progress(&panel, &DevicePanel::collectProgress);
    ASSERT_TRUE(panel.prepareCollect());
    ASSERT_TRUE(progress.wait(10000));
    EXPECT_EQ(progress.at(0).at(0).toInt(), 18);
    // 2 s less the 0.2 s of the first tick: 1.8 s left, shown as 2.
    EXPECT_EQ(progress.at(0).at(1).toInt(), 2);

    // Automatic laser during a single acquisition: halved.
    panel.workbenchState().setCollectState(COLLECT_SINGLE);
    progress.clear();
    ASSERT_TRUE(panel.prepareCollect()); // the first timer dies at its next tick
    ASSERT_TRUE(progress.wait(10000));
    EXPECT_EQ(progress.at(0).at(0).toInt(), 14);
    panel.stopProgressTimer();
    EXPECT_EQ(panel.progressTimer(), 0);

    // A serial spectrometer whose port is closed refuses to start.
    childNamed<NoWheelComboBox>(panel, "deviceCombo")->addItem("/dev/ttyUSB0");
    EXPECT_FALSE(panel.prepareCollect());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("提示"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("串口没有打开"));
    EXPECT_EQ(panel.progressTimer(), 0);
}
