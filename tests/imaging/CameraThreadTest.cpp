/*
 * Drives a camera thread against a simulated camera and checks the frames, log lines and handle
 * counts that come out. A test sets the simulator up first, then opens the camera, either directly
 * with openCamera or through a thread start, and waits until frames have reached the receiver or a
 * counter has moved. Preview sizes, big-window visibility and the frameInFlight flag are shared
 * atomics that the tests write while frames are arriving, so the order of those writes matters.
 * Still images are grabbed separately from the preview path and keep the full frame size. Several
 * tests end by stopping or deleting the camera and confirming that the stream is silent
 * afterwards.
 */
#include "CameraFixture.h"

#include "imaging/stage/PlatformThread.h"

#include <QFile>
#include <QSignalSpy>

#include <opencv2/core.hpp>

namespace {

// The (x, y) a pattern pixel carries, from its red, green and blue.
bool carriesOwnCoordinates(int x, int y, int r, int g, int b)
{
    // Blue holds the low eight bits of x and green those of y; red's low nibble holds bits 8 to 11
    // of x, its high nibble those of y. Pixel (1277, 299) is therefore red 20, green 43, blue 253:
    // 4 * 256 + 253 = 1277 and 1 * 256 + 43 = 299. Coordinates up to 4095 fit.
    const int cx = b | ((r & 0x0F) << 8);
    const int cy = g | ((r >> 4) << 8);
    return cx == x && cy == y;
}

// Every pixel of an image (any format) carries its own coordinates; the first miss otherwise.
QString checkImage(const QImage &image)
{
    // An image without pixels also gives the empty string that means success, so a match proves
    // something only together with a check of the size.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (!carriesOwnCoordinates(x, y, qRed(p), qGreen(p), qBlue(p)))
                return QString("pixel %1,%2 is %3,%4,%5").arg(x).arg(y).arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
        }
    }
    return QString();
}

// Takes channel 0 as red, so a match also proves that the matrix is in RGB order, not OpenCV's
// customary BGR. The matrix has to be CV_8UC3, because at<cv::Vec3b> reinterprets the bytes
// without converting them.
QString checkMat(const cv::Mat &mat)
{
    for (int y = 0; y < mat.rows; ++y) {
        for (int x = 0; x < mat.cols; ++x) {
            const cv::Vec3b p = mat.at<cv::Vec3b>(y, x);
            if (!carriesOwnCoordinates(x, y, p[0], p[1], p[2]))
                return QString("pixel %1,%2").arg(x).arg(y);
        }
    }
    return QString();
}

} // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class CameraThreadTest : public CameraFixture
{
};

