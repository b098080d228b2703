// The window's part of the finished-spectrum path: the controller's copy goes to the remote link
// in the server role, and the filter dialog's switches and the export rounding reach the panel.
#include "FilterDialogProbe.h"
#include "measurement/MeasurementStack.h"
#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "ui/filters/FilterDialog.h"
#include "ui/widgets/GradeProgressBar.h"
#include "MainWindowFixture.h"
#include "app/WorkbenchState.h"
#include "measurement/AcquisitionThreadHost.h"
#include "ui/identification/SearchResultWidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSignalSpy>
#include "MainWindowProbe.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "remote/RemoteManager.h"

#include "ui/plots/QcpInclude.h"

namespace {
using FinishedSpectrumWindowTest = MainWindowTest;

TEST_F(FinishedSpectrumWindowTest, TheControllerGetsTheSpectrumAndTheFiltersApply)
{
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    ASSERT_TRUE(waitFor([&] { return !panel->session().status().acquisitionRunning(); }));
    RemoteManager *remote = &MainWindowProbe(w).remoteManager();
    remote->simulateConnectedPeer(RemoteRoleServer, &remotePeer);
    WriterSettings writers = MainWindowProbe(w).workbenchState().writerSettings();
    writers.exportYRoundingEnabled = true;
    writers.exportYRoundingMode = 1; // down
    MainWindowProbe(w).workbenchState().setWriterSettings(writers);
    FilterDialogProbe::kalmanBox(*panelsOf(w).filterDialog)->setChecked(true);
    remotePeer.calls.clear();

    QSignalSpy shown(panel, &DevicePanel::spectrumArrived);
    panel->measurementStack().takeFrame({400, 410}, {0, 0}, {2.5, 9.75}, CollectThread::TaskSingle);
    EXPECT_TRUE(remotePeer.calls.contains("RemoteManager::onSingleCollectFinish(2,2,2)"));
    ASSERT_EQ(shown.count(), 1);
    // The Kalman filter's first frame passes as it is; the rounding goes down.
    EXPECT_EQ(shown.first().at(1).value<QVector<double>>(), (QVector<double>{2, 9}));
    EXPECT_FALSE(DeviceSessionProbe::threadHost(panel->session())->view.spectrumInProcessing());

    // A client or an unconnected link sends nothing.
    remote->simulateConnectedPeer(RemoteRoleNone, nullptr);
    remotePeer.calls.clear();
    panel->measurementStack().takeFrame({400, 410}, {0, 0}, {2.5, 9.75}, CollectThread::TaskSingle);
    for (const QString &call : remotePeer.calls)
        EXPECT_FALSE(call.startsWith("RemoteManager::onSingleCollectFinish")) << call.toStdString();
}

TEST_F(FinishedSpectrumWindowTest, TheQualityBarShowsASaturatedRamanSpectrum)
{
    store->setRunningMode(RUNNING_MODE_RAMAN);
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    ASSERT_TRUE(waitFor([&] { return !panel->session().status().acquisitionRunning(); }));
    GradeProgressBar *bar = panelsOf(w).searchResultWidget->findChild<GradeProgressBar *>("gradeBar");
    ASSERT_NE(bar, nullptr);
    // No spectrum graded yet: a search leaves the bar as it is (no "saturated" made up).
    const double start = bar->grade();
    panelsOf(w).searchResultWidget->showSearchResults({});
    EXPECT_EQ(bar->grade(), start);
    childNamed<QCheckBox>(*panel, "autoIntegrationCheck")->setChecked(true);
    // A continuous run: the dropped spectrum starts no new acquisition of its own.
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    panel->setIntegrationTimeUS(400000);
    QVector<double> x(64), y(64, 1000.0);
    for (int i = 0; i < 64; ++i)
        x[i] = 500 + i;
    y[30] = 65535;
    panel->measurementStack().takeFrame(x, QVector<double>(64, 0.0), y, CollectThread::TaskContinuous);
    // Grade 0 reaches the bar at once, and a search shown afterwards keeps it.
    EXPECT_EQ(bar->grade(), 0.0);
    bar->setGrade(10.0);
    panelsOf(w).searchResultWidget->showSearchResults({});
    EXPECT_EQ(bar->grade(), 0.0);
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_IDLE);
}
}

namespace {
// A controlled instance's spectrum enters the window's measurement stack as the session's do: it
// becomes the live record of the record store, and the plot draws the live curve from the
// store's signal (no one hands it the frame).
TEST_F(FinishedSpectrumWindowTest, ARemoteSpectrumReachesTheStoreAndThePlotThroughTheStack)
{
    ConfigManager::getInstance()->setRunningMode(RUNNING_MODE_SPECTROMETER);
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    ASSERT_TRUE(waitFor([&] { return !panel->session().status().acquisitionRunning(); }));
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_SINGLE);
    DataSource *store = panelsOf(w).dataSource;
    ASSERT_NE(store, nullptr);
    int commits = 0;
    QObject::connect(store, &DataSource::liveAcquisitionCommitted, [&] { ++commits; });
    const QVector<double> x{500, 510, 520, 530}, dark{10, 10, 20, 20}, y{110, 310, 220, 520};
    Q_EMIT MainWindowProbe(w).remoteManager().remoteSingleCollectFinish(x, dark, y, CollectThread::TaskSingle);
    ASSERT_EQ(commits, 1);
    const SpectrumArraySet arrays = store->arraysAt(0);
    EXPECT_EQ(arrays.rawSpectra, y);
    // The spectrometer shows the counts over the frame's dark.
    ASSERT_EQ(MainWindowProbe(w).workbenchState().runningMode(), RUNNING_MODE_SPECTROMETER);
    EXPECT_EQ(arrays.processedSpectra, (QVector<double>{100, 300, 200, 500}));
    QCustomPlot *plot = MainWindowProbe(w).recordLinks().currentPlot();
    ASSERT_NE(plot, nullptr);
    QCPGraph *live = nullptr;
    for (int i = 0; i < plot->graphCount(); ++i)
        if (plot->graph(i)->name().startsWith(QString::fromUtf8("采集图谱")))
            live = plot->graph(i);
    ASSERT_NE(live, nullptr);
    QVector<double> drawn;
    for (auto it = live->data()->constBegin(); it != live->data()->constEnd(); ++it)
        drawn << it->value;
    EXPECT_EQ(drawn.size(), 4);
    EXPECT_EQ(drawn, store->yDataAt(0));
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_IDLE);
}
} // namespace
