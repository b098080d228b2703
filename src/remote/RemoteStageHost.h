#pragma once

#include "app/MapRenderRequest.h"
#include "remote/RemoteStart.h"

#include <QImage>
#include <QString>

// The stage, the stage panel's scan and the map of its points as the remote link reaches them,
// in both roles. Every member has a default that stands for "stage absent": nothing moves,
// nothing starts, no map.
class RemoteStageHost
{
public:
    virtual ~RemoteStageHost();

    // The stage panel's initialisation of a controlled instance's stage (client role).
    virtual void startStageInit() {}
    // MovingPlatform's home and cancel of an axis (0 X, 1 Y, 2 Z); false when refused.
    virtual bool homeStageAxis(int axis)
    {
        Q_UNUSED(axis);
        return false;
    }
    virtual bool stopStageAxis(int axis)
    {
        Q_UNUSED(axis);
        return false;
    }
    // The stage panel's "固定距离" field and the press of a jog button ("X左", "Y前", ...).
    virtual void setStageFixedDistance(const QString &micrometres) { Q_UNUSED(micrometres); }
    virtual bool pressStageJog(const QString &button)
    {
        Q_UNUSED(button);
        return false;
    }
    virtual void setHyperScanParams(float areaX, float areaY, uint pointsX, uint pointsY)
    {
        Q_UNUSED(areaX);
        Q_UNUSED(areaY);
        Q_UNUSED(pointsX);
        Q_UNUSED(pointsY);
    }
    // The stage panel's scan toggle: starts a scan, or stops the running one.
    virtual RemoteStart startHyperScan() { return {}; }
    virtual void stopHyperScan() {}
    // Client role: a point collected by the controlled instance (its indices, one more point
    // counted), and the end of the scan.
    virtual void scanPointCollected(int indexX, int indexY)
    {
        Q_UNUSED(indexX);
        Q_UNUSED(indexY);
    }
    virtual void finishHyperCollect() {}
    // The X and Y point indices of the scan point being collected.
    virtual void scanPointIndices(int *indexX, int *indexY) const
    {
        *indexX = 0;
        *indexY = 0;
    }
    // The hyperspectral map of the current scan group (null: none).
    virtual QImage renderMap(const MapRenderRequest &request)
    {
        Q_UNUSED(request);
        return QImage();
    }

    // The host of an absent stage.
    static RemoteStageHost *none();
};
