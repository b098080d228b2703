#include "ui/mainwindow/wiring/WindowMicroscopeHost.h"

#include "imaging/algorithms/AlgorithmClass.h"
#include "app/AppPaths.h"
#include "ui/imaging/BigCameraWidget.h"
#include "ui/imaging/CameraGroup.h"
#include "ui/imaging/CameraPreview.h"
#include "app/ConfigManager.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "imaging/stage/MovingPlatform.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "imaging/stage/PlatformThread.h"
#include "remote/RemoteManager.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "ui/mainwindow/wiring/SpectrumDisplayCommands.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/records/RecordPageHost.h"
#include "records/DataSource.h"
#include "remote/TcpClient.h"
#include "imaging/camera/ToupCameraThread.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "ui/widgets/AcquisitionCommands.h"

#include <QLayout>

#include <algorithm>
#include <cmath>
#include <limits>

void WindowMicroscopeHost::setDevicePanel(DevicePanel *panel)
{
    devicePanel = panel;
}

void WindowMicroscopeHost::setPeriodPage(PeriodCollectWidget *page)
{
    periodPage = page;
}

void WindowMicroscopeHost::setStagePanel(MicroscopeWidget *panel)
{
    stagePanel = panel;
}

void WindowMicroscopeHost::setSlopePage(SlopeGraphWidget *page)
{
    slopePage = page;
}

void WindowMicroscopeHost::setCameraGroup(CameraGroup *group)
{
    cameraGroup = group;
}

void WindowMicroscopeHost::setBigCamera(BigCameraWidget *window)
{
    bigCamera = window;
}

WindowMicroscopeHost::WindowMicroscopeHost(WorkbenchState &state, AcquisitionCommands &commands,
                                           SpectrumDisplayCommands &display, RecordPageHost &records,
                                           RemoteManager &remote, MovingPlatform &stage, ToupCameraThread &camera)
    : state(state), commands(commands), display(display), records(records), link(remote), stage(stage), camera(camera)
{
}

bool WindowMicroscopeHost::remoteClientConnected() const
{
    RemoteManager *remote = &link;
    return remote->isClient() && remote->isConnected();
}

bool WindowMicroscopeHost::remoteServerConnected() const
{
    RemoteManager *remote = &link;
    return remote->isServer() && remote->isConnected();
}

bool WindowMicroscopeHost::stageReady() const
{
    return link.isStageReady();
}

void WindowMicroscopeHost::setStageReady(bool ready)
{
    link.setStageReady(ready);
}

bool WindowMicroscopeHost::forwardJog(int axis, int micrometres)
{
    TcpClient *client = link.tcpClient();
    if (!client || axis < 0 || axis > 2)
        return false;
    const Veltra::EMotorAxis code = axis == 0 ? Veltra::e_X_Axis : axis == 1 ? Veltra::e_Y_Axis : Veltra::e_Z_Axis;
    return client->sendMotorMoveDistance(Veltra::e_microscopeScan, code, micrometres);
}

bool WindowMicroscopeHost::askRemoteStageStatus()
{
    TcpClient *client = link.tcpClient();
    return client && client->sendGetMotorStatus(Veltra::e_microscopeScan);
}

bool WindowMicroscopeHost::startRemoteScan(float areaX, float areaY, int countX, int countY)
{
    if (countX < 1 || countY < 1)
        return false;
    return link.hyperspectralCollect(areaX, areaY, uint(countX), uint(countY));
}

bool WindowMicroscopeHost::stopRemoteScan()
{
    TcpClient *client = link.tcpClient();
    return client && client->sendStopHyperspectralCollect();
}

void WindowMicroscopeHost::servedScanFinished()
{
    link.hyperSpectrumCollectFinish();
}

void WindowMicroscopeHost::servedScanStopped()
{
    RemoteManager *remote = &link;
    if (remote->isScanServing())
        remote->hyperSpectrumCollectInterrupt();
}

QString WindowMicroscopeHost::applicationFolder() const
{
    return AppPaths::applicationDir();
}

int WindowMicroscopeHost::chosenRunningMode() const
{
    return state.chosenRunningMode();
}

int WindowMicroscopeHost::laserLevel() const
{
    return devicePanel ? devicePanel->lightControls().laserPowerSetting() : 0;
}

quint64 WindowMicroscopeHost::integrationUs() const
{
    return devicePanel ? devicePanel->getIntegrationTimeUs() : 0;
}

