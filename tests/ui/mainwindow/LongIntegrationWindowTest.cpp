// Long integrations in the window on the simulated scene as shipped (resources/sim/default.json,
// whose reads last their integration time): "停止" ends a 50 s single, an averaged single and a
// continuous run long before their reads would, the window comes back and the counter counts the
// time left; the integration box keeps the operator's unit through a device switch, or says
// beside it that the unit changed; a time above 10 s is confirmed once before it starts.
#include "ChildWidget.h"
#include "DeviceSessionProbe.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include "records/DataSource.h"
#include "ui/devicepanel/DevicePanel.h"
#include "measurement/IntegrationTime.h"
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
        EXPECT_TRUE(waitFor([&] { return deviceCombo()->count() > 1 && !panel->session().status().acquisitionRunning(); }));
        QCoreApplication::processEvents();
        return w;
    }
    NoWheelComboBox *deviceCombo() const { return childNamed<NoWheelComboBox>(*panel, "deviceCombo"); }
    NoWheelComboBox *unitCombo() const { return childNamed<NoWheelComboBox>(*panel, "integrationUnitCombo"); }
    NoWheelSpinBox *timeSpin() const { return childNamed<NoWheelSpinBox>(*panel, "integrationSpin"); }
    QLabel *unitNote() const { return childNamed<QLabel>(*panel, "integrationUnitNote"); }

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
                       && !panel->session().status().acquisitionRunning() && w->action("singleCollectAct")->isEnabled()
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
        ASSERT_TRUE(panel->session().status().acquisitionRunning()) << c.name;
        // The one question of a long time, answered "Yes" (the first button).
        ASSERT_EQ(prompter.prompts.size(), 1) << c.name;
        EXPECT_EQ(prompter.prompts[0].kind, QString("question"));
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
        // The status line ends it with the stop, not with seconds that will never run.
        QCoreApplication::processEvents();
        EXPECT_EQ(secondsLeftShown(w), -1) << c.name;
        EXPECT_EQ(MainWindowProbe(w).statusLine().temperatureLabel()->text(), QString::fromUtf8("采集已停止")) << c.name;
        // One read began and was ended; no read followed it, no failure was reported, and no
        // spectrum of a read that never finished was kept.
        EXPECT_EQ(readsStarted(), before + 1) << c.name;
        EXPECT_EQ(criticalPrompts(), 0) << c.name;
        EXPECT_TRUE(panelsOf(w).dataSource->lastAcquisitionArrays().rawSpectra.isEmpty()) << c.name;
        EXPECT_TRUE(timeSpin()->isEnabled()) << c.name;
    }

    // A short single afterwards runs as ever and keeps its spectrum.
    typeTime(20, IntegrationTime::Milliseconds);
    childNamed<NoWheelSpinBox>(*panel, "softAverageSpin")->setValue(1);
    prompter.prompts.clear();
    w->singleCollect();
    ASSERT_TRUE(idleAgain(w, TestSupport::waitCeilingMs));
    EXPECT_FALSE(panelsOf(w).dataSource->lastAcquisitionArrays().rawSpectra.isEmpty());
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(LongIntegrationWindowTest, ALongTimeIsConfirmedOnceAndADeclinedOneDoesNotStart)
{
    MainWindow *w = ready();
    typeTime(12, IntegrationTime::Seconds);
    prompter.buttonAnswers = {QMessageBox::No};
    w->singleCollect();
    EXPECT_FALSE(panel->session().status().acquisitionRunning());
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_TRUE(prompter.prompts[0].text.contains("12 s")) << prompter.prompts[0].text.toStdString();
    EXPECT_TRUE(w->action("singleCollectAct")->isEnabled());

    // Confirmed, it starts; the same time starts again without a question.
    for (int run = 0; run < 2; ++run) {
        w->singleCollect();
        ASSERT_TRUE(panel->session().status().acquisitionRunning()) << run;
        EXPECT_EQ(prompter.prompts.size(), 2) << run;
        w->continueCollect();
        ASSERT_TRUE(idleAgain(w, StopCeilingMs)) << run;
    }
    // Exactly 10 s is not asked about.
    typeTime(10, IntegrationTime::Seconds);
    w->singleCollect();
    ASSERT_TRUE(panel->session().status().acquisitionRunning());
    EXPECT_EQ(prompter.prompts.size(), 2);
    w->continueCollect();
    ASSERT_TRUE(idleAgain(w, StopCeilingMs));
}

TEST_F(LongIntegrationWindowTest, TheOperatorsUnitSurvivesADeviceSwitch)
{
    // The second device remembers 2 s, then 1.5 ms: neither is shown in seconds to an operator
    // who works in milliseconds.
    const QString second = "SIM1024R-SIM0002";
    const struct { quint64 storedUs; int value; int unit; bool noted; } cases[] = {
        {2000000, 2000, IntegrationTime::Milliseconds, false},
        {1500, 1500, IntegrationTime::Microseconds, true},
    };
    MainWindow *w = ready();
    Q_UNUSED(w);
    const int secondRow = deviceCombo()->findText(second);
    ASSERT_GE(secondRow, 0);
    for (const auto &c : cases) {
        deviceCombo()->setCurrentIndex(secondRow == 0 ? 1 : 0);
        typeTime(100, IntegrationTime::Milliseconds);
        EXPECT_TRUE(unitNote()->isHidden());
        store->setUsIntegration(c.storedUs, second);
        deviceCombo()->setCurrentIndex(secondRow);
        EXPECT_EQ(panel->getIntegrationTimeUs(), c.storedUs);
        EXPECT_EQ(timeSpin()->value(), c.value);
        EXPECT_EQ(unitCombo()->currentIndex(), c.unit);
        EXPECT_EQ(!unitNote()->isHidden(), c.noted);
        if (c.noted) {
            EXPECT_EQ(unitNote()->text(), QString("单位已改为us"));
        }
    }
    // The operator's own choice of a unit puts the note away.
    unitCombo()->setCurrentIndex(IntegrationTime::Seconds);
    EXPECT_TRUE(unitNote()->isHidden());
}
