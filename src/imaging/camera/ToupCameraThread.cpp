/*
 * Opens the microscope camera, passes its stream to the previews and hands still frames to
 * callers. The thread itself only pauses and opens the camera; after that the SDK calls
 * frameCallback on its own thread, which pulls a frame, copies it to the hand-off buffer and emits
 * scaled pixmaps. Grabs run on the caller's thread and share the pull buffer with the stream under
 * pullLock. The handle, sizes and host pointers are atomics because several threads read them.
 */
#include "imaging/camera/ToupCameraThread.h"

#include "imaging/camera/CameraSettingsHost.h"
#include "imaging/camera/CameraSnapshot.h"
#include "imaging/camera/CameraSnapshotHost.h"
#include "app/FixedWaits.h"
#include "app/ImageFiles.h"
#include "imaging/stage/MovingPlatform.h"
#include "app/WaitProcessingEvents.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QImage>
#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The white balance result is not used here; this only gives the SDK a function to call.
void whiteBalanceDone(const int[3], void *)
{
}

} // namespace

ToupCameraThread::ToupCameraThread(QObject *parent)
    : QThread(parent), grabPause([](int ms) { QThread::msleep(ulong(ms)); })
{
}

ToupCameraThread::~ToupCameraThread()
{
    // The starting thread has to be finished first, or it could open a camera after the stop.
    // stopCamera then closes the handle, so closeCamera finds none and only clears opened.
    endStart();
    stopCamera();
    closeCamera();
}

void ToupCameraThread::run()
{
    // The pause before opening gives way to the program's end: a start that is interrupted
    // meanwhile opens nothing, so no camera streams into a workbench that is going away.
    QElapsedTimer clock;
    clock.start();
    // The remaining time comes from the clock, not from a count of slices, so slices that overrun
    // do not lengthen the pause. Slices of at most 20 ms let an interruption be noticed soon.
    const qint64 pause = FixedWaits::ms(2000);
    for (qint64 left = pause; left > 0 && !isInterruptionRequested(); left = pause - clock.elapsed())
        waitProcessingEvents(int(std::min<qint64>(left, 20)));
    if (isInterruptionRequested())
        return;
    openCamera(0);
}

void ToupCameraThread::endStart()
{
    // An opening already past its last interruption check runs to its end, and the loop below
    // waits for it. For a thread that was never started, wait() returns true at once.
    requestInterruption();
    // Opening may be waiting for the GUI thread (the settings step): keep events moving.
    while (!wait(10))
        QCoreApplication::processEvents();
}

void ToupCameraThread::releaseBuffers()
{
    // The stream and the grabs use the pull buffer under this lock, so it cannot be freed in the
    // middle of a pull. The null pointers left behind make later grabs return false.
    std::lock_guard<std::mutex> g(pullLock);
    delete[] pullBuffer;
    delete[] handoffBuffer;
    pullBuffer = nullptr;
    handoffBuffer = nullptr;
}

void ToupCameraThread::setStage(MovingPlatform *stage)
{
    stagePointer.store(stage);
}

MovingPlatform *ToupCameraThread::stage() const
{
    return stagePointer.load();
}

void ToupCameraThread::setSettingsHost(CameraSettingsHost *host)
{
    settingsHostPointer.store(host);
}

CameraSettingsHost *ToupCameraThread::settingsHost() const
{
    return settingsHostPointer.load();
}

void ToupCameraThread::applyStoredSettings()
{
    auto apply = [this] {
        // Read on the GUI thread, where the window installs and removes its dialog.
        if (CameraSettingsHost *host = settingsHostPointer.load())
            host->applyStoredSettings(*this);
        else
            CameraSettings::applyStored(*this);
        Toupcam_AwbInit(cameraHandle.load(), whiteBalanceDone, nullptr);
    };
    QCoreApplication *app = QCoreApplication::instance();
    // A blocking queued call made from the GUI thread to itself would deadlock, so there the step
    // runs directly. From another thread the call blocks until the step is done, which also keeps
    // the captured this valid.
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, apply, Qt::BlockingQueuedConnection);
    else
        apply();
}

