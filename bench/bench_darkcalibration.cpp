// The dark-noise calibration: the per-pixel line fit over a whole detector, the
// sweep's own work per frame (read and sum) on a device that answers at once,
// and a whole sweep with real integration sleeps, whose time beyond the device's
// own (Σ t·M integrating plus 100 + 20 ms settling per step) is its overhead.
#include "acquisition/DarkCalibrateThread.h"
#include "acquisition/DarkPixelFit.h"
#include "acquisition/DarkSweepResults.h"
#include "app/FixedWaits.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include "BenchSimDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

namespace {

QString openDarkDevice(int pixels, double latencyFactor)
{
    ZelSimDeviceScript s;
    s.channels = { { "BDARK", "BD~0001" } };
    s.pixelCount = pixels;
    s.dataType = 1;
    s.noiseSigma = 2.0;
    s.readLatencyFactor = latencyFactor;
    return openBenchDevice(s);
}

// All pixels of one sweep: args pixels, steps.
void BM_FitDarkPixelAll(benchmark::State &state)
{
    const int pixels = int(state.range(0));
    const int steps = int(state.range(1));
    const QVector<double> times = DarkCalibrateThread::stepTimes(10, 5000, steps);
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 2.0);
    QVector<QVector<double>> y(pixels, QVector<double>(steps));
    for (int j = 0; j < pixels; ++j)
        for (int b = 0; b < steps; ++b)
            y[j][b] = 900.0 + j * 0.1 + (0.05 + j * 1e-5) * times[b] + noise(rng);
    DarkSweepResults results;
    for (auto _ : state) {
        results.clear();
        for (int j = 0; j < pixels; ++j)
            fitDarkPixel(times, y[j], 1, results);
        benchmark::DoNotOptimize(results.slopes.data());
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_FitDarkPixelAll)->Args({ 2048, 16 })->Args({ 4096, 64 })->Unit(benchmark::kMillisecond);

// One frame of the sweep: read (no latency) and add into the step's sum.
void BM_DarkSweepFrame(benchmark::State &state)
{
    const QString key = openDarkDevice(2048, 0.0);
    QVector<double> frame(2048, 0.0), sum(2048, 0.0);
    for (auto _ : state) {
        if (!DarkCalibrateThread::addFrame(key, frame, sum)) {
            state.SkipWithError("read failed");
            break;
        }
    }
    benchmark::DoNotOptimize(sum.data());
    SpectrometerManager::resetInstance();
}
BENCHMARK(BM_DarkSweepFrame)->Unit(benchmark::kMicrosecond);

// A whole sweep (min 1 ms, max 100 ms, 16 steps, 3 frames) on a device whose
// reads last their integration time; "overhead" is the share of the wall time
// beyond Σ t·M + N·120 ms; "overhead_after_restore_pct" counts the device's
// 100 ms pause for the user's integration time at the end as device time too.
void BM_DarkSweepWithSleeps(benchmark::State &state)
{
    FixedWaits::setScale(1.0);
    const QString key = openDarkDevice(2048, 1.0);
    const int n = 16, m = 3;
    const QVector<double> times = DarkCalibrateThread::stepTimes(1, 100, n);
    double deviceMs = n * 120.0;
    for (double t : times)
        deviceMs += t * m;
    double lastOverhead = 0;
    double lastAfterRestore = 0;
    for (auto _ : state) {
        DarkCalibrateThread thread(1, 100, n, m);
        thread.setDevice(key, 250000);
        const auto start = std::chrono::steady_clock::now();
        thread.start();
        thread.wait();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        lastOverhead = (ms - deviceMs) / deviceMs;
        lastAfterRestore = (ms - deviceMs - 100.0) / (deviceMs + 100.0);
        if (thread.outcome() != DarkCalibrateThread::Completed)
            state.SkipWithError("sweep did not complete");
    }
    state.counters["device_ms"] = deviceMs;
    state.counters["overhead_pct"] = 100.0 * lastOverhead;
    state.counters["overhead_after_restore_pct"] = 100.0 * lastAfterRestore;
    SpectrometerManager::resetInstance();
}
BENCHMARK(BM_DarkSweepWithSleeps)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
