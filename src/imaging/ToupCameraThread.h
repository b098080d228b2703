#pragma once

#include <QThread>

#include <atomic>

// The process-wide microscope camera thread, created on first use with no
// parent. This form has no camera: it is never open, and closing it only
// records the request.
class ToupCameraThread : public QThread
{
    Q_OBJECT
public:
    static ToupCameraThread *getInstance();
    // Deletes the instance (tests).
    static void resetInstance();

    bool isCameraOpen() const { return cameraOpen.load(); }
    // Closes the camera when it is open.
    void closeCamera();

protected:
    // No camera in this form: a start ends at once.
    void run() override {}

private:
    ToupCameraThread();

    std::atomic<bool> cameraOpen{false};
};
