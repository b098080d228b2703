// The per-frame cost of the finished-spectrum path's own work: the live filters and the
// automatic-integration grade.
#include "processing/DforgFilter.h"
#include "processing/KarlmanFilter.h"
#include "processing/ScatterCorrectionRing.h"
#include "processing/SpectrumQualityGrade.h"

#include <benchmark/benchmark.h>

#include <QVector>

#include <cmath>

namespace {
QVector<double> hubFrame(int n, double phase = 0.0)
{
    QVector<double> y(n);
    for (int i = 0; i < n; ++i)
        y[i] = 2000.0 + 30000.0 * std::exp(-0.5 * std::pow((i - n / 2) / 8.0, 2)) + 300.0 * std::sin(i * 1.7 + phase)
               + 500.0 * phase;
    return y;
}
} // namespace

// (a) filters off: the frame is only copied on its way.
static void BM_HubFiltersOff(benchmark::State &state)
{
    const QVector<double> source = hubFrame(int(state.range(0)));
    for (auto _ : state) {
        QVector<double> y = source;
        y.detach();
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_HubFiltersOff)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

// (b) Kalman and a scatter ring of 2 frames (target at 4096: <= 0.5 ms).
static void BM_HubKalmanScatter2(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QVector<double> a = hubFrame(n, 0.0), b = hubFrame(n, 1.0);
    KarlmanFilter::resetInstance();
    ScatterCorrectionRing ring;
    int k = 0;
    for (auto _ : state) {
        QVector<double> y = (k++ & 1) ? a : b;
        y = KarlmanFilter::instance()->update(y);
        y = ring.add(y, 2);
        benchmark::DoNotOptimize(y.data());
    }
    KarlmanFilter::resetInstance();
}
BENCHMARK(BM_HubKalmanScatter2)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

// (c) a full scatter ring of 50 frames (target at 4096: <= 2 ms).
static void BM_HubScatter50(benchmark::State &state)
{
    const int n = int(state.range(0));
    ScatterCorrectionRing ring;
    for (int k = 0; k < 50; ++k)
        ring.add(hubFrame(n, k * 0.1), 50);
    const QVector<double> next = hubFrame(n, 0.37);
    for (auto _ : state) {
        QVector<double> y = ring.add(next, 50);
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_HubScatter50)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

// (d) the grade alone, an airPLS fit per call (target at 4096: <= 5 ms, and not slower than
// bench_hub_airpls_scipy.py).
static void BM_HubQualityGrade(benchmark::State &state)
{
    const QVector<double> y = hubFrame(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(spectrumQualityGrade(y));
}
BENCHMARK(BM_HubQualityGrade)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Dforg with the hub's usual parameters, for the report.
static void BM_HubDforg(benchmark::State &state)
{
    const QVector<double> source = hubFrame(int(state.range(0)));
    for (auto _ : state) {
        QVector<double> y = source;
        DforgFilter::applyDforgFilter(y, 250, 200.0);
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_HubDforg)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);