TEST_F(CameraThreadTest, PatternFramesKeepEveryPixelInPlace)
{
    // Rows are padded to a multiple of four bytes: 1278 * 3 = 3834 becomes 3836, while 1280 * 3 =
    // 3840 needs no padding. That is why both widths are run below: code that ignored the two
    // padding bytes would pass at 1280 and slant the picture at 1278.
    EXPECT_EQ(ToupCameraThread::stride(1278), 3836);
    EXPECT_EQ(ToupCameraThread::stride(1280), 3840);
    for (int width : {1278, 1280}) {
        SCOPED_TRACE(width);
        replaceCamera();
        QCoreApplication::processEvents(); // frames of the previous camera still queued
        ToupcamSim::reset();
        ToupcamSim::setPattern(true);
        ToupcamSim::setFrameSize(width, 300);
        ToupcamSim::setFrameRate(30);
        // Cleared after the queued events have run. The other way round, a late frame of the
        // previous width could land in the emptied lists and be taken for the first one of this
        // round.
        receiver.small.clear();
        receiver.big.clear();
        // Both targets at the frame's size: what is shown is what was taken.
        ownCamera->smallPreviewWidth.store(width);
        ownCamera->smallPreviewHeight.store(300);
        ownCamera->bigWindowVisible.store(true);
        ownCamera->bigWindowWidth.store(width);
        ownCamera->bigWindowHeight.store(300);
        QSize announced;
        // Declared after the variable the lambda captures, so it is destroyed first and takes the
        // connection with it before that variable goes out of scope.
        QObject listener;
        QObject::connect(camera(), &ToupCameraThread::frameSizeKnown, &listener,
                         [&](int w, int h) { announced = QSize(w, h); });
        camera()->openCamera(0);
        // No wait stands between the open and this check: the size has to be announced before
        // openCamera returns.
        EXPECT_EQ(announced, QSize(width, 300));
        ASSERT_TRUE(TestSupport::waitFor([&] { return !receiver.small.isEmpty() && !receiver.big.isEmpty(); }));
        EXPECT_EQ(receiver.small.first().size(), QSize(width, 300));
        EXPECT_EQ(checkImage(receiver.small.first()), QString());
        EXPECT_EQ(checkImage(receiver.big.first()), QString());
        QImage still;
        ASSERT_TRUE(ownCamera->grabFrameImage(still));
        EXPECT_EQ(still.size(), QSize(width, 300));
        EXPECT_EQ(checkImage(still), QString());
        cv::Mat mat;
        ASSERT_TRUE(ownCamera->grabFrameMat(mat));
        EXPECT_EQ(mat.cols, width);
        EXPECT_EQ(mat.rows, 300);
        // Checked ahead of checkMat, which reads the pixels as three 8-bit channels whatever the
        // type is.
        EXPECT_EQ(mat.type(), CV_8UC3);
        EXPECT_EQ(checkMat(mat), QString());
    }
}

TEST_F(CameraThreadTest, OneFrameInFlightAndTheBigWindowOnlyWhenVisible)
{
    ToupcamSim::setFrameSize(320, 240);
    ToupcamSim::setFrameRate(100);
    ownCamera->smallPreviewWidth.store(64);
    ownCamera->smallPreviewHeight.store(48);
    // With this off the receiver does not release frameInFlight after a frame, so the first frame
    // shown blocks the ones after it until the test clears the flag itself.
    receiver.clearsFlag = false;
    camera()->openCamera(0);
    ASSERT_TRUE(TestSupport::waitFor([] { return ToupcamSim::framesAnnounced() >= 6; }));
    // Frames kept coming; one reached the screen, the rest were dropped with the debug line.
    ASSERT_TRUE(TestSupport::waitFor([&] { return receiver.small.size() == 1; }));
    // Six announced frames less the one shown leave five to drop; four discard lines are enough to
    // pass.
    EXPECT_TRUE(TestSupport::waitFor([&] { return loggedCount("camera img discard!!!") >= 4; }));
    // Gives a second frame that was wrongly queued the chance to arrive before the count is taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.small.size(), 1);
    EXPECT_TRUE(receiver.big.isEmpty());
    EXPECT_EQ(receiver.small.first().size(), QSize(64, 48));

    // The big window visible: both targets, each at its own size.
    ownCamera->bigWindowWidth.store(200);
    ownCamera->bigWindowHeight.store(150);
    ownCamera->bigWindowVisible.store(true);
    // Released last, once the size and visibility of the big window are stored. Clearing it
    // earlier could let a frame through that still sees the window hidden, and the counts of 2 and
    // 1 below would not be met together.
    ownCamera->frameInFlight.store(false);
    ASSERT_TRUE(TestSupport::waitFor([&] { return receiver.small.size() == 2 && receiver.big.size() == 1; }));
    EXPECT_EQ(receiver.small.last().size(), QSize(64, 48));
    EXPECT_EQ(receiver.big.first().size(), QSize(200, 150));
}

