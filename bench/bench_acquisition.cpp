#include "acquisition/IdleAcquisitionHost.h"
#include "CollectThreadProbe.h"
#include "acquisition/CollectThread.h"

#include <benchmark/benchmark.h>

#include <QVector>

namespace {


// Every pixel inside the correction window, one near-identity row each.
void prepare(CollectThread &thread, int pixels, QVector<double> &frame)
{
    QVector<QVector<double>> rows;
    frame.resize(pixels);
    for (int i = 0; i < pixels; ++i) {
        rows.append({ 1e-33, -1e-28, 1e-23, -1e-18, 1e-14, -1e-9, 1.001, 3.0 });
        frame[i] = 6000.0 + double((20 * i) % 47000);
    }
    thread.setLinearityCoefficients(rows);
}

} // namespace

// The per-frame cost of the intensity linearity correction (Horner, 7 multiply-adds a pixel).
static void BM_LinearityCorrection(benchmark::State &state)
{
    IdleAcquisitionHost host;
    CollectThread thread(&host, CollectThread::LaserDrivers());
    QVector<double> frame;
    prepare(thread, int(state.range(0)), frame);
    for (auto _ : state) {
        QVector<double> y = frame;
        thread.correctNonlinearity(y);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LinearityCorrection)->Arg(2048)->Arg(4096);

// One frame through the emission path: correction and a two-part split (no receiver).
static void BM_EmitSpectrumTwoParts(benchmark::State &state)
{
    IdleAcquisitionHost host;
    CollectThread thread(&host, CollectThread::LaserDrivers());
    QVector<double> frame;
    prepare(thread, int(state.range(0)), frame);
    CollectThreadProbe::linearityCorrectionEnabled(thread).store(true);
    CollectThreadProbe::multiSpectrumCount(thread).store(2);
    const QVector<double> x(frame.size(), 1.0);
    for (auto _ : state)
        thread.emitSpectrum(x, x, frame, 2);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EmitSpectrumTwoParts)->Arg(2048)->Arg(4096);
