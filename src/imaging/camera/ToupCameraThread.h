#pragma once

#include "platform/toupcam/toupcam.h"

#include <QPixmap>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>

class CameraSettingsHost;
class CameraSnapshotHost;
class MovingPlatform;
class QImage;
namespace cv {
class Mat;
}

// The microscope camera: the process-wide gateway to the camera SDK. The
// thread's run only waits and opens the first camera; frames then arrive on
// the SDK's own thread (frameCallback), are copied once into the hand-off
// buffer and sent to the previews as pixmaps. While a frame is on its way to
// the screen (frameInFlight) new frames are pulled and dropped, so the stream
// runs at the pace the screen takes.
//
// The camera state (handle, buffers, frame size, hand-off flag) is one copy
// for the process. One lock over the pull buffer serialises the callback's
// pull-and-copy with the grabs; stop and close end streaming before buffers
// are released or the handle forgotten.
class ToupCameraThread : public QThread
{
    Q_OBJECT
public:
    static ToupCameraThread *getInstance();
    // Stops and closes the camera and deletes the instance (tests).
    static void resetInstance();

    // Opens the first camera and starts streaming; opened is set at the end of every attempt.
    void openCamera(int index);
    // Ends streaming, closes the handle and releases both buffers.
    static void stopCamera();
    // Closes the camera (program exit): handle closed, opened cleared; buffers kept.
    void closeCamera();
    // Ends a start still pausing before it opens the camera (program exit), and waits for the
    // thread to end.
    void endStart();
    static void frameCallback(unsigned event, void *context);

    // A still frame as RGB; false (out unchanged) when no camera was opened.
    // Waits first while the stage moves (800 ms steps), then 500 ms.
    static bool grabFrameImage(QImage &out);
    // The same as an 8-bit three-channel matrix in red-green-blue order.
    static bool grabFrameMat(cv::Mat &out);
    // Exposure wrappers, microseconds: false without a camera (no SDK call).
    static bool getExposureTimeRange(unsigned &min, unsigned &max, unsigned &def);
    static bool getRealExposureTime(unsigned &time);
    static bool setAutoExposure(bool on);
    static bool setExposureTime(unsigned time);
    // The small preview's last frame with its overlays, saved (with the large rulers when the
    // snapshot host asks for them) as PNG or JPG by the name's suffix; true when the file was
    // written. False without a frame, without a file name or without a snapshot host.
    static bool saveCameraImage();

    bool isCameraOpen() const { return opened.load(); }
    static int stride(int width) { return ((width * 24 + 31) / 32) * 4; }

    std::atomic<bool> opened{false};

    // ---- process-wide camera state ---------------------------------------------------------
    static std::atomic<HToupcam> cameraHandle;
    static uchar *pullBuffer;
    static uchar *handoffBuffer;
    static std::atomic<int> frameWidth;
    static std::atomic<int> frameHeight;
    static std::atomic<bool> frameInFlight;
    static std::mutex pullLock;

    // ---- what the previews tell the SDK thread (updated on resize, show and hide) ------------
    static std::atomic<int> smallPreviewWidth;  // 0: the frame's own size
    static std::atomic<int> smallPreviewHeight;
    static std::atomic<bool> bigWindowVisible;
    static std::atomic<int> bigWindowWidth;
    static std::atomic<int> bigWindowHeight;

    // ---- seams -----------------------------------------------------------------------------------
    // The grabs' pauses in milliseconds (a sleep of the calling thread).
    static std::function<void(int ms)> grabPause;
    // Who applies the stored settings when the camera opens (not owned; null: they go straight
    // to the camera). The window installs its settings dialog.
    static void setSettingsHost(CameraSettingsHost *host);
    static CameraSettingsHost *settingsHost();
    // The stage whose moves a grab waits out (not owned; null: none to wait for). The window
    // installs its own and takes it away before deleting it.
    static void setStage(MovingPlatform *stage);
    static MovingPlatform *stage();
    // Where the snapshot takes its frame, rulers and file name (not owned; null: no snapshot).
    static void setSnapshotHost(CameraSnapshotHost *host);
    static CameraSnapshotHost *snapshotHost();

Q_SIGNALS:
    void sendBackImg(QPixmap image);
    // The frame size of the camera just opened, for both previews (their setFrameSize); sent in
    // the thread that opened it, so a preview connects with itself as the context.
    void frameSizeKnown(int width, int height);
    void sendImg(QPixmap image);

protected:
    void run() override;

private:
    ToupCameraThread();
    ~ToupCameraThread() override;

    static void releaseBuffers();
    static void waitForStillStage();
    // Applies the stored settings through the settings host, then starts white
    // balance; on the GUI thread when there is one.
    static void applyStoredSettings();

    static std::atomic<CameraSettingsHost *> settingsHostPointer;
    static std::atomic<CameraSnapshotHost *> snapshotHostPointer;
    static std::atomic<MovingPlatform *> stagePointer;
};
