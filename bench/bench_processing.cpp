/*
 * Measures smoothing, two baseline estimates and a wavelet peak search on synthetic spectra. Each
 * benchmark builds its input from a fixed seed before timing starts, so repeated runs work on the
 * same data. The smoothing and baseline calls come in two forms, one timed by the benchmark loop
 * and one handed to runAlone; both use the same seed and parameters, which keeps their rows
 * comparable.
 */
#include "processing/Baselines.h"
#include "processing/VectorToolbox.h"
#include "processing/WaveletPeaks.h"

#include <benchmark/benchmark.h>

#include "AloneRun.h"

#include <cmath>
#include <random>

namespace {

// A Raman-like spectrum: curved fluorescence background, Lorentzian bands, Gaussian noise.
Eigen::VectorXd syntheticRaman(int n, int peakCount, unsigned seed)
{
    // The standard fixes this engine's sequence but not the distributions', so another standard
    // library may give other values for the same seed.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 40.0);
    Eigen::VectorXd y(n);
    std::vector<double> centres, heights, widths;
    // Peaks and noise draw from one generator, so changing peakCount or the order of these draws
    // also changes the noise that follows.
    for (int p = 0; p < peakCount; ++p) {
        centres.push_back(unit(rng) * n);
        heights.push_back(1000 + 9000 * unit(rng));
        widths.push_back(2 + 8 * unit(rng));
    }
    for (int i = 0; i < n; ++i) {
        // x stays from 0 to below 1 and the centres scale with n, but widths are in points: a
        // longer record keeps the background's shape while its bands become relatively narrower.
        const double x = static_cast<double>(i) / n;
        double v = 3000 + 2500 * x - 1800 * x * x + 1500 * std::exp(-std::pow((x - 0.35) / 0.3, 2));
        // A band adds its full height at its centre and half of it one width away, so widths holds
        // half-widths at half maximum.
        for (int p = 0; p < peakCount; ++p)
            v += heights[p] / (1 + std::pow((i - centres[p]) / widths[p], 2));
        y[i] = v + noise(rng);
    }
    return y;
}

void whittakerSmoothBench(benchmark::State &state)
{
    const Eigen::VectorXd y = syntheticRaman(static_cast<int>(state.range(0)), 30, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(whittakerSmooth(y, 20, 2));
}

void airPlsBench(benchmark::State &state)
{
    const Eigen::VectorXd y = syntheticRaman(static_cast<int>(state.range(0)), 30, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(computeAirPlsBaseline(y, 1e5, 2, 0.1, 0.05));
}

void psalsaBench(benchmark::State &state)
{
    const Eigen::VectorXd y = syntheticRaman(static_cast<int>(state.range(0)), 30, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(computePsalsaBaseline(y, 6e5, 0.01));
}

void whittakerSmoothAloneBench(benchmark::State &state)
{
    const Eigen::VectorXd y = syntheticRaman(static_cast<int>(state.range(0)), 30, 1);
    // The row is registered with UseManualTime, so its time is what gets set on state during this
    // call, not the library's own clock.
    runAlone(state, [&] { benchmark::DoNotOptimize(whittakerSmooth(y, 20, 2)); });
}

void airPlsAloneBench(benchmark::State &state)
{
    const Eigen::VectorXd y = syntheticRaman(static_cast<int>(state.range(0)), 30, 2);
    runAlone(state, [&] { benchmark::DoNotOptimize(computeAirPlsBaseline(y, 1e5, 2, 0.1, 0.05)); });
}

void psalsaAloneBench(benchmark::State &state)
{
    const Eigen::VectorXd y = syntheticRaman(static_cast<int>(state.range(0)), 30, 3);
    runAlone(state, [&] { benchmark::DoNotOptimize(computePsalsaBaseline(y, 6e5, 0.01)); });
}

} // namespace

// Run on every acquisition with the baseline step on, and per library entry.
BENCHMARK(whittakerSmoothBench)->Name("processing_baselines/whittakerSmooth")->Arg(2048)->Arg(5801)->Unit(benchmark::kMicrosecond);
BENCHMARK(airPlsBench)->Name("processing_baselines/computeAirPlsBaseline")->Arg(2048)->Arg(5801)->Unit(benchmark::kMicrosecond);
BENCHMARK(psalsaBench)->Name("processing_baselines/computePsalsaBaseline")->Arg(2048)->Arg(5801)->Unit(benchmark::kMicrosecond);
// The same calls alone, as in a fresh process (AloneRun.h).
BENCHMARK(whittakerSmoothAloneBench)->Name("processing_baselines/whittakerSmooth_alone")->Arg(2048)->Arg(5801)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(airPlsAloneBench)->Name("processing_baselines/computeAirPlsBaseline_alone")->Arg(2048)->Arg(5801)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(psalsaAloneBench)->Name("processing_baselines/computePsalsaBaseline_alone")->Arg(2048)->Arg(5801)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

namespace {

// Peak marking runs this on every redraw of the spectrum plot (budget about 50 ms).
void findPeaksCwtBench(benchmark::State &state)
{
    const Eigen::VectorXd y = syntheticRaman(static_cast<int>(state.range(0)), 30, 4);
    const Eigen::VectorXi widths = arange(1, static_cast<int>(state.range(1)) + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(findPeaksCwt(y, widths, 1000.0));
}

} // namespace

// Each pair is the point count, then the width limit: the first two rows differ only in widths,
// the first and third only in length.
BENCHMARK(findPeaksCwtBench)->Name("processing_cwt/findPeaksCwt")->Args({2048, 29})->Args({2048, 99})->Args({4096, 29})->Unit(benchmark::kMillisecond);
