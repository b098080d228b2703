#include "imaging/algorithms/AlgorithmClass.h"
#include "ui/imaging/CameraPreview.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "imaging/algorithms/FocusMeasures.h"
#include "imaging/scan/HyperspectralMap.h"
#include "imaging/stage/MovingPlatform.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"
#include "imaging/algorithms/StitchingRun.h"
#include "imaging/algorithms/StitchingSteps.h"
#include "imaging/camera/ToupCameraThread.h"
#include "platform/toupcam/ToupcamSim.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QImage>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

// A camera opened on the simulated camera at the size, with one frame delivered and no more
// for a long while, so the benchmark calls the frame callback itself.
std::unique_ptr<ToupCameraThread> openCamera(int width, int height)
{
    ToupcamSim::reset();
    ToupcamSim::setFrameSize(width, height);
    ToupcamSim::setFrameRate(0.001);
    ToupcamSim::setPattern(true);
    auto camera = std::make_unique<ToupCameraThread>();
    camera->openCamera(0);
    while (ToupcamSim::framesAnnounced() < 1)
        QThread::msleep(1);
    camera->smallPreviewWidth.store(640);
    camera->smallPreviewHeight.store(480);
    camera->bigWindowWidth.store(1280);
    camera->bigWindowHeight.store(960);
    camera->bigWindowVisible.store(true);
    return camera;
}

} // namespace

