// bench/acquisition/continuous: the continuous loop of the acquisition thread
// on a zero-latency 2048-pixel simulated device, with a device panel that is
// never busy. Per-frame cost of the external-trigger branch (read excluded),
// frames per second in free run against the 10 ms pause, CPU spent by the
// pacing wait at a 100 ms interval, and the emission with the linearity correction.
#include "acquisition/IdleAcquisitionHost.h"
#include "CollectThreadProbe.h"
#include "acquisition/CollectThread.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include "BenchSimDevice.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>
#include <ctime>
#include <sys/resource.h>

namespace {

// The neighbours as plain values; the fast-save queue is emptied now and then.
class BenchHost : public IdleAcquisitionHost
{
public:
    int triggerMode() const override { return trigger.load(); }
    void setTriggerMode(int mode) override { trigger.store(mode); }
    int collectState() const override { return state.load(); }
    void setCollectState(int value) override { state.store(value); }
    bool spectrumInProcessing() const override { return busy.load(); }
    bool fastSaveRunning() const override { return true; }
    void queueFastSave(qint64 stamp, QVector<double> spectrum) override
    {
        QMutexLocker guard(&mutex);
        stamps.append(stamp);
        spectra.append(spectrum);
        if (spectra.size() >= 4096) {
            stamps.clear();
            spectra.clear();
        }
    }

    std::atomic<int> trigger { 0 };
    std::atomic<int> state { 0 };
    std::atomic<bool> busy { false };
    QMutex mutex;
    QList<qint64> stamps;
    QList<QVector<double>> spectra;
};

// Reaches the per-frame step of the plain loop.
class BenchThread : public CollectThread
{
public:
    using CollectThread::CollectThread;
    using CollectThread::ContinuousRun;
    using CollectThread::handleContinuousFrame;
    using CollectThread::priorityControl;
};

class NoPriority : public PriorityControl
{
public:
    void raise() override {}
    void restore() override {}
};

QString openDevice(int pixels)
{
    ZelSimDeviceScript s;
    s.channels = { { "BENCH", "BBB~0001" } };
    s.pixelCount = pixels;
    s.noiseSigma = 3.0;
    s.readLatencyFactor = 0.0;
    return openBenchDevice(s);
}

// A receiver that takes each spectrum and is done with it at once.
void receiveAndClear(CollectThread &thread, BenchHost &host, std::atomic<int> *shown)
{
    QObject::connect(
        &thread, &CollectThread::singleSpecFinished, &thread,
        [&host, shown](QVector<double>, QVector<double>, QVector<double>, int) {
            host.busy.store(false);
            if (shown)
                ++*shown;
        },
        Qt::DirectConnection);
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the continuous task until `frames` spectra were shown; returns the wall seconds.
double runFrames(BenchThread &thread, int frames, std::atomic<int> &shown)
{
    shown.store(0);
    QObject stopper;  // the connection ends with it
    QObject::connect(
        &thread, &CollectThread::singleSpecFinished, &stopper,
        [&thread, &shown, frames](QVector<double>, QVector<double>, QVector<double>, int code) {
            if (code == 2 && shown.load() >= frames)
                thread.setTask(0);
        },
        Qt::DirectConnection);
    const auto start = std::chrono::steady_clock::now();
    thread.setTask(CollectThread::TaskContinuous);
    thread.start();
    thread.wait();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

void BM_ExternalTriggerFrameStep(benchmark::State &state)
{
    BenchHost host;
    host.trigger.store(2);
    BenchThread thread(&host, CollectThread::LaserDrivers {});
    CollectThreadProbe::displayEveryNFrames(thread).store(uint16_t(state.range(0)));
    receiveAndClear(thread, host, nullptr);
    NoPriority none;
    PriorityControl::Elevation elevation(&none);
    BenchThread::ContinuousRun run;
    run.x = QVector<double>(2048, 500.0);
    run.dark = QVector<double>(2048, 0.0);
    run.frame = QVector<double>(2048, 1000.0);
    for (auto _ : state) {
        run.frame[0] += 1.0;  // a frame of its own, as each read gives
        thread.handleContinuousFrame(run, elevation);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExternalTriggerFrameStep)->Name("acquisition/continuous/external_trigger_step")->Arg(0)->Arg(200);

void BM_FreeRunFramesPerSecond(benchmark::State &state)
{
    const QString key = openDevice(2048);
    BenchHost host;
    host.state.store(int(state.range(0)));  // 2: the 10 ms pause before each display
    BenchThread thread(&host, CollectThread::LaserDrivers {});
    NoPriority none;
    thread.setPriorityControl(&none);
    thread.setDeviceKey(key);
    CollectThreadProbe::deviceCount(thread).store(1);
    std::atomic<int> shown { 0 };
    receiveAndClear(thread, host, &shown);
    const int frames = 100;
    double seconds = 0.0;
    for (auto _ : state)
        seconds += runFrames(thread, frames, shown);
    state.counters["frames_per_s"] = double(frames) * double(state.iterations()) / seconds;
}
BENCHMARK(BM_FreeRunFramesPerSecond)
    ->Name("acquisition/continuous/free_run")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_PacingWaitCpu(benchmark::State &state)
{
    const QString key = openDevice(2048);
    BenchHost host;
    BenchThread thread(&host, CollectThread::LaserDrivers {});
    NoPriority none;
    thread.setPriorityControl(&none);
    thread.setDeviceKey(key);
    CollectThreadProbe::deviceCount(thread).store(1);
    CollectThreadProbe::frameIntervalMs(thread).store(100);
    std::atomic<int> shown { 0 };
    receiveAndClear(thread, host, &shown);
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        wall += runFrames(thread, 10, shown);
        cpu += cpuSeconds() - before;
    }
    // Includes the ten reads and emissions: an upper bound for the wait itself.
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_PacingWaitCpu)
    ->Name("acquisition/continuous/pacing_wait_cpu")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_EmitWithLinearityCorrection(benchmark::State &state)
{
    BenchHost host;
    BenchThread thread(&host, CollectThread::LaserDrivers {});
    const int n = 4096;
    // y' = 1.02·y − 10: every pixel inside (5000, 54000) is corrected.
    thread.setLinearityCoefficients(QVector<QVector<double>>(n, QVector<double> { 0, 0, 0, 0, 0, 0, 1.02, -10.0 }));
    CollectThreadProbe::linearityCorrectionEnabled(thread).store(true);
    receiveAndClear(thread, host, nullptr);
    const QVector<double> x(n, 500.0);
    const QVector<double> dark(n, 0.0);
    QVector<double> spectrum(n);
    for (int i = 0; i < n; ++i)
        spectrum[i] = 3000.0 + 12.0 * i;
    for (auto _ : state)
        thread.emitSpectrum(x, dark, spectrum, 2);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmitWithLinearityCorrection)->Name("acquisition/continuous/emit_linearity_4096");

} // namespace
