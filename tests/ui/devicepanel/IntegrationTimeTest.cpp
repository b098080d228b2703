// The integration time as the device panel shows it: a time shown runs no slot, the unit steps up
// when asked, the minimum is kept, hours go to 23, and the progress ticks.
#include "ChildWidget.h"
#include "DevicePanelProbe.h"
#include "app/ConfigManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "measurement/IntegrationTime.h"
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

    panel.integration().setIntegrationUnitAutoAdjust(true);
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
    panel.integration().onIntegrationTimeEditingFinished();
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
