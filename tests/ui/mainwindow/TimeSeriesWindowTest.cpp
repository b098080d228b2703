// The time-series page in the real window: its place among the side pages, the plot page it
// draws on, the window's range commands on that page, and a continuous run of the simulated
// spectrometer whose frames and temperatures reach the curves.
#include "ChildWidget.h"
#include "TimeSeriesSettingPanelProbe.h"
#include "DeviceSessionProbe.h"
#include "MainWindowFixture.h"

#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/timeseries/SequencePlot.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "ui/timeseries/TimeSeriesSettingPanel.h"
#include "platform/zelsdk/ZelSDKWrapper.h"
#include "PlotOf.h"
#include "app/WorkbenchState.h"

#include "ui/plots/QcpInclude.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include "MainWindowProbe.h"

namespace {

// The samples of a curve.
QVector<double> valuesOf(const QCPGraph *graph)
{
    QVector<double> values;
    if (graph)
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
            values << it->value;
    return values;
}

class TimeSeriesWindowTest : public SimulatedSdkWindowTest
{
};

} // namespace

TEST_F(TimeSeriesWindowTest, ThePageSitsBesideTheRecordsAndDrawsOnTheTimeSeriesPlot)
{
    MainWindow *w = open();
    TimeSeriesSettingPanel *ts = panelsOf(w).timeSeriesSettingPanel;
    ASSERT_NE(ts, nullptr);
    EXPECT_EQ(panelsOf(w).leftTabWidget->widget(2), ts);
    EXPECT_EQ(panelsOf(w).leftTabWidget->tabText(2), QString::fromUtf8("时序"));
    EXPECT_EQ(ts->parent(), panelsOf(w).leftTabWidget->findChild<QWidget *>("qt_tabwidget_stackedwidget"));
    EXPECT_EQ(panelsOf(w).sequencePlot->property("poltPanelType").toInt(), 5);
    EXPECT_EQ(panelsOf(w).sequencePlot->windowTitle(), QString::fromUtf8("时序图"));

    // The switch shows and selects the plot page once a channel exists.
    TimeSeriesSettingPanelProbe::startSpin(*ts)->setValue(500);
    TimeSeriesSettingPanelProbe::addButton(*ts)->click();
    TimeSeriesSettingPanelProbe::recordSwitch(*ts)->click();
    EXPECT_EQ(panelsOf(w).plotTabWidget->currentWidget(), panelsOf(w).sequencePlot);

    // Fit display on this page fits the intensity axes and keeps the time window.
    QCustomPlot *p = plotOf(*panelsOf(w).sequencePlot);
    QCPGraph *g = p->addGraph();
    g->addData(1700000000.0, 10.0);
    g->addData(1700000050.0, 90.0);
    p->xAxis->setRange(1700000010.0, 1700000027.0);
    w->action("fitDisplayAct")->trigger();
    EXPECT_EQ(p->xAxis->range(), QCPRange(1700000010.0, 1700000027.0));
    EXPECT_EQ(p->yAxis->range(), QCPRange(10, 90));
    w->action("maxDisplayAct")->trigger();
    EXPECT_EQ(p->yAxis->range(), QCPRange(-10000, 70000));

    TimeSeriesSettingPanelProbe::recordSwitch(*ts)->click();
    EXPECT_EQ(panelsOf(w).plotTabWidget->indexOf(panelsOf(w).sequencePlot), -1);
}

TEST_F(TimeSeriesWindowTest, AContinuousRunCarriesTheAcquisitionThreadsTemperatures)
{
    ZelSimDeviceScript device;
    device.pixelCount = 64;
    device.wavelengthPolynomial = {400.0, 0.25};
    device.temperature = 27.5f;
    sdk->attachUsbDevice(0, device);
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && !panel->session().status().acquisitionRunning(); }));
    TimeSeriesSettingPanel *ts = panelsOf(w).timeSeriesSettingPanel;

    TimeSeriesSettingPanelProbe::rawRadio(*ts)->setChecked(true);
    TimeSeriesSettingPanelProbe::startSpin(*ts)->setValue(405.0);
    TimeSeriesSettingPanelProbe::addButton(*ts)->click();
    TimeSeriesSettingPanelProbe::recordSwitch(*ts)->click();
    ASSERT_TRUE(TimeSeriesSettingPanelProbe::recordSwitch(*ts)->isChecked());
    TimeSeriesSettingPanelProbe::checkButton(*ts)->click();
    ASSERT_TRUE(TimeSeriesSettingPanelProbe::temperatureSwitch(*ts)->isEnabled()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(TimeSeriesSettingPanelProbe::temperatureLabel(*ts)->text(), QString::fromUtf8("27.5℃"));
    TimeSeriesSettingPanelProbe::temperatureSwitch(*ts)->click();
    EXPECT_TRUE(MainWindowProbe(w).workbenchState().timeSeriesTemperatureEnabled());

    sdk->setTemperature(0, 28.75f);
    // A continuous collection of the window: the thread paces its frames.
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    DeviceSessionProbe::thread(panel->session())->setTask(CollectThread::TaskContinuous);
    DeviceSessionProbe::thread(panel->session())->start();
    ASSERT_TRUE(waitFor([&] { return valuesOf(ts->temperatureGraph).contains(28.75); }));
    sdk->setTemperature(0, 30.5f);
    ASSERT_TRUE(waitFor([&] { return valuesOf(ts->temperatureGraph).contains(30.5); }));
    panel->stopCollect();
    ASSERT_TRUE(panel->session().waitForAcquisitionEnd(20000));

    // Every point is a reading of the thread, never the value the sensor check saw.
    for (double t : valuesOf(ts->temperatureGraph))
        EXPECT_TRUE(t == 28.75 || t == 30.5) << t;
    const TimeSeriesChannel &channel = ts->sampler.channels.at(0);
    EXPECT_GE(channel.values.size(), 2);
    EXPECT_EQ(valuesOf(ts->channelGraphs.at(0)), channel.values);
    EXPECT_EQ(TimeSeriesSettingPanelProbe::temperatureLabel(*ts)->text(), QString::fromUtf8("30.5℃"));
    // Each sample's temperature is recorded under its time.
    for (qint64 ms : channel.timesMs)
        EXPECT_TRUE(ts->sampler.temperatures.contains(ms));
}
