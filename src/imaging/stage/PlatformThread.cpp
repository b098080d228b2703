/*
 * Does one of two jobs per run, chosen by mode: starting the camera, or polling the stage until it
 * stands still and then signalling it.
 */
#include "imaging/stage/PlatformThread.h"

#include "imaging/stage/MovingPlatform.h"
#include "imaging/camera/ToupCameraThread.h"

#include <QDebug>

PlatformThread::PlatformThread(MovingPlatform *owner, ToupCameraThread *camera, QObject *parent)
    : QThread(parent), stage(owner), camera(camera)
{
}

PlatformThread::~PlatformThread()
{
    // Ends the polling loop early; wait() then keeps the object alive until run() has returned.
    requestInterruption();
    wait();
}

void PlatformThread::run()
{
    running.store(true);
    if (mode.load() == StartCamera) {
        qDebug() << "camera beg";
        if (camera)
            camera->start(QThread::InheritPriority);
        qDebug() << "camera end";
        qDebug() << "camera platform";
        // The next start of this thread then polls the stage instead.
        mode.store(CameraStarted);
        return;
    }
    // Each isMoving pauses 50 ms on the controller stage; the other stages never move here.
    while (!isInterruptionRequested() && stage->isMoving()) {
    }
    Q_EMIT signal_moveFinish();
    running.store(false);
}
