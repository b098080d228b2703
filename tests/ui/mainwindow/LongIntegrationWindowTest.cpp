// Long integrations in the window on the simulated scene as shipped (resources/sim/default.json,
// whose reads last their integration time): "停止" ends a 50 s single, an averaged single and a
// continuous run long before their reads would, the window comes back and the counter counts the
// time left.
#include "ChildWidget.h"
#include "DeviceSessionProbe.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include "records/DataSource.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/devicepanel/IntegrationTime.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "app/WorkbenchState.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpression>

#include "MainWindowProbe.h"

namespace {

// Far below the reads' own length (20 s and more), far above what a stop needs.
constexpr int StopCeilingMs = 15000;

class LongIntegrationWindowTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        QString error;
        ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
            << error.toStdString();
        store->setLaser(LaserInterfaceManual);
        store->setRunningMode(RUNNING_MODE_SPECTROMETER);
    }
    void TearDown() override
    {
        if (window && panelsOf(window).devicePanel) {
            panelsOf(window).devicePanel->stopCollect();
            panelsOf(window).devicePanel->session().waitForAcquisitionEnd(StopCeilingMs);
        }
        SimulatedSdkWindowTest::TearDown();
    }

    // The window once its start-up scan listed the scene's spectrometers.
    MainWindow *ready()
    {
        MainWindow *w = open();
        panel = panelsOf(w).devicePanel;
        EXPECT_TRUE(waitFor([&] { return deviceCombo()->count() > 1 && !panel->session().acquisitionRunning(); }));
        QCoreApplication::processEvents();
        return w;
    }
    NoWheelComboBox *deviceCombo() const { return childNamed<NoWheelComboBox>(*panel, "deviceCombo"); }
    NoWheelComboBox *unitCombo() const { return childNamed<NoWheelComboBox>(*panel, "integrationUnitCombo"); }
    NoWheelSpinBox *timeSpin() const { return childNamed<NoWheelSpinBox>(*panel, "integrationSpin"); }

    // As the operator types it: the unit row first, then the value.
    void typeTime(int value, int unit)
    {
        unitCombo()->setCurrentIndex(unit);
        timeSpin()->setValue(value);
    }
    int readsStarted() const { return sdk->callCount("getFormattedSpectrum", 0); }
    bool idleAgain(MainWindow *w, int ceilingMs)
    {
        return waitFor(
            [&] {
                return MainWindowProbe(w).workbenchState().collectState() == COLLECT_IDLE
                       && !panel->session().acquisitionRunning() && w->action("singleCollectAct")->isEnabled()
                       && w->action("continueCollectAct")->isEnabled();
            },
            ceilingMs);
    }
    // The seconds the status line says are left (-1 while it says none).
    int secondsLeftShown(MainWindow *w) const
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromUtf8("\\(剩余(\\d+)s\\)")).match(MainWindowProbe(w).statusLine().temperatureLabel()->text());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    int criticalPrompts() const
    {
        int n = 0;
        for (const ScriptedPrompter::Prompt &p : prompter.prompts)
            n += p.kind == "critical" ? 1 : 0;
        return n;
    }

    DevicePanel *panel = nullptr;
};

} // namespace

TEST_F(LongIntegrationWindowTest, StopEndsLongSinglesAveragedSinglesAndContinuousRuns)
{
    MainWindow *w = ready();
    const struct { const char *name; int seconds; int averaged; bool continuous; } cases[] = {
        {"single of 50 s", 50, 1, false},
        {"three averaged reads of 20 s", 20, 3, false},
        {"continuous run of 50 s frames", 50, 1, true},
    };
    for (const auto &c : cases) {
        typeTime(c.seconds, IntegrationTime::Seconds);
        childNamed<NoWheelSpinBox>(*panel, "softAverageSpin")->setValue(c.averaged);
        prompter.prompts.clear();
        const int before = readsStarted();
        if (c.continuous)
            w->continueCollect();
        else
            w->singleCollect();
        ASSERT_TRUE(panel->session().acquisitionRunning()) << c.name;
        // The button that stops it stays enabled.
        QAction *stop = w->action("continueCollectAct");
        EXPECT_TRUE(stop->isEnabled()) << c.name;
        EXPECT_EQ(stop->text(), QString("停止")) << c.name;
        ASSERT_TRUE(waitFor([&] { return readsStarted() > before && secondsLeftShown(w) >= 0; })) << c.name;
        // The counter shows the time still to run, not the time run.
        const int left = secondsLeftShown(w);
        EXPECT_GT(left, 0) << c.name;
        EXPECT_LE(left, c.seconds * c.averaged) << c.name;
        EXPECT_GE(left, c.seconds * c.averaged - 10) << c.name;

        w->continueCollect();
        ASSERT_TRUE(idleAgain(w, StopCeilingMs)) << c.name;
        EXPECT_EQ(w->action("continueCollectAct")->text(), QString("连续")) << c.name;
        // One read began and was ended; no read followed it, no failure was reported, and no
        // spectrum of a read that never finished was kept.
        EXPECT_EQ(readsStarted(), before + 1) << c.name;
        EXPECT_EQ(criticalPrompts(), 0) << c.name;
        EXPECT_TRUE(panelsOf(w).dataSource->lastArrays.rawSpectra.isEmpty()) << c.name;
        EXPECT_TRUE(timeSpin()->isEnabled()) << c.name;
    }

    // A short single afterwards runs as ever and keeps its spectrum.
    typeTime(20, IntegrationTime::Milliseconds);
    childNamed<NoWheelSpinBox>(*panel, "softAverageSpin")->setValue(1);
    prompter.prompts.clear();
    w->singleCollect();
    ASSERT_TRUE(idleAgain(w, TestSupport::waitCeilingMs));
    EXPECT_FALSE(panelsOf(w).dataSource->lastArrays.rawSpectra.isEmpty());
    EXPECT_TRUE(prompter.prompts.isEmpty());
}
