/*
 * Serves the stage page: it relays jogs, status requests and stop requests over the remote link,
 * and ties a scan into the window. A scan goes through scanStarted(), collectScanPoint() for its
 * points and scanEnded(); the first sets the collect state to COLLECT_SCAN_POINT and the last sets
 * it back to COLLECT_IDLE. The remote manager is a singleton fetched at each call. The window
 * pointer is not tested, so the window must outlive this object.
 */
#include "WindowMicroscopeHost.h"

#include "ConfigManager.h"
#include "DataSourcePanel.h"
#include "DevicePanel.h"
#include "MainWindow.h"
#include "MicroscopeWidget.h"
#include "PeriodCollectWidget.h"
#include "RemoteManager.h"
#include "SlopeGraphWidget.h"
#include "TcpClient.h"
#include "WorkbenchCodes.h"
#include "WorkbenchState.h"

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>

#include <qcustomplot.h>

WindowMicroscopeHost::WindowMicroscopeHost(MainWindow *window) : window(window)
{
}

bool WindowMicroscopeHost::remoteClientConnected() const
{
    RemoteManager *remote = RemoteManager::getInstance();
    // The role alone is not enough: a client whose connection is down counts as not connected.
    return remote->isClient() && remote->isConnected();
}

bool WindowMicroscopeHost::remoteServerConnected() const
{
    RemoteManager *remote = RemoteManager::getInstance();
    return remote->isServer() && remote->isConnected();
}

bool WindowMicroscopeHost::stageReady() const
{
    return RemoteManager::getInstance()->isStageReady();
}

void WindowMicroscopeHost::setStageReady(bool ready)
{
    RemoteManager::getInstance()->setStageReady(ready);
}

bool WindowMicroscopeHost::forwardJog(int axis, int micrometres)
{
    TcpClient *client = RemoteManager::getInstance()->tcpClient();
    // The range test matters because the mapping below sends everything other than 0 and 1 to Z:
    // without it, axis 3 would move Z.
    if (!client || axis < 0 || axis > 2)
        return false;
    // 0 is X, 1 is Y and 2 is Z. Axis 1, for example, fails the first comparison, matches the
    // second and becomes e_Y_Axis. The distance is passed on with its sign unchanged.
    const Veltra::EMotorAxis code = axis == 0 ? Veltra::e_X_Axis : axis == 1 ? Veltra::e_Y_Axis : Veltra::e_Z_Axis;
    return client->sendMotorMoveDistance(Veltra::e_microscopeScan, code, micrometres);
}

bool WindowMicroscopeHost::askRemoteStageStatus()
{
    TcpClient *client = RemoteManager::getInstance()->tcpClient();
    // The result is that of the send call, or false without a client; the stage's status itself is
    // not returned here.
    return client && client->sendGetMotorStatus(Veltra::e_microscopeScan);
}

bool WindowMicroscopeHost::startRemoteScan(float areaX, float areaY, int countX, int countY)
{
    Q_UNUSED(areaX);
    Q_UNUSED(areaY);
    Q_UNUSED(countX);
    Q_UNUSED(countY);
    // The client role does not take the peer's point replies in this build, so a scan started
    // there would never end here: not available.
    return false;
}

bool WindowMicroscopeHost::stopRemoteScan()
{
    TcpClient *client = RemoteManager::getInstance()->tcpClient();
    return client && client->sendStopHyperspectralCollect();
}

void WindowMicroscopeHost::servedScanFinished()
{
    RemoteManager::getInstance()->hyperSpectrumCollectFinish();
}

void WindowMicroscopeHost::servedScanStopped()
{
    RemoteManager *remote = RemoteManager::getInstance();
    // The interruption is passed on only while a scan is being served, so stopping any other scan
    // leaves the remote manager alone.
    if (remote->isScanServing())
        remote->hyperSpectrumCollectInterrupt();
}

QString WindowMicroscopeHost::applicationFolder() const
{
    return QCoreApplication::applicationDirPath();
}

int WindowMicroscopeHost::laserLevel() const
{
    // 0 also stands for a missing device panel, so a caller cannot tell the two apart.
    return window->devicePanel ? window->devicePanel->laserPowerSetting() : 0;
}

quint64 WindowMicroscopeHost::integrationUs() const
{
    return window->devicePanel ? window->devicePanel->getIntegrationTimeUs() : 0;
}

void WindowMicroscopeHost::scanStarted(const SpectrumRecord &group, const QString &scanFile, const QString &folder)
{
    // The folder is not needed at the start, since collectScanPoint() receives it with each point.
    Q_UNUSED(folder);
    window->workbenchState().setCollectState(COLLECT_SCAN_POINT);
    // The tree item made for the group is handed to the stage page, where
    // WindowMeasurementHost::scanPoint() reads it back for the points. If either page is missing,
    // no group item is created.
    if (window->dataSourcePanel && window->microscopeWidget)
        window->microscopeWidget->setScanGroupItem(window->dataSourcePanel->addSpectrumItem(group, true));
    if (window->devicePanel)
        window->devicePanel->setScanSummaryFile(scanFile);
}

bool WindowMicroscopeHost::collectScanPoint(const QString &folder)
{
    // Uses the same code that scanStarted() set as the collect state, so the two must be changed
    // together.
    return window->periodCollect(folder, COLLECT_SCAN_POINT);
}

void WindowMicroscopeHost::scanEnded()
{
    // The state goes back to idle before collectFinished(), so whatever that call runs no longer
    // sees a scan in progress.
    window->workbenchState().setCollectState(COLLECT_IDLE);
    window->collectFinished();
}

void WindowMicroscopeHost::setSavedFrames(int frames)
{
    if (window->periodCollectWidget && window->periodCollectWidget->savedFramesEdit)
        window->periodCollectWidget->savedFramesEdit->setText(QString::number(frames));
}

void WindowMicroscopeHost::setDisplayActionsEnabled(bool on)
{
    // Each action may be null on its own; the others are still switched.
    for (QAction *action : {window->maxDisplayAct, window->fitDisplayAct, window->xyDisplayAct})
        if (action)
            action->setEnabled(on);
}

void WindowMicroscopeHost::showScanResult()
{
    if (QCustomPlot *plot = window->currentPlot()) {
        // The ranges are fixed, not fitted to the data: values outside 200 to 320 or -0.5 to 3 lie
        // outside the view. Both are set before the single replot, so the plot is drawn once.
        plot->xAxis->setRange(200, 320);
        plot->yAxis->setRange(-0.5, 3);
        plot->replot();
    }
}

// Acts only in the concentration running mode and when the page has a layout. A disabled QLayout
// stops rearranging its widgets on a resize, so they keep their places.
void WindowMicroscopeHost::stageConnected()
{
    // The slope measurement's own layout stays still while its scan stage is in use.
    if (ConfigManager::getInstance()->getRunningMode() == RUNNING_MODE_CONCENTRATION && window->slopeGraphWidget
        && window->slopeGraphWidget->layout())
        window->slopeGraphWidget->layout()->setEnabled(false);
}

bool WindowMicroscopeHost::startCamera()
{
    // The live preview that shows the camera and its crosshair is not part of this build; a
    // camera thread started with nothing to show it only holds the device: not available.
    return false;
}

// Returns at once without moving the stage, so a caller must take false as "no focusing was done".
bool WindowMicroscopeHost::autoFocus()
{
    // Autofocus over the stage and the camera is not part of this build.
    return false;
}
