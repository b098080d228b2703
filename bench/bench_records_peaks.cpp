/*
 * Times peak marking on a synthetic spectrum and the Lorentz fit of the peaks it finds. The host
 * supplies a shown plot and stub marking controls, which answer with fixed thresholds and keep the
 * last peak list handed to them. Both benchmarks build the same spectrum; the second marks it once
 * before its loop, so only copying a peak and fitting it are timed.
 */
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/plots/PeakMarkingControls.h"
#include "records/PeakMeasurement.h"
#include "BenchRecordHost.h"

#include <benchmark/benchmark.h>

#include "ui/plots/QcpInclude.h"

#include <cmath>
#include <random>

namespace {

// Marking switched on with the SNR threshold; the table only keeps the list.
class BenchControls : public PeakMarkingControls
{
public:
    bool isPeakMarkingChecked() const override { return true; }
    bool isSnrSelected() const override { return true; }
    QString snrText() const override { return "10"; }
    QString minPeakText() const override { return "0"; }
    bool isDynamicPeakChecked() const override { return false; }
    void updatePeakTable(QVector<PeakRecord> peaks) override { last = peaks; }
    void showDynamicPeakInfo(double, double, double, double, double, double) override {}
    QVector<PeakRecord> last;
};

class PeakBenchHost : public BenchRecordHost
{
public:
    PeakBenchHost()
    {
        shownPlot.resize(1200, 800);
        shownPlot.show();
        BenchRecordHost::plot = &shownPlot;
        BenchRecordHost::controls = &peakMarking;
        scaleMode = 1;
    }
    QCustomPlot shownPlot;
    BenchControls peakMarking;
};

// 2048 points, 30 Gaussian peaks of varying height and width on a gentle slope with noise.
void spectrum(QVector<double> &x, QVector<double> &y)
{
    // The fixed seed repeats the same noise on each call.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 2.0);
    x.clear();
    y.clear();
    for (int i = 0; i < 2048; ++i) {
        x.append(400.0 + 0.25 * i);
        double v = 500.0 + 0.3 * i + noise(random);
        // Centres lie 66 points apart, from index 40 to 1954, with heights of 2000 to 3800 and
        // sigmas of 3 to 6 points. The highest top, p = 27, reaches about 3800 + 1047 = 4847,
        // below the plot's upper limit of 5000.
        for (int p = 0; p < 30; ++p)
            v += (2000.0 + 300.0 * (p % 7)) * std::exp(-0.5 * std::pow((i - 40.0 - 66.0 * p) / (3.0 + p % 4), 2));
        y.append(v);
    }
}

} // namespace

// Runs on every redraw of the record plot (target <= 25 ms).
static void BM_RecordsMarkPeaks(benchmark::State &state)
{
    ConfigManager::getInstance()->setXAxisType(1);
    PeakBenchHost host;
    QVector<double> x, y;
    spectrum(x, y);
    host.shownPlot.xAxis->setRange(x.first(), x.last());
    host.shownPlot.yAxis->setRange(0, 5000);
    for (auto _ : state) {
        // Items are dropped first so that marks from earlier rounds do not pile up on the plot;
        // the clearing is timed too.
        host.shownPlot.clearItems();
        benchmark::DoNotOptimize(host.spectrumPlotter().markPeaks(&host.shownPlot, x, y, true));
    }
    state.counters["peaks"] = host.peakMarking.last.size();
}
BENCHMARK(BM_RecordsMarkPeaks)->Unit(benchmark::kMillisecond);

// One peak's measurement and Lorentz fit (target <= 0.5 ms), over the peaks the marking found.
static void BM_RecordsFitLorentzPeak(benchmark::State &state)
{
    ConfigManager::getInstance()->setXAxisType(1);
    PeakBenchHost host;
    QVector<double> x, y;
    spectrum(x, y);
    const QVector<PeakRecord> peaks = host.spectrumPlotter().markPeaks(&host.shownPlot, x, y, true);
    // With no peaks the modulo in the loop would divide by zero.
    if (peaks.isEmpty()) {
        state.SkipWithError("no peaks found");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        // A copy is fitted, so the marked list stays as found for the next pass over it.
        PeakRecord peak = peaks[k++ % peaks.size()];
        fitLorentzPeak(x, y, peak);
        benchmark::DoNotOptimize(peak.fwhm);
    }
}
BENCHMARK(BM_RecordsFitLorentzPeak)->Unit(benchmark::kMicrosecond);
