#include "AcquisitionHost.h"
#include "CollectThread.h"

#include <benchmark/benchmark.h>

#include <QVector>

namespace {

// The neighbours of the thread, all idle.
struct IdleHost : AcquisitionHost
{
    int triggerMode() const override { return 0; }
    void setTriggerMode(int) override {}
    int collectState() const override { return 0; }
    void setCollectState(int) override {}
    int displayMode() const override { return 1; }
    void setDeviceCount(int) override {}
    bool showDeviceTemperature() const override { return false; }
    bool timeSeriesTemperatureEnabled() const override { return false; }
    void setDeviceTemperature(float) override {}
    void setTemperatureText(const QString &) override {}
    void showTip(const QString &, int) override {}
    bool spectrumInProcessing() const override { return false; }
    bool serialSpectrometerConnected() const override { return false; }
    bool xenonFlashBoxChecked() const override { return false; }
    int batchState() const override { return 0; }
    int batchFrameCount() const override { return 0; }
    int batchFrameIndex() const override { return 0; }
    void setBatchFrameIndex(int) override {}
    int batchPixelCount() const override { return 0; }
    double *batchFrame(int) override { return nullptr; }
    void setBatchFrameNumbers(int, uint16_t, uint16_t) override {}
    int efficiencyUpdateIndex() const override { return 0; }
    void superSpeedStart() override {}
    void superSpeedFinish(qint64) override {}
    bool fastSaveRunning() const override { return false; }
    void queueFastSave(qint64, const QVector<double> &) override {}
};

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
    IdleHost host;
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
    IdleHost host;
    CollectThread thread(&host, CollectThread::LaserDrivers());
    QVector<double> frame;
    prepare(thread, int(state.range(0)), frame);
    thread.linearityCorrectionEnabled.store(true);
    thread.multiSpectrumCount.store(2);
    const QVector<double> x(frame.size(), 1.0);
    for (auto _ : state)
        thread.emitSpectrum(x, x, frame, 2);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EmitSpectrumTwoParts)->Arg(2048)->Arg(4096);
