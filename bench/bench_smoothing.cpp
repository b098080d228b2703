/*
 * Times the smoothing and interpolation routines on synthetic frames that come from one two-sine
 * formula. Inputs are prepared before the timed loop, and the filters that take a frame by
 * reference get a fresh copy of the source on each pass, so no pass works on already filtered
 * data. The Dforg kernel cache and the Kalman instance outlive a single benchmark, so the code
 * builds or resets them itself before it relies on them.
 */
#include "processing/DforgFilter.h"
#include "processing/KarlmanFilter.h"
#include "processing/Smoothing.h"
#include "processing/SplineInterpolation.h"

#include <benchmark/benchmark.h>

#include <QVector>

#include "AloneRun.h"

#include <cmath>

namespace {
// Values stay within 20000 ± 5300, the sum of the slow and the fast amplitude. Nothing is random,
// so repeated runs see identical input.
QVector<double> frame(int n, double phase = 0.0)
{
    QVector<double> y(n);
    for (int i = 0; i < n; ++i)
        y[i] = 20000.0 + 5000.0 * std::sin(i * 0.01 + phase) + 300.0 * std::sin(i * 1.7 + phase);
    return y;
}
} // namespace

// Per finished frame on the GUI thread, kernel already cached (target ≤ 2 ms at 2048).
static void BM_ProcessingFiltersDforgCached(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QVector<double> source = frame(n);
    // Has to use the same 250 and 200.0 as the call in the loop, or the first pass would time a
    // kernel build.
    DforgFilter::buildDforgKernel(250, 200.0);
    for (auto _ : state) {
        // QVector shares storage until the first write, so the actual copy of the frame falls
        // inside the timing.
        QVector<double> y = source;
        DforgFilter::applyDforgFilter(y, 250, 200.0);
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_ProcessingFiltersDforgCached)->Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

// The same alone, as in a fresh process (AloneRun.h).
static void BM_ProcessingFiltersDforgCachedAlone(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QVector<double> source = frame(n);
    DforgFilter::buildDforgKernel(250, 200.0);
    // Allocated once out here, so the measured body copies into existing storage.
    QVector<double> y(n);
    runAlone(state, [&] {
        std::copy(source.begin(), source.end(), y.begin());
        DforgFilter::applyDforgFilter(y, 250, 200.0);
        benchmark::DoNotOptimize(y.data());
    });
}
BENCHMARK(BM_ProcessingFiltersDforgCachedAlone)->Arg(2048)->Arg(4096)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// A kernel rebuild when N or Wg changes (target ≤ 100 ms); N = 2 gives the prime length 5003.
static void BM_ProcessingFiltersDforgRebuild(benchmark::State &state)
{
    const int N = int(state.range(0));
    for (auto _ : state) {
        DforgFilter::resetCache();
        benchmark::DoNotOptimize(DforgFilter::buildDforgKernel(N, 200.0));
    }
}
BENCHMARK(BM_ProcessingFiltersDforgRebuild)->Arg(250)->Arg(2)->Unit(benchmark::kMillisecond);

// One Kalman update of a 4096-pixel frame (target ≤ 50 µs).
static void BM_ProcessingFiltersKalmanUpdate(benchmark::State &state)
{
    KarlmanFilter::resetInstance();
    KarlmanFilter *filter = KarlmanFilter::instance();
    QVector<double> a = frame(4096, 0.0);
    // One frame goes in untimed, so the loop does not measure the first update after the reset.
    filter->update(a);
    const QVector<double> source = frame(4096, 0.3);
    for (auto _ : state) {
        QVector<double> y = source;
        benchmark::DoNotOptimize(filter->update(y));
    }
}
BENCHMARK(BM_ProcessingFiltersKalmanUpdate)->Unit(benchmark::kMicrosecond);

// Savitzky-Golay at 2048 points, window 21 (target ≤ 1 ms).
static void BM_ProcessingFiltersSavitzkyGolay(benchmark::State &state)
{
    const QVector<double> source = frame(2048);
    const Eigen::VectorXd y = Eigen::Map<const Eigen::VectorXd>(source.constData(), source.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(savitzkyGolaySmooth(y, 3, 21));
}
BENCHMARK(BM_ProcessingFiltersSavitzkyGolay)->Unit(benchmark::kMicrosecond);

// Natural spline from 2048 knots onto 5801 points (target ≤ 1 ms).
static void BM_ProcessingFiltersCubicSpline(benchmark::State &state)
{
    const QVector<double> source = frame(2048);
    const Eigen::VectorXd y = Eigen::Map<const Eigen::VectorXd>(source.constData(), source.size());
    Eigen::VectorXd x(2048);
    // Knots must increase: the spacing grows from about 0.45 to 0.49, and the last knot is near
    // 1163.05. The grid below runs to 1170, so its last 42 points lie beyond the knots.
    for (int i = 0; i < 2048; ++i)
        x[i] = 200.0 + 0.45 * i + 1e-5 * i * i;
    const Eigen::VectorXd xnew = Eigen::VectorXd::LinSpaced(5801, 200.0, 1170.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(cubicSplineInterpolate(x, y, xnew, true));
}
BENCHMARK(BM_ProcessingFiltersCubicSpline)->Unit(benchmark::kMicrosecond);