void WindowMicroscopeHost::scanStarted(const SpectrumRecord &group, const QString &scanFile, const QString &folder)
{
    state.setCollectState(COLLECT_SCAN_POINT);
    // The point files of a scan run by a controlled instance go where the local ones would.
    state.setPeriodSavePath(folder);
    DataSourcePanel *recordPage = records.recordPanel();
    if (recordPage && stagePanel)
        stagePanel->setScanGroupItem(recordPage->addSpectrumItem(group, true));
    if (devicePanel)
        devicePanel->files().setScanSummaryFile(scanFile);
}

bool WindowMicroscopeHost::collectScanPoint(const QString &folder)
{
    return commands.periodCollect(folder, COLLECT_SCAN_POINT);
}

void WindowMicroscopeHost::scanEnded()
{
    state.setCollectState(COLLECT_IDLE);
    commands.collectFinished();
}

void WindowMicroscopeHost::setSavedFrames(int frames)
{
    if (periodPage)
        periodPage->showSavedFrames(frames);
}

void WindowMicroscopeHost::setDisplayActionsEnabled(bool on)
{
    display.setScaleCommandsEnabled(on);
}

void WindowMicroscopeHost::showScanResult()
{
    SpectrumPlotter &plotter = records.spectrumPlotter();
    if (!plotter.hasPlot())
        return;
    // Over the range the scan measured: a fixed window can lie wholly outside the device's axis
    // and show nothing. The absorbance scale of the concentration mode stays; other quantities
    // are shown at their own height.
    const QList<QVector<double>> xs = records.recordStore()->getXAxisList(-1);
    const QVector<double> newest = xs.isEmpty() ? QVector<double>() : xs.first();
    const auto finite = [](double v) { return std::isfinite(v); };
    if (std::count_if(newest.cbegin(), newest.cend(), finite) >= 2) {
        double from = std::numeric_limits<double>::infinity(), to = -from;
        for (double v : newest) {
            if (finite(v)) {
                from = std::min(from, v);
                to = std::max(to, v);
            }
        }
        plotter.setXRange(from, to);
    } else {
        plotter.setXRange(200, 320);
    }
    if (state.chosenRunningMode() == RUNNING_MODE_CONCENTRATION)
        plotter.setYRange(-0.5, 3);
    else
        plotter.rescaleYAxis(true);
    plotter.replot();
}

void WindowMicroscopeHost::hyperCollectFinished(bool completed)
{
    // The concentration mode's scans are the slope measurement's: its table and its next step.
    if (state.chosenRunningMode() == RUNNING_MODE_CONCENTRATION && slopePage)
        slopePage->scanFinished(completed);
}

void WindowMicroscopeHost::stageConnected()
{
    // The slope measurement's own layout stays still while its scan stage is in use.
    if (state.chosenRunningMode() == RUNNING_MODE_CONCENTRATION && slopePage
        && slopePage->layout())
        slopePage->layout()->setEnabled(false);
}

bool WindowMicroscopeHost::startCamera()
{
    // The crosshair marks where the laser meets the sample: on in both previews from the start.
    if (cameraGroup)
        cameraGroup->preview()->setCrosshairVisible(true);
    if (bigCamera)
        bigCamera->preview()->setCrosshairVisible(true);
    PlatformThread *thread = stage.platformThread;
    if (!thread)
        return false;
    if (thread->isRunning()) {
        // The stage's thread is watching a move: a start would do nothing, and the camera mode
        // would turn its next watch into a camera start, leaving that move unreported.
        camera.start(QThread::InheritPriority);
        return true;
    }
    thread->mode.store(PlatformThread::StartCamera);
    cameraStarter = thread;
    thread->start(QThread::InheritPriority);
    return true;
}

void WindowMicroscopeHost::endCameraStart()
{
    // A run in camera mode only starts the camera thread: it ends at once.
    if (cameraStarter && cameraStarter->mode.load() == PlatformThread::StartCamera)
        cameraStarter->wait();
    cameraStarter = nullptr;
}

bool WindowMicroscopeHost::autoFocus()
{
    // The search judges the focus from the camera's frames: without an open camera there is
    // nothing to judge, and Z is not moved.
    if (!camera.isCameraOpen())
        return false;
    AlgorithmClass algorithms(&stage, &camera);
    return algorithms.autoFocus(100, 0.004);
}
