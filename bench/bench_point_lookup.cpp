/*
 * Times wide peak detection and peak area lookup on made-up records of eight Gaussian peaks over a
 * gentle ripple, built before the timed loop so that only the library call is measured.
 */
#include "processing/PeakDetection.h"
#include "processing/PointLookup.h"

#include <benchmark/benchmark.h>

#include <QVector>

#include <cmath>

namespace {
QVector<double> peaks(int n)
{
    QVector<double> y(n);
    for (int i = 0; i < n; ++i) {
        double v = 100.0 + 20.0 * std::sin(i * 0.37);
        for (int c = 1; c <= 8; ++c)
            v += 5000.0 * std::exp(-0.5 * std::pow((i - c * n / 9.0) / 6.0, 2));
        y[i] = v;
    }
    return y;
}
} // namespace

// One run of the peak detection panel (widths 1 … 99) on a record.
static void BM_PeakDetectionWideSearch(benchmark::State &state)
{
    const QVector<double> y = peaks(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(detectWidePeaks(y, 250.0));
}
BENCHMARK(BM_PeakDetectionWideSearch)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

// The point table's area button on a record.
static void BM_PointTablePeakArea(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QVector<double> y = peaks(n);
    QVector<double> x(n);
    // With n = 2048, x runs from 100 to 1123.5, and the limits 200 and 900 fall on points 200 and
    // 1600. Peak centres lie 2048 / 9 = 227.6 points apart, so seven of the eight are inside.
    for (int i = 0; i < n; ++i)
        x[i] = 100.0 + i * 0.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(peakAreaBetween(x, y, 200.0, 900.0));
}
BENCHMARK(BM_PointTablePeakArea)->Arg(2048)->Unit(benchmark::kMicrosecond);
