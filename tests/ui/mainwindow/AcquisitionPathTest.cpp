// A spectrum of the simulated spectrometer travels from the device panel's acquisition thread to
// the window's raw plot.
#include "ChildWidget.h"
#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "MainWindowFixture.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/plots/VisualizePanel.h"
#include "PlotOf.h"
#include "app/WorkbenchState.h"

#include "ui/plots/QcpInclude.h"
#include "MainWindowProbe.h"

TEST_F(MainWindowTest, ASpectrumOfTheSimulatedSpectrometerReachesTheRawPlot)
{
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    ASSERT_NE(panel, nullptr);
    // The start-up scan lists the simulated spectrometer when no SDK device answers.
    ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && !panel->session().status().acquisitionRunning(); }));
    EXPECT_EQ(childNamed<NoWheelComboBox>(*panel, "deviceCombo")->itemText(0), QString("Simulated Spectrometer"));
    EXPECT_EQ(MainWindowProbe(w).workbenchState().deviceCount(), childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count());

    // A single acquisition of the window (Raman mode, raw display): the record is drawn.
    MainWindowProbe(w).workbenchState().setDisplayMode(DISPLAY_RAW);
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_SINGLE);
    DeviceSessionProbe::thread(panel->session())->setTask(CollectThread::TaskSingle);
    DeviceSessionProbe::thread(panel->session())->start();
    QCustomPlot *plot = plotOf(*panelsOf(w).rawPlotPanel);
    ASSERT_TRUE(waitFor([&] { return plot->graphCount() >= 1 && plot->graph(plot->graphCount() - 1)->data()->size() > 0; }));
    EXPECT_EQ(plot->graph(plot->graphCount() - 1)->name(), QString::fromUtf8("采集图谱"));
    ASSERT_TRUE(panel->session().waitForAcquisitionEnd(20000));
}
