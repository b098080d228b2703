#pragma once

#include <QThread>

#include <atomic>

class MovingPlatform;
class ToupCameraThread;

// The stage's wait thread: in camera mode (1) one run starts the camera
// thread (none without a camera); otherwise a run waits until the stage stands still and then emits
// signal_moveFinish. A start while a run is going on does nothing, so one run
// covers several commands given in quick succession.
class PlatformThread : public QThread
{
    Q_OBJECT
public:
    enum Mode { WaitForStage = 0, StartCamera = 1, CameraStarted = 2 };

    // camera: not owned, outlives the thread; null: camera mode starts nothing.
    PlatformThread(MovingPlatform *stage, ToupCameraThread *camera, QObject *parent = nullptr);
    ~PlatformThread() override;

    std::atomic<int> mode{WaitForStage};
    MovingPlatform *stage = nullptr;
    ToupCameraThread *const camera;
    std::atomic<bool> running{false};

Q_SIGNALS:
    void signal_moveFinish();

protected:
    void run() override;
};
