/*
 * Turns the scan's stage calls into MovingPlatform moves and carries the wait thread's finish
 * signal back to the run. Both move calls first let a wait thread that has reported come to its
 * end. The signal feeds two connections: the flag kept here and the run's slot.
 */
#include "imaging/scan/PlatformScanStage.h"

#include "imaging/stage/MovingPlatform.h"
#include "imaging/stage/PlatformThread.h"
#include "app/WorkbenchCodes.h"

PlatformScanStage::PlatformScanStage(MovingPlatform &platform, GridScanRun *run) : platform(platform)
{
    // Connected before attach(), so the direct slot sets the flag before the run's queued call is
    // posted; a move the run gives in answer finds the flag already set.
    if (platform.platformThread)
        reportSeen = QObject::connect(platform.platformThread, &PlatformThread::signal_moveFinish,
                                      platform.platformThread, [this] { reported.store(true); }, Qt::DirectConnection);
    attach(run);
}

PlatformScanStage::~PlatformScanStage()
{
    QObject::disconnect(finish);
    // The lambda captures this object but its context is the thread, so the connection has to be
    // cut here.
    QObject::disconnect(reportSeen);
}

void PlatformScanStage::attach(GridScanRun *run)
{
    QObject::disconnect(finish);
    if (run && platform.platformThread)
        finish = QObject::connect(platform.platformThread, &PlatformThread::signal_moveFinish, run,
                                  &GridScanRun::stageMoveFinished, Qt::QueuedConnection);
}

void PlatformScanStage::letFinishedWaitEnd()
{
    PlatformThread *thread = platform.platformThread;
    // Only a run that has already reported is waited for: it ends right after its report, while
    // a run still watching the stage covers the new move as well.
    if (thread && reported.exchange(false) && thread->isRunning())
        thread->wait();
}

int PlatformScanStage::moveByDistance(int axis, double millimetres)
{
    letFinishedWaitEnd();
    return platform.moveByDistance(axis, float(millimetres));
}

int PlatformScanStage::moveTo(int axis, double position)
{
    letFinishedWaitEnd();
    return platform.moveTo(axis, float(position));
}

double PlatformScanStage::position(int axis)
{
    return double(platform.getPosition(axis));
}

bool PlatformScanStage::movesFinishLater() const
{
    return platform.stageKind() == MOTOR_AXIS_MICROSCOPE;
}
