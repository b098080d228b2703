// The window's part of radiometric calibration: the one calibration panel on the operations page,
// its view of the device panel, and the radiometric data range command.
#include "MainWindowFixture.h"
#include "OperatePanelProbe.h"

#include "ui/devicepanel/DevicePanel.h"
#include "ui/calibration/NewRadioCalibration.h"
#include "ui/mainwindow/wiring/WindowRadiometryHost.h"
#include "ui/mainwindow/OperatePanel.h"
#include "app/WorkbenchState.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include "MainWindowProbe.h"

using RadiometryWindowTest = MainWindowTest;

// The panel is looked up through the probe and then counted over the whole window tree, so a
// second instance parented anywhere under the window fails the test, not just one on the
// operations page.
TEST_F(RadiometryWindowTest, KeepsOneCalibrationPanelInTheRadiometryGroupOfTheOperationsPage)
{
    MainWindow *w = open();
    ASSERT_TRUE(OperatePanelProbe::radioCalibration(*panelsOf(w).operatePanel));
    EXPECT_EQ(w->findChildren<NewRadioCalibration *>().size(), 1);
    EXPECT_TRUE(panelsOf(w).operatePanel->findChild<QGroupBox *>("radiationBox")->isAncestorOf(OperatePanelProbe::radioCalibration(*panelsOf(w).operatePanel)));
    auto *grid = qobject_cast<QGridLayout *>(panelsOf(w).operatePanel->findChild<QGroupBox *>("radiationBox")->layout());
    ASSERT_TRUE(grid);
    // getItemPosition leaves its outputs untouched for an index of -1, so a panel missing from
    // this grid would keep row -1 and fail below instead of passing as row 0.
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(OperatePanelProbe::radioCalibration(*panelsOf(w).operatePanel)), &row, &column, &rows, &columns);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 0);
}

TEST_F(RadiometryWindowTest, InstallsATwoLampCalibrationInTheDevicePanel)
{
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    // These three values are the opposite of what is expected after the install: a blackbody
    // calibration, captured devices and an area of 7. Each check below therefore fails if the
    // install leaves its field alone.
    panel->referenceSpectra().blackbodyCalibration = true;
    panel->modeGathering().gatheringDevicesCaptured = true;
    panel->referenceSpectra().radiaCalibrationArea = 7.0;
    panelsOf(w).radiometryHost->installTwoLampCalibration({400, 500}, {1.5, 2.5});
    EXPECT_EQ(panel->referenceSpectra().radiaCalibrationX, (QVector<double>{400, 500}));
    EXPECT_EQ(panel->referenceSpectra().radiaCalibrationY, (QVector<double>{1.5, 2.5}));
    EXPECT_EQ(panel->referenceSpectra().radiaCalibrationArea, 1.0);
    EXPECT_FALSE(panel->referenceSpectra().blackbodyCalibration);
    EXPECT_FALSE(panel->modeGathering().gatheringDevicesCaptured);
    EXPECT_EQ(panelsOf(w).radiometryHost->runningMode(), MainWindowProbe(w).workbenchState().runningMode());
}

TEST_F(RadiometryWindowTest, TheRangeCommandStoresWhatTheDialogShowsOnlyOnOk)
{
    // The start of 20000 lies above the dialog box's limit of 10000. That makes the two outcomes
    // distinguishable: a cancelled dialog leaves 20000 in the store, an accepted one writes back
    // the clamped 10000.
    store->setXRadiationDataRange(20000, 456);
    MainWindow *w = open();
    // The answer has to be queued before the command, because the dialog is run inside that call.
    prompter.dialogAnswers << QDialog::Rejected;
    w->onRadiationDataRangeActTriggered();
    double start = 0, end = 0;
    store->getXRadiationDataRange(&start, &end);
    EXPECT_EQ(start, 20000.0);

    prompter.dialogAnswers << QDialog::Accepted;
    w->onRadiationDataRangeActTriggered();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().writerSettings().radiationRangeStart, 10000.0); // the box's maximum
    EXPECT_EQ(MainWindowProbe(w).workbenchState().writerSettings().radiationRangeEnd, 456.0);
    // The range is read again through the object restart() returns, not through the store used
    // above, so a value held only in the workbench state would not satisfy these checks.
    settings->restart()->getXRadiationDataRange(&start, &end);
    EXPECT_EQ(start, 10000.0);
    EXPECT_EQ(end, 456.0);
}
