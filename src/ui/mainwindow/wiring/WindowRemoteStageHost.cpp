/*
 * Drives the stage and its scan for a controller, mostly by pressing the stage panel's own
 * controls, and has the map page draw the map. Homing and stopping an axis go straight to the
 * platform without asking for the window, so they do not depend on the panel. Scan requests look
 * at the panel's scanning state first, because one button call serves for both start and stop.
 */
#include "ui/mainwindow/wiring/WindowRemoteStageHost.h"

#include "app/WorkbenchCodes.h"

#include "imaging/stage/MovingPlatform.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/WidgetGray.h"

#include <climits>

WindowRemoteStageHost::WindowRemoteStageHost(const QPointer<MicroscopeWidget> &stagePage,
                                             const QPointer<WidgetGray> &mapPage, MovingPlatform &stage,
                                             const QPointer<QWidget> &window)
    : stagePage(stagePage), mapPage(mapPage), stage(stage), window(window)
{
}

void WindowRemoteStageHost::startStageInit()
{
    if (window && stagePage)
        stagePage->startPlatformInit();
}

bool WindowRemoteStageHost::homeStageAxis(int axis)
{
    return stage.home(axis) == StageOk;
}

bool WindowRemoteStageHost::stopStageAxis(int axis)
{
    return stage.cancelAxis(axis) == StageOk;
}

void WindowRemoteStageHost::setStageFixedDistance(const QString &micrometres)
{
    if (window && stagePage)
        stagePage->setFixedDistanceText(micrometres);
}

bool WindowRemoteStageHost::pressStageJog(const QString &button)
{
    // This local hides the platform member of the same name; below it, stage means the panel.
    MicroscopeWidget *stage = window ? stagePage.data() : nullptr;
    return stage && stage->pressJogButton(button);
}

void WindowRemoteStageHost::setHyperScanParams(float areaX, float areaY, uint pointsX, uint pointsY)
{
    // The scan fields are set only once the panel has built its interface. Point counts are capped
    // at INT_MAX, so 4000000000 becomes 2147483647 and not a negative int.
    if (window && stagePage && stagePage->isUiBuilt())
        stagePage->setHyperScanParams(areaX, areaY, int(qMin<uint>(pointsX, INT_MAX)),
                                                     int(qMin<uint>(pointsY, INT_MAX)));
}

RemoteStart WindowRemoteStageHost::startHyperScan()
{
    RemoteStart start;
    MicroscopeWidget *stage = window ? stagePage.data() : nullptr;
    // A running scan has to be turned away here: stopHyperScan() ends a scan with the same button
    // call, so pressing it again would not be a start.
    if (!stage || !stage->isUiBuilt() || stage->isScanning())
        return start;
    stage->buttonStartHyperCollect();
    // Success is read from the panel after the press, since the call's own result is not used; the
    // refusal text is passed on either way.
    start.started = stage->isScanning();
    start.refusal = stage->lastStartRefusal();
    return start;
}

void WindowRemoteStageHost::stopHyperScan()
{
    MicroscopeWidget *stage = window ? stagePage.data() : nullptr;
    if (stage && stage->isScanning())
        stage->buttonStartHyperCollect();
}

void WindowRemoteStageHost::scanPointCollected(int indexX, int indexY)
{
    if (window && stagePage)
        stagePage->remotePointArrived(indexX, indexY);
}

void WindowRemoteStageHost::finishHyperCollect()
{
    // Only a scan this instance asked the controlled one for ends with its final reply.
    MicroscopeWidget *stage = window ? stagePage.data() : nullptr;
    if (stage && stage->isRemoteScan())
        stage->finishHyperCollect();
}

// Without a panel both indices are 0. The pointers are written without a null test, so the caller
// must pass two valid ones.
void WindowRemoteStageHost::scanPointIndices(int *indexX, int *indexY) const
{
    MicroscopeWidget *stage = window ? stagePage.data() : nullptr;
    *indexX = stage ? stage->scanX() : 0;
    *indexY = stage ? stage->scanY() : 0;
}

QImage WindowRemoteStageHost::renderMap(const MapRenderRequest &r)
{
    // A null image tells the caller that there was no page to draw the map.
    if (!window || !mapPage)
        return QImage();
    return mapPage->renderWithSettings(r);
}
