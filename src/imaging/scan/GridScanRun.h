#pragma once

#include "imaging/scan/GridScanPlan.h"

#include <QObject>

class QTimer;

// What a grid scan moves: the sample stage. Positions are in the stage's own units, distances in
// millimetres; results are the stage's codes (StageOk, or a negative refusal).
class GridScanStage
{
public:
    virtual ~GridScanStage();
    virtual int moveByDistance(int axis, double millimetres) = 0;
    virtual int moveTo(int axis, double position) = 0;
    virtual double position(int axis) = 0;
    // True when a move returns at once and the stage reports its end later (the three-axis
    // stage's wait thread): the scan then waits for GridScanRun::stageMoveFinished. False when a
    // move returns only once the stage stands (the serial stages).
    virtual bool movesFinishLater() const = 0;
};

// What collects the spectrum at a grid point: the window's acquisition of one scan point (which
// stores the point and calls GridScanRun::pointCollected when it is processed). False when the
// acquisition refused to start.
class GridScanCollector
{
public:
    virtual ~GridScanCollector();
    virtual bool collectPoint(int indexX, int indexY) = 0;
};

// The sequence of one grid scan: the collection tick, the step to the next point after each
// collected one, the stop at a tick or at a point, and the end with the stage back at the start.
// Plain Qt Core; the stage panel binds its button and progress bar to it.
class GridScanRun : public QObject
{
    Q_OBJECT
public:
    GridScanRun(GridScanStage &stage, GridScanCollector &collector, QObject *parent = nullptr);
    ~GridScanRun() override;

    // The pause before each collection (100 ms; tests shorten it).
    void setTickInterval(int ms);

    // Starts an accepted plan where the stage stands: the first point is collected at the next
    // tick. False (nothing started) for a refused plan or while a scan runs.
    bool start(const GridScan::Plan &plan);
    // The operator's stop: the stage goes back to the start now; the scan ends at the next tick or
    // when the point being collected arrives.
    void requestStop();

    bool isScanning() const { return scanning; }
    bool isStopping() const { return stopRequested && active; }
    // The point being collected or the next one.
    int indexX() const { return scanX; }
    int indexY() const { return scanY; }
    // Points whose collection was started since the start.
    int pointCounter() const { return counter; }
    double startX() const { return originX; }
    double startY() const { return originY; }

public Q_SLOTS:
    // The collector's point was stored: step on, or end.
    void pointCollected();
    // The stage's wait thread saw the stage stand still.
    void stageMoveFinished();

Q_SIGNALS:
    // Collection of the point (indexX, indexY) started; n points started so far.
    void pointStarted(int indexX, int indexY, int n);
    void progressChanged(int percent);
    // Every point collected, the stage back at the start.
    void finished();
    // Ended by a stop, a refused acquisition or a failed move.
    void stopped();
    // A stage move failed (time-out, soft limit) with this code; the scan stops.
    void moveFailed(int code);

private:
    enum class Waiting { Nothing, RowStart, NextPoint };

    void scheduleTick();
    void tick();
    void stepToNextPoint();
    void rowReached();
    void pointReached();
    void endStopped();
    void returnToStart();
    bool moveOk(int code);

    GridScanStage &stage;
    GridScanCollector &collector;
    QTimer *tickTimer = nullptr;
    GridScan::Plan plan;
    Waiting waiting = Waiting::Nothing;
    bool scanning = false;
    // A scan has been started and not yet ended (stays true while a stop is pending).
    bool active = false;
    bool stopRequested = true;
    int scanX = 0;
    int scanY = 1;
    int counter = 0;
    int progressCount = 0;
    double originX = 0.0;
    double originY = 0.0;
};
