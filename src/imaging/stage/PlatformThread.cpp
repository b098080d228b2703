#include "imaging/stage/PlatformThread.h"

#include "imaging/stage/MovingPlatform.h"
#include "imaging/camera/ToupCameraThread.h"

#include <QDebug>

PlatformThread::PlatformThread(MovingPlatform *owner, QObject *parent)
    : QThread(parent), stage(owner)
{
}

PlatformThread::~PlatformThread()
{
    requestInterruption();
    wait();
}

void PlatformThread::run()
{
    running.store(true);
    if (mode.load() == StartCamera) {
        qDebug() << "camera beg";
        ToupCameraThread::getInstance()->start(QThread::InheritPriority);
        qDebug() << "camera end";
        qDebug() << "camera platform";
        mode.store(CameraStarted);
        return;
    }
    // Each isMoving pauses 50 ms on the controller stage; the other stages never move here.
    while (!isInterruptionRequested() && stage->isMoving()) {
    }
    Q_EMIT signal_moveFinish();
    running.store(false);
}