// Opens the first camera found, whatever index is passed. The frame size comes first because the
// buffers depend on it, and streaming starts only once both buffers exist, since the callback
// writes into them.
void ToupCameraThread::openCamera(int)
{
    // A camera already streaming is kept: a second handle would leave the first one open, and
    // the stream with it, for as long as the program runs.
    if (cameraHandle.load() && frameWidth.load() > 0) {
        opened.store(true);
        return;
    }
    ToupcamDeviceV2 devices[TOUPCAM_MAX];
    std::memset(devices, 0, sizeof devices);
    Toupcam_EnumV2(devices);
    cameraHandle.store(Toupcam_Open(devices[0].id));
    HToupcam handle = cameraHandle.load();
    int width = 0, height = 0;
    // Without a handle the result is set to -1, so a failed opening and a failed size query share
    // one branch and one message.
    const HRESULT_TOUPCAM sized = handle ? Toupcam_get_Size(handle, &width, &height) : -1;
    if (!handle || sized < 0 || width <= 0 || height <= 0) {
        qDebug() << "failed to get size, hr" << sized;
        opened.store(true);
        return;
    }
    Q_EMIT frameSizeKnown(width, height);
    Toupcam_put_AutoExpoEnable(handle, 0);
    bool allocated;
    {
        // Buffers and frame size change under one lock, so a grab cannot combine the old size with
        // a new buffer.
        std::lock_guard<std::mutex> g(pullLock);
        delete[] pullBuffer;
        delete[] handoffBuffer;
        pullBuffer = nullptr;
        handoffBuffer = nullptr;
        // Rows are padded to a multiple of 4 bytes: a width of 1001 needs 3003 bytes per row and
        // stride() gives 3004.
        const std::size_t bytes = std::size_t(stride(width)) * std::size_t(height);
        // Zeroed: a grab before the first frame shows black, not stale memory.
        pullBuffer = new (std::nothrow) uchar[bytes]();
        handoffBuffer = new (std::nothrow) uchar[bytes]();
        // The nothrow allocations give null instead of throwing; if either is missing, streaming
        // is not started.
        allocated = pullBuffer && handoffBuffer;
        frameWidth.store(width);
        frameHeight.store(height);
    }
    if (!allocated) {
        qDebug() << "failed to malloc";
    } else if (Toupcam_StartPullModeWithCallback(handle, frameCallback, this) < 0) {
        qDebug() << "failed to start camera";
    } else {
        qDebug() << "press any key to exit";
    }
    applyStoredSettings();
    opened.store(true);
}

// Works without an open camera too, and then just frees the buffers. Clearing the handle last
// makes a second call harmless and lets openCamera open a camera again, as its early return needs
// a handle.
void ToupCameraThread::stopCamera()
{
    HToupcam handle = cameraHandle.load();
    if (handle) {
        Toupcam_Stop(handle);
        // Forgetting an open handle would keep the camera from being opened again.
        Toupcam_Close(handle);
    }
    releaseBuffers();
    cameraHandle.store(nullptr);
}

// Because the buffers stay, a grab after this still returns the frame pulled last; after
// stopCamera it returns false.
void ToupCameraThread::closeCamera()
{
    HToupcam handle = cameraHandle.load();
    if (handle)
        Toupcam_Close(handle);
    cameraHandle.store(nullptr);
    opened.store(false);
}

void ToupCameraThread::frameCallback(unsigned event, void *context)
{
    // The SDK takes a plain function, so the object comes back through the context pointer given
    // when streaming started.
    auto *camera = static_cast<ToupCameraThread *>(context);
    if (event != TOUPCAM_EVENT_IMAGE || !camera)
        return;
    camera->takeFrame();
}