TEST_F(CameraThreadTest, NoCameraEndsTheRunAndLeavesEverythingFalse)
{
    ToupcamSim::setCamera(false);
    ToupCameraThread *c = camera();
    c->start();
    ASSERT_TRUE(TestSupport::waitFor([c] { return c->isFinished(); }));
    EXPECT_TRUE(logged("failed to get size, hr"));
    // True although no camera was found, so isCameraOpen is no proof that frames can be had; the
    // failing grabs below show the difference.
    EXPECT_TRUE(c->isCameraOpen());
    QImage image(4, 4, QImage::Format_RGB888);
    // A known fill makes it visible that a failed grab leaves the caller's image as it was.
    image.fill(Qt::red);
    EXPECT_FALSE(ownCamera->grabFrameImage(image));
    EXPECT_EQ(image.pixel(0, 0), QColor(Qt::red).rgb());
    cv::Mat mat;
    EXPECT_FALSE(ownCamera->grabFrameMat(mat));
    EXPECT_TRUE(mat.empty());
    // Emptied here so that the last check proves the four exposure calls returned false without
    // calling into the camera library.
    ToupcamSim::clearLog();
    unsigned a = 0, b = 0, d = 0;
    EXPECT_FALSE(ownCamera->getExposureTimeRange(a, b, d));
    EXPECT_FALSE(ownCamera->getRealExposureTime(a));
    EXPECT_FALSE(ownCamera->setAutoExposure(true));
    EXPECT_FALSE(ownCamera->setExposureTime(1000));
    EXPECT_TRUE(ToupcamSim::callLog().isEmpty());
}

TEST_F(CameraThreadTest, SizeAndStartFailures)
{
    ToupcamSim::setFailGetSize(true);
    camera()->openCamera(0);
    EXPECT_TRUE(logged("failed to get size, hr"));
    EXPECT_TRUE(camera()->isCameraOpen());
    QImage image;
    EXPECT_FALSE(ownCamera->grabFrameImage(image));

    // The failed attempt still counts as open, so it is stopped before the next try starts from a
    // clean state.
    ownCamera->stopCamera();
    ToupcamSim::setFailGetSize(false);
    ToupcamSim::setFailStartPull(true);
    ToupcamSim::clearLog();
    camera()->openCamera(0);
    EXPECT_TRUE(logged("failed to start camera"));
    // The stored settings are applied all the same: automatic exposure, manual white balance.
    const QStringList calls = settingCalls();
    EXPECT_TRUE(calls.contains("Toupcam_put_AutoExpoEnable|1"));
    EXPECT_TRUE(calls.contains("Toupcam_put_TempTint|6235|1104"));
    // Pins the order as well as the content: the white balance call comes after the other
    // settings.
    EXPECT_EQ(calls.last(), "Toupcam_AwbInit");
    EXPECT_EQ(ToupcamSim::framesAnnounced(), 0);
}

TEST_F(CameraThreadTest, ASecondOpenKeepsTheStreamingCamera)
{
    ToupcamSim::setFrameSize(160, 120);
    camera()->openCamera(0);
    ASSERT_TRUE(TestSupport::waitFor([&] { return receiver.small.size() >= 1; }));
    const HToupcam first = ownCamera->cameraHandle.load();
    camera()->openCamera(0);
    EXPECT_EQ(ToupcamSim::openHandles(), 1);
    EXPECT_EQ(ownCamera->cameraHandle.load(), first);
    // Counted after the second open, so the wait below needs a frame that arrived later: the
    // stream itself survived, not just the handle value.
    const int shown = receiver.small.size();
    ASSERT_TRUE(TestSupport::waitFor([&] { return receiver.small.size() > shown; }));
}

TEST_F(CameraThreadTest, AStartEndedDuringItsPauseOpensNothing)
{
    // A pause no busy machine gets through before the end is asked for.
    FixedWaits::setScale(100.0);
    ToupCameraThread *c = camera();
    c->start();
    // Nothing waits between this call and the isRunning check, so endStart must itself return with
    // the thread ended, cutting the long pause short.
    c->endStart();
    EXPECT_FALSE(c->isRunning());
    EXPECT_EQ(ToupcamSim::openHandles(), 0);
    EXPECT_FALSE(c->isCameraOpen());
}

