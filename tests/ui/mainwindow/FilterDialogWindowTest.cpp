// The window's filter dialog refuses to clear the filter while the acquisition thread runs.
#include "FilterDialogProbe.h"
#include "ChildWidget.h"
#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "ui/filters/FilterDialog.h"
#include "processing/KarlmanFilter.h"
#include "MainWindowFixture.h"
#include "ui/widgets/NoWheelComboBox.h"

#include <QGroupBox>
#include <QPushButton>
#include "MainWindowProbe.h"

TEST_F(MainWindowTest, FilterResetIsRefusedDuringAContinuousRun)
{
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && !panel->session().status().acquisitionRunning(); }));
    FilterDialog *dialog = panelsOf(w).filterDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parent(), nullptr);
    FilterDialogProbe::kalmanBox(*dialog)->setChecked(true);

    // A continuous run as the window's command starts it: the workbench collects, then the thread runs.
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    DeviceSessionProbe::thread(panel->session())->setTask(CollectThread::TaskContinuous);
    DeviceSessionProbe::thread(panel->session())->start();
    ASSERT_TRUE(panel->session().status().acquisitionRunning());
    FilterDialogProbe::resetButton(*dialog)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts.at(0).title, "问题");
    EXPECT_EQ(prompter.prompts.at(0).text, "正在采集光谱，请先停止采集后再进行操作");

    panel->stopCollect();
    ASSERT_TRUE(panel->waitForCollectStop(60000));
    // The run's end reaches the window, which is idle again.
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).workbenchState().isIdle(); }));
    QVector<double> frame = {1, 2, 3};
    panel->liveFilter().update(frame);
    FilterDialogProbe::resetButton(*dialog)->click();
    EXPECT_EQ(prompter.prompts.size(), 1);
    // Cleared: the next frame passes unchanged.
    QVector<double> next = {7, 8, 9};
    panel->liveFilter().update(next);
    EXPECT_EQ(next, (QVector<double>{7, 8, 9}));
}
