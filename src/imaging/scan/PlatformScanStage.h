#pragma once

#include "imaging/scan/GridScanRun.h"

#include <QMetaObject>

#include <atomic>

class MovingPlatform;

// The grid scan's stage over the program's MovingPlatform: on the three-axis stage a move returns
// at once and the stage's wait thread reports its end to the scan; the serial stages return once
// they stand.
class PlatformScanStage : public GridScanStage
{
public:
    // Reports the wait thread's finish to the run (three-axis stage).
    PlatformScanStage(MovingPlatform &platform, GridScanRun *run = nullptr);
    ~PlatformScanStage() override;

    void attach(GridScanRun *run);

    int moveByDistance(int axis, double millimetres) override;
    int moveTo(int axis, double position) override;
    double position(int axis) override;
    bool movesFinishLater() const override;

private:
    // The wait thread ignores a start while its run is still ending after it reported the stage
    // standing; such a run is let finish first, so the new move gets a report of its own.
    void letFinishedWaitEnd();

    MovingPlatform &platform;
    QMetaObject::Connection finish;
    QMetaObject::Connection reportSeen;
    // The wait thread reported since the last move was given (set in the wait thread).
    std::atomic<bool> reported{false};
};