TEST_F(CameraThreadTest, AFailedPullSkipsOneFrame)
{
    ToupcamSim::setFrameSize(160, 120);
    ToupcamSim::failNextPulls(1);
    camera()->openCamera(0);
    // Two shown frames also prove that the failed pull did not leave frameInFlight set, which
    // would block the frames after it. With the one that failed, at least three must have been
    // announced.
    ASSERT_TRUE(TestSupport::waitFor([&] { return receiver.small.size() >= 2; }));
    EXPECT_GE(ToupcamSim::framesAnnounced(), 3);
}

TEST_F(CameraThreadTest, RestartTwiceKeepsOneHandleAndNoCallbackAfterStop)
{
    ToupcamSim::setFrameSize(320, 240);
    ToupcamSim::setFrameRate(60);
    ToupCameraThread *c = camera();
    c->openCamera(0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Taken anew in each round, so the second round passes only if the restarted camera
        // delivers a fresh frame.
        const int shown = receiver.small.size();
        ASSERT_TRUE(TestSupport::waitFor([&] { return receiver.small.size() > shown; }));
        // Without this the search for Toupcam_Stop in the second round could find the entry of the
        // first.
        ToupcamSim::clearLog();
        ownCamera->stopCamera();
        EXPECT_EQ(ownCamera->pullBuffer, nullptr);
        EXPECT_EQ(ToupcamSim::openHandles(), 0);
        const int announced = ToupcamSim::framesAnnounced();
        // At 60 frames a second 50 ms covers about three frame periods, enough for a stream that
        // was still running to show itself.
        QThread::msleep(50);
        EXPECT_EQ(ToupcamSim::framesAnnounced(), announced);
        const QStringList log = ToupcamSim::callLog();
        const int stop = log.indexOf("Toupcam_Stop");
        ASSERT_GE(stop, 0);
        EXPECT_EQ(log.mid(stop).filter("callback").size(), 0);
        // A frame accepted shortly before the stop may have left the flag set, and the reopened
        // camera would then drop its frames.
        ownCamera->frameInFlight.store(false);
        c->openCamera(0);
        EXPECT_EQ(ToupcamSim::openHandles(), 1);
    }
    c->closeCamera();
    EXPECT_EQ(ToupcamSim::openHandles(), 0);
    EXPECT_FALSE(c->isCameraOpen());
    EXPECT_EQ(ownCamera->cameraHandle.load(), nullptr);
}

TEST_F(CameraThreadTest, GrabWaitsUntilTheStageStandsStill)
{
    FixedWaits::setScale(1.0);
    sandbox->store()->setMotorAxisType(3);
    ASSERT_TRUE(ZMotionSim::loadScenario(R"({"unitsPerSpeed":50})"));
    MovingPlatform *stage = theStage();
    ASSERT_EQ(stage->open(), 1);
    ToupcamSim::setFrameSize(160, 120);
    camera()->openCamera(0);
    ASSERT_TRUE(TestSupport::waitFor([&] { return !receiver.small.isEmpty(); }));
    QList<int> pauses;
    // Records the pause asked for but sleeps an eighth of it, so 800 ms takes 100 ms. It must
    // still sleep for a while, as the simulated stage moves in real time and the grab polls it
    // between pauses.
    ownCamera->grabPause = [&pauses](int ms) {
        pauses << ms;
        QThread::msleep(ulong(ms / 8));
    };
    // 500 units at 20 × 50 units/s: about half a second of motion.
    EXPECT_EQ(stage->moveTo(0, 500.0f), 0);
    QImage image;
    EXPECT_TRUE(ownCamera->grabFrameImage(image));
    // At least one 800 ms pause while the stage moves, then a single one of 500 ms after it has
    // stopped. A grab that ignored the motion would give fewer.
    ASSERT_GE(pauses.size(), 2);
    EXPECT_EQ(pauses.last(), 500);
    for (int i = 0; i + 1 < pauses.size(); ++i)
        EXPECT_EQ(pauses[i], 800);
    // Read right after the grab: the stage must already have arrived when the image is taken.
    EXPECT_DOUBLE_EQ(ZMotionSim::demandPosition(0), 500.0);
    EXPECT_TRUE(TestSupport::waitFor([stage] { return !stage->platformThread->isRunning(); }));
}