void ToupCameraThread::takeFrame()
{
    HToupcam handle = cameraHandle.load();
    if (!handle)
        return;
    // Nobody looks: the frame is neither pulled nor converted (a grab pulls its own), so a
    // camera streaming behind a hidden page costs next to nothing.
    if (!smallPreviewShown.load() && !bigWindowVisible.load())
        return;
    int width, height;
    {
        // The lock covers only the pull and the copy. Swapping colours and scaling happen after
        // it, so they do not hold up a grab.
        std::lock_guard<std::mutex> g(pullLock);
        if (!pullBuffer || !handoffBuffer)
            return;
        ToupcamFrameInfoV2 info;
        std::memset(&info, 0, sizeof info);
        const HRESULT_TOUPCAM hr = Toupcam_PullImageV2(handle, pullBuffer, 24, &info);
        if (hr < 0) {
            std::printf("failed to pull image, hr = %08x\n", unsigned(hr));
            std::fflush(stdout);
            return;
        }
        // exchange() returns the old value, so the frame that finds false claims the hand-off
        // buffer. The pull has already happened by then: a dropped frame still leaves the SDK and
        // refreshes the pull buffer.
        if (frameInFlight.exchange(true)) {
            qDebug() << "camera img discard!!!";
            return;
        }
        width = frameWidth.load();
        height = frameHeight.load();
        std::memcpy(handoffBuffer, pullBuffer, std::size_t(stride(width)) * std::size_t(height));
    }
    // The hand-off buffer is ours until the flag is cleared: no new frame is copied into it.
    const QImage wrapped(handoffBuffer, width, height, stride(width), QImage::Format_RGB888);
    // The pulled bytes are in blue-green-red order. rgbSwapped() returns a new image with its own
    // pixels, so the pixmaps below do not refer to the hand-off buffer.
    const QImage screen = wrapped.rgbSwapped();
    int w = smallPreviewWidth.load(), h = smallPreviewHeight.load();
    if (w <= 0 || h <= 0) {
        w = width;
        h = height;
    }
    // This picture is sent even when only the big window is visible; the big one is an addition to
    // it.
    Q_EMIT sendBackImg(QPixmap::fromImage(screen.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    if (bigWindowVisible.load()) {
        const int bw = bigWindowWidth.load(), bh = bigWindowHeight.load();
        if (bw > 0 && bh > 0)
            Q_EMIT sendImg(QPixmap::fromImage(screen.scaled(bw, bh, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    }
}

// The closing pause runs even without a stage. A stage found moving twice costs pauses of 800, 800
// and 500, each passed through FixedWaits::ms, and the calling thread is held for all of them.
void ToupCameraThread::waitForStillStage()
{
    MovingPlatform *platform = stagePointer.load();
    while (platform && platform->isMoving())
        grabPause(FixedWaits::ms(800));
    grabPause(FixedWaits::ms(500));
}

void ToupCameraThread::pullForGrab()
{
    // The stream may not be pulling (no preview shown): take the camera's latest frame now. A
    // pull that fails leaves the frame pulled last.
    HToupcam handle = cameraHandle.load();
    // Without a handle the buffer keeps its last content, which the grab then returns. Neither the
    // hand-off buffer nor frameInFlight is touched, so a grab does not disturb a frame on its way
    // to the screen.
    if (!handle || !pullBuffer)
        return;
    ToupcamFrameInfoV2 info;
    std::memset(&info, 0, sizeof info);
    Toupcam_PullImageV2(handle, pullBuffer, 24, &info);
}

bool ToupCameraThread::grabFrameImage(QImage &out)
{
    // Waiting comes before the lock, so the stream goes on while the stage settles.
    waitForStillStage();
    std::lock_guard<std::mutex> g(pullLock);
    const int width = frameWidth.load(), height = frameHeight.load();
    if (!pullBuffer || width <= 0 || height <= 0)
        return false;
    pullForGrab();
    const QImage wrapped(pullBuffer, width, height, stride(width), QImage::Format_RGB888);
    // The wrapped image only borrows the pull buffer; the swapped copy owns its pixels and stays
    // valid after the lock is released.
    out = wrapped.rgbSwapped();
    return true;
}

bool ToupCameraThread::grabFrameMat(cv::Mat &out)
{
    waitForStillStage();
    std::lock_guard<std::mutex> g(pullLock);
    const int width = frameWidth.load(), height = frameHeight.load();
    if (!pullBuffer || width <= 0 || height <= 0)
        return false;
    pullForGrab();
    // The view needs the padded row length as its step, or each row after the first would be read
    // shifted. The conversion writes into a new matrix, so the result does not depend on the pull
    // buffer.
    const cv::Mat view(height, width, CV_8UC3, pullBuffer, std::size_t(stride(width)));
    cv::Mat rgb;
    cv::cvtColor(view, rgb, cv::COLOR_BGR2RGB);
    out = rgb;
    return true;
}

// This and the three exposure calls below return true when a handle was there; the SDK's own
// result is not passed on. On false the output values are left as they were.
bool ToupCameraThread::getExposureTimeRange(unsigned &min, unsigned &max, unsigned &def)
{
    HToupcam handle = cameraHandle.load();
    if (!handle)
        return false;
    Toupcam_get_ExpTimeRange(handle, &min, &max, &def);
    return true;
}

bool ToupCameraThread::getRealExposureTime(unsigned &time)
{
    HToupcam handle = cameraHandle.load();
    if (!handle)
        return false;
    Toupcam_get_RealExpoTime(handle, &time);
    return true;
}

bool ToupCameraThread::setAutoExposure(bool on)
{
    HToupcam handle = cameraHandle.load();
    if (!handle)
        return false;
    Toupcam_put_AutoExpoEnable(handle, on ? 1 : 0);
    return true;
}

bool ToupCameraThread::setExposureTime(unsigned time)
{
    HToupcam handle = cameraHandle.load();
    if (!handle)
        return false;
    Toupcam_put_ExpoTime(handle, time);
    return true;
}

void ToupCameraThread::setSnapshotHost(CameraSnapshotHost *host)
{
    snapshotHostPointer.store(host);
}

CameraSnapshotHost *ToupCameraThread::snapshotHost() const
{
    return snapshotHostPointer.load();
}

bool ToupCameraThread::saveCameraImage()
{
    CameraSnapshotHost *host = snapshotHostPointer.load();
    if (!host)
        return false;
    // The frame is fetched before the name, so the user is not asked for a file when there is
    // nothing to save. An empty name means cancelled and ends the call before the image is
    // composed.
    const QImage frame = host->savedImage();
    if (frame.isNull())
        return false;
    const QString name = host->askFileName();
    if (name.isEmpty())
        return false;
    const QImage image = CameraSnapshot::compose(frame, host->rulersWanted(), host->fieldOfViewX(),
                                                 host->fieldOfViewY(), host->tickMm());
    QString why;
    if (!ImageFiles::write(image, name, &why)) {
        qDebug() << "camera image not saved:" << name << why;
        return false;
    }
    return true;
}
