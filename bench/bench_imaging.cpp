#include "AlgorithmClass.h"
#include "CameraPreview.h"
#include "FocusMeasures.h"
#include "MovingPlatform.h"
#include "ToupCameraThread.h"
#include "ToupcamSim.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <QImage>
#include <QWidget>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// The simulated camera opened at the size, with one frame delivered and no more for a
// long while, so the benchmark calls the frame callback itself.
void openCamera(int width, int height)
{
    ToupCameraThread::resetInstance();
    ToupcamSim::reset();
    ToupcamSim::setFrameSize(width, height);
    ToupcamSim::setFrameRate(0.001);
    ToupcamSim::setPattern(true);
    ToupCameraThread::getInstance()->openCamera(0);
    while (ToupcamSim::framesAnnounced() < 1)
        QThread::msleep(1);
    ToupCameraThread::smallPreviewWidth.store(640);
    ToupCameraThread::smallPreviewHeight.store(480);
    ToupCameraThread::bigWindowWidth.store(1280);
    ToupCameraThread::bigWindowHeight.store(960);
    ToupCameraThread::bigWindowVisible.store(true);
}

} // namespace

// One accepted frame to both previews: pull, hand-off copy, colour swap, two fast-scaled
// pixmaps (small 640 × 480, big window 1280 × 960). Target ≤ 10 ms at 1920 × 1080.
static void BM_CameraFrameToBothPreviews(benchmark::State &state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    openCamera(width, height);
    for (auto _ : state) {
        ToupCameraThread::frameInFlight.store(false);
        ToupCameraThread::frameCallback(TOUPCAM_EVENT_IMAGE, nullptr);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ToupCameraThread::stride(width) * height);
    ToupCameraThread::resetInstance();
    ToupcamSim::reset();
}
BENCHMARK(BM_CameraFrameToBothPreviews)->Args({1920, 1080})->Args({2592, 1944})->Unit(benchmark::kMillisecond);

// The same frame taken by the real previews and painted: the small preview keeps the frame and
// paints its overlays into it, both previews paint their labels (640 × 480 and 1280 × 960).
static void BM_CameraFrameIntoPaintedPreviews(benchmark::State &state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    openCamera(width, height);
    CameraPreview small;
    BigWindowCameraPreview big;
    small.setMinimumSize(1, 1);
    big.setMinimumSize(1, 1);
    small.setGeometry(0, 0, 640, 480);
    big.setGeometry(0, 0, 1280, 960);
    small.connectCamera(ToupCameraThread::getInstance());
    big.connectCamera(ToupCameraThread::getInstance());
    for (QWidget *preview : std::initializer_list<QWidget *>{&small, &big})
        static_cast<CameraPreviewBase *>(preview)->setFieldOfView(1.0, 0.75);
    small.setCrosshairVisible(true);
    big.setCrosshairVisible(true);
    QImage smallScreen(640, 480, QImage::Format_RGB32), bigScreen(1280, 960, QImage::Format_RGB32);
    for (auto _ : state) {
        ToupCameraThread::frameInFlight.store(false);
        // Emitted on this thread: both previews take the frame at once.
        ToupCameraThread::frameCallback(TOUPCAM_EVENT_IMAGE, nullptr);
        small.render(&smallScreen);
        big.render(&bigScreen);
        benchmark::DoNotOptimize(small.savedImage.constBits());
    }
    ToupCameraThread::resetInstance();
    ToupcamSim::reset();
}
BENCHMARK(BM_CameraFrameIntoPaintedPreviews)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// A dropped frame (one still in flight): the pull only.
static void BM_CameraFrameDropped(benchmark::State &state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    openCamera(width, height);
    ToupCameraThread::frameInFlight.store(true);
    for (auto _ : state)
        ToupCameraThread::frameCallback(TOUPCAM_EVENT_IMAGE, nullptr);
    ToupCameraThread::resetInstance();
    ToupcamSim::reset();
}
BENCHMARK(BM_CameraFrameDropped)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The floor: a plain copy of the same bytes.
static void BM_CameraFramePlainCopy(benchmark::State &state)
{
    const std::size_t bytes = std::size_t(ToupCameraThread::stride(int(state.range(0)))) * std::size_t(state.range(1));
    std::vector<unsigned char> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_CameraFramePlainCopy)->Args({1920, 1080})->Args({2592, 1944})->Unit(benchmark::kMillisecond);

// ---- focus measures and one scored autofocus frame ----------------------------------------------

namespace {

// A textured 1920 × 1080 frame (a fixed pseudo-random pattern), blue-green-red.
cv::Mat focusFrame()
{
    cv::Mat frame(1080, 1920, CV_8UC3);
    cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(255));
    return frame;
}

} // namespace

// Each measure on one 1920 × 1080 frame. Target ≤ 10 ms each.
static void BM_FocusMeasure(benchmark::State &state)
{
    const cv::Mat frame = focusFrame();
    double (*const measures[])(const cv::Mat &) = {FocusMeasures::sobelAbsSum, FocusMeasures::grayStdDev,
                                                   FocusMeasures::laplacianEnergy, FocusMeasures::brennerSum};
    const auto measure = measures[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(measure(frame));
}
BENCHMARK(BM_FocusMeasure)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One scored autofocus frame: the grab's conversion of the camera buffer and a measure, waits
// scaled to nothing. Target ≤ 25 ms at 1920 × 1080.
static void BM_AutoFocusScoredFrame(benchmark::State &state)
{
    openCamera(1920, 1080);
    const auto pause = ToupCameraThread::grabPause;
    ToupCameraThread::grabPause = [](int) {};
    StageCameraFocusRig rig(*MovingPlatform::getInstance(), *ToupCameraThread::getInstance());
    for (auto _ : state) {
        double score = 0;
        benchmark::DoNotOptimize(rig.score(FocusMeasure::LaplacianEnergy, score));
        benchmark::DoNotOptimize(score);
    }
    ToupCameraThread::grabPause = pause;
    ToupCameraThread::resetInstance();
    ToupcamSim::reset();
}
BENCHMARK(BM_AutoFocusScoredFrame)->Unit(benchmark::kMillisecond);
