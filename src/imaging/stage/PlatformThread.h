#pragma once

#include <QThread>

#include <atomic>

class MovingPlatform;

// The stage's wait thread: in camera mode (1) one run starts the camera
// thread; otherwise a run waits until the stage stands still and then emits
// signal_moveFinish. A start while a run is going on does nothing, so one run
// covers several commands given in quick succession.
class PlatformThread : public QThread
{
    Q_OBJECT
public:
    enum Mode { WaitForStage = 0, StartCamera = 1, CameraStarted = 2 };

    explicit PlatformThread(MovingPlatform *stage, QObject *parent = nullptr);
    ~PlatformThread() override;

    std::atomic<int> mode{WaitForStage};
    MovingPlatform *stage = nullptr;
    std::atomic<bool> running{false};

Q_SIGNALS:
    void signal_moveFinish();

protected:
    void run() override;
};
