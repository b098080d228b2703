/*
 * Drives a grid scan as a loop of tick, collection, pointCollected and stage move, where each step
 * triggers the next. A stage that finishes its moves later re-enters through stageMoveFinished,
 * while for one that blocks the same follow-up is called directly. The waiting field says which
 * move is under way, and active stays true until an ending has been reached. Stops, refused
 * acquisitions and failed moves set stopRequested and send the stage back to its origin.
 */
#include "imaging/scan/GridScanRun.h"

#include "app/WorkbenchCodes.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcGridScan, "tarvex.imaging.scan")

GridScanStage::~GridScanStage() = default;
GridScanCollector::~GridScanCollector() = default;

GridScanRun::GridScanRun(GridScanStage &stage, GridScanCollector &collector, QObject *parent)
    : QObject(parent), stage(stage), collector(collector), tickTimer(new QTimer(this))
{
    // Single shot, so no tick can fire while a point is being collected; the next one is scheduled
    // only after the stage has arrived.
    tickTimer->setSingleShot(true);
    tickTimer->setInterval(100);
    connect(tickTimer, &QTimer::timeout, this, &GridScanRun::tick);
}

GridScanRun::~GridScanRun() = default;

void GridScanRun::setTickInterval(int ms)
{
    tickTimer->setInterval(ms);
}

bool GridScanRun::start(const GridScan::Plan &p)
{
    if (!p.accepted() || active)
        return false;
    plan = p;
    scanX = 0;
    scanY = 1;
    counter = 0;
    progressCount = 0;
    waiting = Waiting::Nothing;
    stopRequested = false;
    scanning = true;
    active = true;
    // Kept in the stage's own units for the absolute moves back, both at each new row and at the
    // end.
    originX = stage.position(0);
    originY = stage.position(1);
    scheduleTick();
    return true;
}

void GridScanRun::requestStop()
{
    if (!active || stopRequested)
        return;
    stopRequested = true;
    scanning = false;
    progressCount = 0;
    // The scan stays active here. A pending tick or the point being collected ends it; only a wait
    // for a move has neither, hence the extra tick below.
    returnToStart();
    // Waiting for a move that will never be stepped from: end at the tick.
    if (waiting != Waiting::Nothing) {
        waiting = Waiting::Nothing;
        scheduleTick();
    }
}

void GridScanRun::scheduleTick()
{
    tickTimer->start();
}

void GridScanRun::tick()
{
    if (!active)
        return;
    if (stopRequested) {
        endStopped();
        return;
    }
    ++counter;
    const bool started = collector.collectPoint(scanX, scanY);
    qCDebug(lcGridScan) << "collect - x:" << scanX << "Y:" << scanY;
    Q_EMIT pointStarted(scanX, scanY, counter);
    if (!started) {
        // A refused acquisition brings no point: the next tick ends the scan.
        stopRequested = true;
        scanning = false;
        returnToStart();
        scheduleTick();
    }
}

void GridScanRun::pointCollected()
{
    if (!active)
        return;
    if (stopRequested) {
        // A refused acquisition may have left a tick pending; it is dropped since the scan ends
        // here.
        tickTimer->stop();
        endStopped();
        return;
    }
    // The last point is never stepped from. In a 3 × 2 grid this is scanX 2 with scanY 2.
    if (scanY >= plan.countY && scanX == plan.lastXIndex()) {
        progressCount = 0;
        Q_EMIT progressChanged(100);
        returnToStart();
        scanning = false;
        active = false;
        stopRequested = true;
        Q_EMIT finished();
        return;
    }
    ++progressCount;
    Q_EMIT progressChanged(GridScan::progressAfter(progressCount, plan));
    stepToNextPoint();
}

void GridScanRun::stepToNextPoint()
{
    qCDebug(lcGridScan) << "X begin-" << scanX;
    if (scanX == plan.lastXIndex()) {
        // Every row runs from its start in the same direction: Y on, then X back.
        waiting = Waiting::RowStart;
        ++scanY;
        if (!moveOk(stage.moveByDistance(1, plan.spacingY)))
            return;
        if (!stage.movesFinishLater())
            rowReached();
    } else {
        waiting = Waiting::NextPoint;
        ++scanX;
        if (!moveOk(stage.moveByDistance(0, -plan.spacingX)))
            return;
        if (!stage.movesFinishLater())
            pointReached();
    }
}

void GridScanRun::stageMoveFinished()
{
    // The moves back to the start may report their end as well; those reports must not continue
    // the scan.
    if (!active || stopRequested)
        return;
    switch (waiting) {
    case Waiting::RowStart:
        rowReached();
        break;
    case Waiting::NextPoint:
        pointReached();
        break;
    case Waiting::Nothing:
        break;
    }
}

void GridScanRun::rowReached()
{
    qCDebug(lcGridScan) << "Y done";
    // The row change is two moves in sequence: Y has arrived, and now X returns to the origin by
    // position rather than by distance, so step errors do not add up from row to row.
    scanX = 0;
    waiting = Waiting::NextPoint;
    if (!moveOk(stage.moveTo(0, originX)))
        return;
    if (!stage.movesFinishLater())
        pointReached();
}

void GridScanRun::pointReached()
{
    qCDebug(lcGridScan) << "X done";
    waiting = Waiting::Nothing;
    scheduleTick();
}

bool GridScanRun::moveOk(int code)
{
    // On failure the scan is fully closed before the signals go out, and callers must return at
    // once on false without touching the state.
    if (code == StageOk)
        return true;
    // A stage that did not get there (time-out, soft limit) ends the scan like a stop.
    waiting = Waiting::Nothing;
    stopRequested = true;
    scanning = false;
    returnToStart();
    tickTimer->stop();
    active = false;
    progressCount = 0;
    Q_EMIT moveFailed(code);
    Q_EMIT progressChanged(0);
    Q_EMIT stopped();
    return false;
}

void GridScanRun::returnToStart()
{
    // The results are not passed to moveOk, which calls this function itself and would recurse.
    stage.moveTo(0, originX);
    stage.moveTo(1, originY);
}

void GridScanRun::endStopped()
{
    active = false;
    scanning = false;
    progressCount = 0;
    waiting = Waiting::Nothing;
    stopRequested = true;
    Q_EMIT progressChanged(0);
    Q_EMIT stopped();
}
