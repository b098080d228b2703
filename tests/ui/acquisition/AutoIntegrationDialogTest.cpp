// The automatic exposure dialog: its controls, its refusal to close while the
// search runs, the trial plot, and its destruction during a search.
#include "ui/acquisition/AutoIntegrationDialog.h"
#include "AutoIntegrationFixture.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ui/plots/QcpInclude.h"

// Follows one search through its whole life: start, a refused close, a stop request, the finish
// handler, and a close that is accepted. The search thread is parked inside its first trial, so
// the checks in the middle run against a state that cannot change under them.
TEST_F(AutoIntegrationTest, TheDialogSwitchesItsButtonRefusesToCloseWhileSearchingAndReloadsAtTheEnd)
{
    open(0, 2000.0);
    const int &reloads = gui.reloads;
    AutoIntegrationDialog dialog(gui);
    EXPECT_EQ(dialog.windowTitle(), "自动曝光");
    EXPECT_EQ(dialog.switchButton()->text(), "开始自动曝光");
    EXPECT_EQ(dialog.targetBox()->minimum(), 10000.0);
    EXPECT_EQ(dialog.targetBox()->maximum(), 60000.0);
    EXPECT_EQ(dialog.targetBox()->value(), 30000.0);
    EXPECT_EQ(dialog.plotWidget()->xAxis->label(), "Wavelength");
    EXPECT_EQ(dialog.plotWidget()->yAxis->label(), "Intensity");
    EXPECT_GE(dialog.minimumWidth(), 800);
    EXPECT_GE(dialog.minimumHeight(), 600);
    dialog.targetBox()->setValue(40000);

    // Hold the search at its first trial until the dialog has been checked.
    AutoIntegrationThread *t = dialog.searchThread();
    // A direct connection runs the lambda in the thread that emits, so the sleep loop holds the
    // search itself. Queued delivery would move the loop out of the search thread and leave the
    // search free to run on.
    QObject::connect(
        t, &AutoIntegrationThread::spectrmData, t,
        [t](QString, uint, QVector<double>, QVector<double>) {
            while (!t->stopRequested.load())
                QThread::msleep(1);
        },
        Qt::DirectConnection);
    dialog.switchButton()->click();
    EXPECT_TRUE(dialog.isSearching());
    EXPECT_EQ(dialog.switchButton()->text(), "停止自动曝光");
    // The box was set to 40000 before the click, so this shows that starting takes the target from
    // the box and not the default of 30000.
    EXPECT_EQ(t->targetIntensity.load(), 40000.0);

    // A QCloseEvent starts out accepted, so a false flag after delivery means the dialog ignored
    // it. sendEvent delivers synchronously, so the flag can be read at once.
    QCloseEvent close;
    QCoreApplication::sendEvent(&dialog, &close);
    EXPECT_FALSE(close.isAccepted());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].title, "警告");
    EXPECT_EQ(prompter.prompts[0].text, "请先停止自动曝光");

    // The stop request also ends the sleep loop above. The button stays disabled until the finish
    // handler runs, and that needs the event loop, so the texts checked next hold until qWaitFor.
    dialog.switchButton()->click();
    EXPECT_FALSE(dialog.isSearching());
    EXPECT_EQ(dialog.switchButton()->text(), "正在停止");
    EXPECT_FALSE(dialog.switchButton()->isEnabled());

    // The dialog's own finish handler runs in this thread.
    ASSERT_TRUE(QTest::qWaitFor([&reloads] { return reloads == 1; }, Ceiling));
    EXPECT_EQ(dialog.switchButton()->text(), "开始自动曝光");
    EXPECT_TRUE(dialog.switchButton()->isEnabled());
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(dialog.statusLabel()->text().isEmpty());
    // A stopped search still reloads once but leaves no entry in gui.times.
    EXPECT_TRUE(gui.times.isEmpty());

    QCloseEvent again;
    QCoreApplication::sendEvent(&dialog, &again);
    EXPECT_TRUE(again.isAccepted());
    EXPECT_EQ(prompter.prompts.size(), 1);
}

// Calls the slot directly, with no search thread, so each result can be checked as soon as the
// call returns.
TEST_F(AutoIntegrationTest, TheDialogShowsEveryTrialSpectrumAndItsTime)
{
    AutoIntegrationDialog dialog(gui);
    dialog.onSpectrmData("SIM#1", 1500, { 400.0, 401.0, 402.0 }, { 10.0, 30.0, 20.0 });
    EXPECT_EQ(dialog.statusLabel()->text(), "SIM#1:1500us");
    ASSERT_EQ(dialog.plotWidget()->graphCount(), 1);
    EXPECT_EQ(dialog.plotWidget()->graph(0)->data()->size(), 3);
    EXPECT_EQ(dialog.plotWidget()->graph(0)->pen().color(), QColor(Qt::blue));
    dialog.onSpectrmData("SIM#1", 2250, { 400.0, 401.0 }, { 1.0, 2.0 });
    // The second trial has two points against three before. One graph of size 2, not 5, proves
    // that a trial replaces the previous curve instead of adding to it.
    ASSERT_EQ(dialog.plotWidget()->graphCount(), 1);
    EXPECT_EQ(dialog.plotWidget()->graph(0)->data()->size(), 2);
    EXPECT_EQ(dialog.statusLabel()->text(), "SIM#1:2250us");
}

TEST_F(AutoIntegrationTest, DestroyingTheDialogDuringASearchStopsItWithoutDeadlock)
{
    open(0, 2000.0);
    auto dialog = std::make_unique<AutoIntegrationDialog>(gui);
    dialog->switchButton()->click();
    // The first trial reached the dialog.
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog->statusLabel()->text().isEmpty(); }, Ceiling));
    // The destructor runs here, right after a trial was delivered and with no stop requested
    // first. A deadlock would show as a test that never reaches SUCCEED.
    dialog.reset();
    SUCCEED();
}
