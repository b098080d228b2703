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

// The microscope camera: the gateway to the camera SDK. The window makes one and hands it to
// the panels and threads that show, grab or start it. The thread's run only waits and opens the
// first camera; frames then arrive on the SDK's own thread (frameCallback, with this camera as the
// SDK's context), are copied once into the hand-off buffer and sent to the previews as pixmaps.
// While a frame is on its way to the screen (frameInFlight) new frames are pulled and dropped, so
// the stream runs at the pace the screen takes.
//
// One lock over the pull buffer serialises the callback's pull-and-copy with the grabs; stop and
// close end streaming before buffers are released or the handle forgotten.
class ToupCameraThread : public QThread
{
    Q_OBJECT
public:
    explicit ToupCameraThread(QObject *parent = nullptr);
    // Ends a start still pausing, stops and closes the camera.
    ~ToupCameraThread() override;

    // Opens the first camera and starts streaming; opened is set at the end of every attempt.
    void openCamera(int index);
    // Ends streaming, closes the handle and releases both buffers.
    void stopCamera();
    // Closes the camera (program exit): handle closed, opened cleared; buffers kept.
    void closeCamera();
    // Ends a start still pausing before it opens the camera (program exit), and waits for the
    // thread to end.
    void endStart();
    // The SDK's frame callback; context is the camera that started streaming.
    static void frameCallback(unsigned event, void *context);

    // A still frame as RGB; false (out unchanged) when no camera was opened.
    // Waits first while the stage moves (800 ms steps), then 500 ms.
    bool grabFrameImage(QImage &out);
    // The same as an 8-bit three-channel matrix in red-green-blue order.
    bool grabFrameMat(cv::Mat &out);
    // Exposure wrappers, microseconds: false without a camera (no SDK call).
    bool getExposureTimeRange(unsigned &min, unsigned &max, unsigned &def);
    bool getRealExposureTime(unsigned &time);
    bool setAutoExposure(bool on);
    bool setExposureTime(unsigned time);
    // The small preview's last frame with its overlays, saved (with the large rulers when the
    // snapshot host asks for them) as PNG or JPG by the name's suffix; true when the file was
    // written. False without a frame, without a file name or without a snapshot host.
    bool saveCameraImage();

    bool isCameraOpen() const { return opened.load(); }
    static int stride(int width) { return ((width * 24 + 31) / 32) * 4; }

    std::atomic<bool> opened{false};

    // ---- the camera's state ---------------------------------------------------------------------
    std::atomic<HToupcam> cameraHandle{nullptr};
    uchar *pullBuffer = nullptr;
    uchar *handoffBuffer = nullptr;
    std::atomic<int> frameWidth{0};
    std::atomic<int> frameHeight{0};
    std::atomic<bool> frameInFlight{false};
    std::mutex pullLock;

    // ---- what the previews tell the SDK thread (updated on resize, show and hide) ------------
    std::atomic<int> smallPreviewWidth{0}; // 0: the frame's own size
    std::atomic<int> smallPreviewHeight{0};
    // The small preview is on screen (a camera without a preview sends its frames as before).
    std::atomic<bool> smallPreviewShown{true};
    std::atomic<bool> bigWindowVisible{false};
    std::atomic<int> bigWindowWidth{0};
    std::atomic<int> bigWindowHeight{0};

    // ---- seams -----------------------------------------------------------------------------------
    // The grabs' pauses in milliseconds (a sleep of the calling thread).
    std::function<void(int ms)> grabPause;
    // Who applies the stored settings when the camera opens (not owned; null: they go straight
    // to the camera). The window installs its settings dialog.
    void setSettingsHost(CameraSettingsHost *host);
    CameraSettingsHost *settingsHost() const;
    // The stage whose moves a grab waits out (not owned; null: none to wait for). The window
    // installs its own and takes it away before deleting it.
    void setStage(MovingPlatform *stage);
    MovingPlatform *stage() const;
    // Where the snapshot takes its frame, rulers and file name (not owned; null: no snapshot).
    void setSnapshotHost(CameraSnapshotHost *host);
    CameraSnapshotHost *snapshotHost() const;

Q_SIGNALS:
    void sendBackImg(QPixmap image);
    // The frame size of the camera just opened, for both previews (their setFrameSize); sent in
    // the thread that opened it, so a preview connects with itself as the context.
    void frameSizeKnown(int width, int height);
    void sendImg(QPixmap image);

protected:
    void run() override;

private:
    void releaseBuffers();
    void waitForStillStage();
    // The frame just pulled, handed to the previews (on the SDK's thread).
    void takeFrame();
    // Pulls the camera's latest frame into the pull buffer (pullLock held).
    void pullForGrab();
    // Applies the stored settings through the settings host, then starts white
    // balance; on the GUI thread when there is one.
    void applyStoredSettings();

    std::atomic<CameraSettingsHost *> settingsHostPointer{nullptr};
    std::atomic<CameraSnapshotHost *> snapshotHostPointer{nullptr};
    std::atomic<MovingPlatform *> stagePointer{nullptr};
};