// One accepted frame to both previews: pull, hand-off copy, colour swap, two fast-scaled
// pixmaps (small 640 × 480, big window 1280 × 960). Target ≤ 10 ms at 1920 × 1080.
static void BM_CameraFrameToBothPreviews(benchmark::State &state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    std::unique_ptr<ToupCameraThread> camera = openCamera(width, height);
    for (auto _ : state) {
        camera->frameInFlight.store(false);
        ToupCameraThread::frameCallback(TOUPCAM_EVENT_IMAGE, camera.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ToupCameraThread::stride(width) * height);
    camera.reset();
    ToupcamSim::reset();
}
BENCHMARK(BM_CameraFrameToBothPreviews)->Args({1920, 1080})->Args({2592, 1944})->Unit(benchmark::kMillisecond);

// The same frame taken by the real previews and painted: the small preview keeps the frame and
// paints its overlays into it, both previews paint their labels (640 × 480 and 1280 × 960).
static void BM_CameraFrameIntoPaintedPreviews(benchmark::State &state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    std::unique_ptr<ToupCameraThread> camera = openCamera(width, height);
    CameraPreview small;
    BigWindowCameraPreview big;
    small.setMinimumSize(1, 1);
    big.setMinimumSize(1, 1);
    small.setGeometry(0, 0, 640, 480);
    big.setGeometry(0, 0, 1280, 960);
    small.connectCamera(camera.get());
    big.connectCamera(camera.get());
    for (QWidget *preview : std::initializer_list<QWidget *>{&small, &big})
        static_cast<CameraPreviewBase *>(preview)->setFieldOfView(1.0, 0.75);
    small.setCrosshairVisible(true);
    big.setCrosshairVisible(true);
    QImage smallScreen(640, 480, QImage::Format_RGB32), bigScreen(1280, 960, QImage::Format_RGB32);
    for (auto _ : state) {
        camera->frameInFlight.store(false);
        // Emitted on this thread: both previews take the frame at once.
        ToupCameraThread::frameCallback(TOUPCAM_EVENT_IMAGE, camera.get());
        small.render(&smallScreen);
        big.render(&bigScreen);
        benchmark::DoNotOptimize(small.savedImage.constBits());
    }
    camera.reset();
    ToupcamSim::reset();
}
BENCHMARK(BM_CameraFrameIntoPaintedPreviews)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// A dropped frame (one still in flight): the pull only.
static void BM_CameraFrameDropped(benchmark::State &state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    std::unique_ptr<ToupCameraThread> camera = openCamera(width, height);
    camera->frameInFlight.store(true);
    for (auto _ : state)
        ToupCameraThread::frameCallback(TOUPCAM_EVENT_IMAGE, camera.get());
    camera.reset();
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

namespace {

// A finished 100 × 100 grid scan of 2048-pixel spectra in a record store: the group record and
// its points in visiting order, each a Gaussian peak whose height varies over the grid.
struct MapScan
{
    DataSource store;
    QUuid group = QUuid::createUuid();

    MapScan(int rows, int columns, int pixels)
    {
        ConfigManager::getInstance()->setXAxisType(1);
        SpectrumArraySet a;
        for (int i = 0; i < pixels; ++i)
            a.processedWavelengths.append(400.0 + 0.2 * i);
        a.wavelengths = a.processedWavelengths;
        a.processedSpectra.resize(pixels);
        SpectrumRecord g;
        g[RecordKey::Id] = group;
        g[RecordKey::GroupId] = group;
        store.append(a, g);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                const double height = 1000.0 + 50.0 * r + 20.0 * c;
                for (int i = 0; i < pixels; ++i) {
                    const double d = (a.processedWavelengths[i] - 600.0) / 4.0;
                    a.processedSpectra[i] = 100.0 + height * std::exp(-0.5 * d * d);
                }
                SpectrumRecord p;
                p[RecordKey::Id] = QUuid::createUuid();
                p[RecordKey::GroupId] = group;
                p[RecordKey::Row] = QString::number(r);
                p[RecordKey::Column] = QString::number(c);
                store.append(a, p);
            }
    }
};

MapScan &mapScan()
{
    static MapScan scan(100, 100, 2048);
    return scan;
}

} // namespace

// One map build over a 100 × 100 scan of 2048-pixel spectra (argument 0 peak intensity with the
// default one-pixel smoothing, 1 peak area): member lookup, values, scaling, image and the ×10
// enlargement. Target ≤ 150 ms per build.
static void BM_HyperspectralMapBuild(benchmark::State &state)
{
    MapScan &scan = mapScan();
    HyperspectralMap::MapSettings s;
    s.quantity = state.range(0) == 0 ? HyperspectralMap::Quantity::PeakIntensity : HyperspectralMap::Quantity::PeakArea;
    s.position = 600.0;
    s.start = 590.0;
    s.end = 610.0;
    for (auto _ : state) {
        const HyperspectralMap::MapResult map = HyperspectralMap::buildMap(scan.store, scan.group, s);
        benchmark::DoNotOptimize(map.image.constBits());
    }
}
BENCHMARK(BM_HyperspectralMapBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The smoothing alone on the 100 × 100 map (range 3, level 2).
static void BM_HyperspectralMapSmoothing(benchmark::State &state)
{
    QImage map(100, 100, QImage::Format_RGB888);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            map.setPixel(x, y, HyperspectralMap::colourTable(0)[(x + y) % 256]);
    for (auto _ : state) {
        const QImage out = HyperspectralMap::smoothImage(map, 3, 2, int(state.range(0)));
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_HyperspectralMapSmoothing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
    std::unique_ptr<ToupCameraThread> camera = openCamera(1920, 1080);
    camera->grabPause = [](int) {};
    MovingPlatform stage;
    StageCameraFocusRig rig(stage, *camera);
    for (auto _ : state) {
        double score = 0;
        benchmark::DoNotOptimize(rig.score(FocusMeasure::LaplacianEnergy, score));
        benchmark::DoNotOptimize(score);
    }
    camera.reset();
    ToupcamSim::reset();
}
BENCHMARK(BM_AutoFocusScoredFrame)->Unit(benchmark::kMillisecond);

// ---- stitching -------------------------------------------------------------------------------

// A 5 × 5 set of 1280 × 960 tiles with 20 % overlap (1024 and 768 px apart) cut from one smooth
// random texture, stitched by least squares. Target ≤ 30 s; the process's peak memory is reported.
static void BM_AutoStitching5x5(benchmark::State &state)
{
    QTemporaryDir dir;
    cv::Mat base(420, 560, CV_8UC3);
    cv::randu(base, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::Mat texture;
    cv::resize(base, texture, cv::Size(4 * 1024 + 1280 + 80, 4 * 768 + 960 + 80), 0, 0, cv::INTER_CUBIC);
    cv::GaussianBlur(texture, texture, cv::Size(0, 0), 1.2);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            cv::imwrite(StitchingSteps::tileName(dir.path().toStdString() + "/", r * 5 + c + 1),
                        texture(cv::Rect(40 + 1024 * c, 40 + 768 * r, 1280, 960)));
    bool ok = false;
    cv::Mat panorama;
    for (auto _ : state)
        ok = StitchingRun::leastSquares(dir.path().toStdString() + "/", 5, 5, StitchingReport(), panorama);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["panorama_width"] = panorama.cols;
    if (!ok)
        state.SkipWithError("the stitching failed");
}
BENCHMARK(BM_AutoStitching5x5)->Iterations(1)->Unit(benchmark::kSecond);