TEST_F(CameraThreadTest, SceneFollowsTheStageAndBlursAwayFromFocus)
{
    ToupcamSim::setFrameSize(200, 150);
    ToupcamSim::setFocus(2.0, 20.0, 1000.0);
    double where[3] = {0.0, 0.0, 2.0};
    // The provider can be called from another thread while the test changes the position, so both
    // sides take this lock.
    QMutex whereLock;
    ToupcamSim::setScenePositionProvider([&](double mm[3]) {
        QMutexLocker locker(&whereLock);
        std::copy(where, where + 3, mm);
        return true;
    });
    ownCamera->grabPause = [](int) {};
    camera()->openCamera(0);
    auto settledGrab = [&](double x, double z) {
        {
            QMutexLocker locker(&whereLock);
            where[0] = x;
            where[2] = z;
        }
        // The next frame may already have been made at the old position, so two further
        // announcements are awaited before grabbing.
        const int seen = ToupcamSim::framesAnnounced();
        EXPECT_TRUE(TestSupport::waitFor([seen] { return ToupcamSim::framesAnnounced() >= seen + 2; }));
        QImage image;
        EXPECT_TRUE(ownCamera->grabFrameImage(image));
        return image;
    };
    const QImage origin = settledGrab(0.0, 2.0);
    const QImage shifted = settledGrab(0.05, 2.0); // 50 pixels to the right
    // Stops at x = 149 because the comparison reads x + 50, and 199 is the last column of the
    // 200-pixel frame. The steps of 7 and 5 sample 22 * 30 = 660 pixels.
    for (int y = 0; y < 150; y += 7)
        for (int x = 0; x < 150; x += 5)
            ASSERT_EQ(shifted.pixel(x, y), origin.pixel(x + 50, y)) << x << "," << y;
    // Sums the green differences between horizontal neighbours; blur evens neighbours out and
    // lowers the sum. Starts at x = 1 because each pixel is compared with the one to its left.
    auto roughness = [](const QImage &image) {
        double sum = 0.0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 1; x < image.width(); ++x)
                sum += std::abs(qGreen(image.pixel(x, y)) - qGreen(image.pixel(x - 1, y)));
        return sum;
    };
    // Same x as the first image and 0.3 away in z, so the lower roughness comes from focus and not
    // from other scenery.
    const QImage blurred = settledGrab(0.0, 2.3);
    EXPECT_LT(roughness(blurred), 0.5 * roughness(origin));
}

TEST_F(CameraThreadTest, ScenarioFileNamedByTheEnvironment)
{
    const QString path = TestSupport::makeTempDir("camera") + "/camera.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"width":1278,"height":10,"pattern":true})");
    file.close();
    const QByteArray previous = qgetenv("TARVEX_SIM_CAMERA");
    qputenv("TARVEX_SIM_CAMERA", path.toLocal8Bit());
    QSize announced;
    QObject listener;
    QObject::connect(camera(), &ToupCameraThread::frameSizeKnown, &listener,
                     [&](int w, int h) { announced = QSize(w, h); });
    camera()->openCamera(0);
    // The environment belongs to the whole process, so it is put back as soon as the open has read
    // the scenario; later tests would otherwise pick up this file.
    qputenv("TARVEX_SIM_CAMERA", previous);
    EXPECT_EQ(announced, QSize(1278, 10));
}

