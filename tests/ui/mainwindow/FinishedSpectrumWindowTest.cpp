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
#include "measurement/PanelAcquisitionHost.h"
#include "ui/identification/SearchResultWidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSignalSpy>
#include "MainWindowProbe.h"

namespace {
using FinishedSpectrumWindowTest = MainWindowTest;

TEST_F(FinishedSpectrumWindowTest, TheControllerGetsTheSpectrumAndTheFiltersApply)
{
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    ASSERT_TRUE(waitFor([&] { return !panel->session().acquisitionRunning(); }));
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
    EXPECT_FALSE(DeviceSessionProbe::view(panel->session())->spectrumInProcessing());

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
    ASSERT_TRUE(waitFor([&] { return !panel->session().acquisitionRunning(); }));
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
