#pragma once

#include "imaging/camera/PanoramaPlan.h"

#include <QString>
#include <QThread>

#include <atomic>

class MovingPlatform;
class ToupCameraThread;

// The panorama's own thread: walks the stage over the tiles (PanoramaWalk), paints the frames
// side by side and writes the image as PNG or JPG by the name's suffix. The panorama window owns
// one; the stage object is shared with the stage panel, which must not move it meanwhile.
class PanoramaCameraThread : public QThread
{
    Q_OBJECT
public:
    PanoramaCameraThread() = default;
    // A run still going takes no further tile step, sends the stage back to where it began and
    // writes no file; the destructor waits for that, since the stage and camera outlive it.
    ~PanoramaCameraThread() override;

    // What one panorama takes: the file, the tile counts and the field of view in mm.
    struct Job
    {
        QString panoramaPath;
        int tilesX = 0;
        int tilesY = 0;
        double fovX = 0;
        double fovY = 0;
    };
    // Starts a run over the stage with the camera's frames: false (nothing started) while one
    // runs, for tile counts below 1, a field of view not above 0, an empty file name, no stage or
    // no camera.
    bool startPanorama(const Job &job, MovingPlatform *stage, ToupCameraThread *camera);

    // A panorama is being taken: set when a run is accepted, cleared when it ends.
    std::atomic<bool> saving{false};

Q_SIGNALS:
    // The file was written.
    void panoramaImgDone();
    // Percent of the tiles taken: (k * 100) / (tilesX * tilesY) after tile k.
    void updataCollectProgressBar(double percent);
    // A stage move failed: the stage was sent back to its start and no file was written; why
    // names the cause (the operator's sentence of the stage).
    void panoramaStageFailed(const QString &why);

protected:
    void run() override;

private:
    Job job;
    MovingPlatform *stage = nullptr;
    ToupCameraThread *camera = nullptr;
    std::atomic<bool> ending{false};
};

// The production rig: X (0) and Y (1) of the stage, still frames from the camera once the stage
// stands. Results other than 0 count as refused moves.
class StagePanoramaRig : public PanoramaRig
{
public:
    // With ending set, the tile steps are refused, so a walk ends by going back to its start.
    StagePanoramaRig(MovingPlatform &stage, ToupCameraThread &camera, const std::atomic<bool> *ending = nullptr);
    double position(int axis) override;
    bool moveTo(int axis, double position) override;
    bool moveByDistance(int axis, double millimetres) override;
    bool grabFrame(QImage &frame) override;
    // Why the first move that failed did (empty while none has).
    QString failure() const { return firstFailure; }

private:
    bool made(int code);

    MovingPlatform &stage;
    ToupCameraThread &camera;
    const std::atomic<bool> *ending;
    QString firstFailure;
};
