#pragma once

#include "remote/RemoteStageHost.h"

#include <QPointer>

class MicroscopeWidget;
class MovingPlatform;
class QWidget;
class WidgetGray;

// The stage and its scan as a controller drives them: the stage panel's jog buttons and scan are
// worked as the operator would work them, and the hyperspectral map page draws the map.
class WindowRemoteStageHost : public RemoteStageHost
{
public:
    // The pages are watched, not owned; window is the bundle's: null once the window is going away.
    WindowRemoteStageHost(const QPointer<MicroscopeWidget> &stagePage, const QPointer<WidgetGray> &mapPage,
                          MovingPlatform &stage, const QPointer<QWidget> &window);

    void startStageInit() override;
    bool homeStageAxis(int axis) override;
    bool stopStageAxis(int axis) override;
    void setStageFixedDistance(const QString &micrometres) override;
    bool pressStageJog(const QString &button) override;
    void setHyperScanParams(float areaX, float areaY, uint pointsX, uint pointsY) override;
    RemoteStart startHyperScan() override;
    void stopHyperScan() override;
    void scanPointCollected(int indexX, int indexY) override;
    void finishHyperCollect() override;
    void scanPointIndices(int *indexX, int *indexY) const override;
    QImage renderMap(const MapRenderRequest &request) override;

private:
    QPointer<MicroscopeWidget> stagePage;
    QPointer<WidgetGray> mapPage;
    MovingPlatform &stage;
    // Null once detached, or once the window is gone: every request then finds no workbench.
    const QPointer<QWidget> &window;
};
