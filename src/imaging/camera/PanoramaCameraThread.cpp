/*
 * Takes a panorama on a worker thread: startPanorama checks and stores the job, then run() drives
 * the tile walk through a rig that turns its moves and grabs into calls on the stage and the
 * camera. The finished image is written to disk, and at most one closing signal tells the outcome.
 * The job, stage and camera fields have no lock, so they are written only once the previous run
 * has fully returned.
 */
#include "imaging/camera/PanoramaCameraThread.h"

#include "app/ImageFiles.h"
#include "app/WorkbenchCodes.h"
#include "imaging/stage/MovingPlatform.h"
#include "imaging/stage/StageFailure.h"
#include "imaging/camera/ToupCameraThread.h"

#include <QDebug>
#include <QImage>

PanoramaCameraThread::~PanoramaCameraThread()
{
    ending.store(true);
    wait();
}

bool PanoramaCameraThread::startPanorama(const Job &next, MovingPlatform *platform, ToupCameraThread *frames)
{
    if (!platform || !frames || next.panoramaPath.isEmpty() || next.tilesX < 1 || next.tilesY < 1 || !(next.fovX > 0) ||
        !(next.fovY > 0))
        return false;
    bool idle = false;
    // The exchange tests and claims saving in one step, so of two callers at once only one gets
    // through.
    if (!saving.compare_exchange_strong(idle, true))
        return false;
    // A run that has cleared saving may still be returning from its body.
    wait();
    job = next;
    stage = platform;
    camera = frames;
    start();
    return true;
}

void PanoramaCameraThread::run()
{
    StagePanoramaRig rig(*stage, *camera, &ending);
    bool stageFailed = false;
    const QImage panorama = PanoramaWalk::run(
        rig, job.tilesX, job.tilesY, job.fovX, job.fovY, [this](double percent) { Q_EMIT updataCollectProgressBar(percent); },
        &stageFailed);
    bool written = false;
    if (!panorama.isNull()) {
        QString error;
        written = ImageFiles::write(panorama, job.panoramaPath, &error);
        if (!written)
            qDebug() << "panorama not written:" << job.panoramaPath << error;
    }
    // Cleared before the closing signals, so a slot that starts the next panorama at once is not
    // refused.
    saving.store(false);
    if (stageFailed)
        Q_EMIT panoramaStageFailed(rig.failure());
    else if (written)
        Q_EMIT panoramaImgDone();
}

StagePanoramaRig::StagePanoramaRig(MovingPlatform &stage, ToupCameraThread &camera, const std::atomic<bool> *ending)
    : stage(stage), camera(camera), ending(ending)
{
}

double StagePanoramaRig::position(int axis)
{
    return stage.getPosition(axis);
}

bool StagePanoramaRig::made(int code)
{
    if (code == StageOk)
        return true;
    // The way back after a refused move can fail as well; keeping the first text preserves the
    // actual cause.
    if (firstFailure.isEmpty()) {
        StageFailure why = stage.lastFailure();
        if (why.code == StageOk) {
            why = StageFailure();
            why.code = code;
            why.connected = stage.isConnected();
        }
        firstFailure = stageFailureText(why);
    }
    return false;
}

bool StagePanoramaRig::moveTo(int axis, double position)
{
    // Without a stage every tile would be the same picture.
    if (stage.stageKind() == MOTOR_AXIS_NONE)
        return made(StageNoStage);
    return made(stage.moveTo(axis, float(position)));
}

bool StagePanoramaRig::moveByDistance(int axis, double millimetres)
{
    // Only this relative step looks at ending; moveTo stays usable because the walk needs it to
    // return to its start.
    if (ending && ending->load())
        return false;
    if (stage.stageKind() == MOTOR_AXIS_NONE)
        return made(StageNoStage);
    return made(stage.moveByDistance(axis, float(millimetres)));
}

bool StagePanoramaRig::grabFrame(QImage &frame)
{
    return camera.grabFrameImage(frame);
}