TEST_F(CameraThreadTest, StageThreadInCameraModeStartsTheCameraOnce)
{
    ToupcamSim::setFrameSize(64, 48);
    MovingPlatform *stage = theStage();
    stage->platformThread->mode.store(PlatformThread::StartCamera);
    stage->platformThread->start();
    ASSERT_TRUE(TestSupport::waitFor([stage] { return stage->platformThread->mode.load() == PlatformThread::CameraStarted; }));
    ToupCameraThread *c = camera();
    // The camera thread's run finishes while the camera stays open: it does the opening, and
    // frames keep arriving without it, as the wait for a preview below confirms.
    ASSERT_TRUE(TestSupport::waitFor([c] { return c->isFinished() && c->isCameraOpen(); }));
    EXPECT_EQ(ToupcamSim::openHandles(), 1);
    EXPECT_TRUE(TestSupport::waitFor([&] { return !receiver.small.isEmpty(); }));
    // In mode 2 a run waits for the stage again and reports the end of the move.
    EXPECT_TRUE(TestSupport::waitFor([stage] { return !stage->platformThread->isRunning(); }));
    QSignalSpy finished(stage->platformThread, &PlatformThread::signal_moveFinish);
    // Calling start on a QThread that is still running does nothing, hence the wait for the first
    // run to end before this second one.
    stage->platformThread->start();
    EXPECT_TRUE(TestSupport::waitFor([&] { return finished.count() == 1; }));
}

TEST_F(CameraThreadTest, FramesGoToTheCameraThatOpenedAndItsEndClosesTheStream)
{
    ToupcamSim::setFrameSize(160, 120);
    // A second camera beside the test's: never opened, it takes no frame and grabs none.
    ToupCameraThread other;
    QList<QSize> otherFrames;
    QObject::connect(&other, &ToupCameraThread::sendBackImg, &receiver,
                     [&](const QPixmap &p) { otherFrames << p.size(); });
    other.smallPreviewWidth.store(32);
    other.smallPreviewHeight.store(24);
    ownCamera->smallPreviewWidth.store(80);
    ownCamera->smallPreviewHeight.store(60);
    camera()->openCamera(0);
    ASSERT_TRUE(TestSupport::waitFor([&] { return receiver.small.size() >= 2; }));
    // Scaled to the opener's own preview size, not the other's.
    EXPECT_EQ(receiver.small.first().size(), QSize(80, 60));
    EXPECT_TRUE(otherFrames.isEmpty());
    // The flag belongs to one camera object: frames of the streaming camera must not mark this one
    // as busy.
    EXPECT_FALSE(other.frameInFlight.load());
    EXPECT_EQ(other.cameraHandle.load(), nullptr);
    QImage image;
    EXPECT_FALSE(other.grabFrameImage(image));
    EXPECT_TRUE(ownCamera->grabFrameImage(image));
    EXPECT_EQ(image.size(), QSize(160, 120));

    // Deleting a streaming camera ends its stream and closes its handle: no callback comes after.
    ownCamera->stopCamera();
    // Held by pointer so that the destructor can be run at a chosen moment, in the middle of
    // streaming and without a stopCamera before it.
    auto solo = std::make_unique<ToupCameraThread>();
    solo->openCamera(0);
    ASSERT_EQ(ToupcamSim::openHandles(), 1);
    const int before = ToupcamSim::framesAnnounced();
    // Makes sure the stream is live before the deletion; otherwise the silence checked afterwards
    // would prove little.
    ASSERT_TRUE(TestSupport::waitFor([before] { return ToupcamSim::framesAnnounced() > before; }));
    solo.reset();
    EXPECT_EQ(ToupcamSim::openHandles(), 0);
    // Cleared after the deletion, so a callback entry found at the end can only be a late one.
    ToupcamSim::clearLog();
    const int announced = ToupcamSim::framesAnnounced();
    QThread::msleep(50);
    EXPECT_EQ(ToupcamSim::framesAnnounced(), announced);
    EXPECT_TRUE(ToupcamSim::callLog().filter("callback").isEmpty());
}
