/*
 * Times the processing of a whole record page: 100 synthetic spectra go through interpolation,
 * baseline, smoothing and normalisation. A host with fixed answers takes the window's place, and
 * the panel built on it can reach the store, the plot and the chain settings through it. Each
 * record is put into both the store and the panel before the loop starts. Nothing is reset between
 * rounds, so later rounds process the same records again.
 */
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "processing/ProcessingChainSettings.h"
#include "ui/records/RecordPageHost.h"
#include "ScriptedPrompter.h"

#include <benchmark/benchmark.h>

#include "ui/plots/QcpInclude.h"

#include <cmath>

namespace {

// Interpolation onto 200..3100 every 0.5 (5801 points), airPLS, SG window 11, maximum normalisation.
ProcessingSettings benchChain()
{
    ProcessingSettings settings;
    ProcessingChainSettings &s = settings.chain;
    {
        s.autoProcess = true;
        s.interpolate = true;
        s.interpStart = 200;
        s.interpEnd = 3100;
        s.interpStep = 0.5;
        s.baseline = true;
        s.baselineMethod = 0;
        s.baselineLambda = 100000;
        s.baselineOrder = 2;
        s.smooth = true;
        s.smoothMethod = 1;
        s.smoothLambda = 11;
        s.smoothOrder = 2;
        s.normalize = true;
        s.normalizationType = 0;
    }
    return settings;
}

class PreprocessBenchHost : public RecordPageHost
{
public:
    PreprocessBenchHost()
    {
        plot.resize(1200, 800);
        // The result is dropped; the call comes in the constructor body, when the store and plot
        // members already exist.
        spectrumPlotter();
    }
    DataSource *recordStore() override { return &store; }
    DataSourcePanel *recordPanel() override { return panel; }
    PeakMarkingControls *peakControls() override { return nullptr; }
    QCustomPlot *currentPlot() override { return &plot; }
    void resetCurrentPlotItems() override { plot.clearItems(); }
    int currentDisplayMode() const override { return 3; }
    int currentPlotScaleMode() const override { return 1; }
    QUuid liveRecordId() const override { return QUuid(); }
    int currentRunningMode() const override { return 1; }
    int chosenRunningMode() const override { return 1; }
    bool wideRangeDevice() const override { return false; }
    void startFillPeakTimer() override {}
    void setSaveFileName(const QString &) override {}
    ProcessingSettings processingSettings() const override { return benchChain(); }
    QString centreWavelengthText() const override { return "785"; }
    bool exportRounding(int *) const override { return false; }
    void showNotice(const QString &, int) override {}

    DataSource store;
    QCustomPlot plot;
    DataSourcePanel *panel = nullptr;
};

} // namespace

// Every record of the page processed again (target <= 40 ms per record).
static void BM_RecordsPreprocessAll(benchmark::State &state)
{
    ConfigManager::getInstance()->setXAxisType(2);
    ConfigManager::getInstance()->setNormalization(true, 0, 0, 0);
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    PreprocessBenchHost host;
    DataSourcePanel panel(&host);
    host.panel = &panel;
    for (int r = 0; r < 100; ++r) {
        SpectrumArraySet a;
        for (int k = 0; k < 2048; ++k) {
            // Shifts run from 150 to 3200, wider than the interpolation range of 200 to 3100, so
            // each target point lies inside the data.
            const double shift = 150 + 3050.0 * k / 2047;
            // Turns a shift back into a wavelength for 785 nm excitation: 150 gives 1e7 /
            // (12738.85 - 150) = 794.35 nm.
            a.wavelengths.append(1e7 / (1e7 / 785.0 - shift));
            // The peak centre moves by one point per record, from 700 to 799, so no two records
            // are alike.
            a.rawSpectra.append(2000 + 800 * std::exp(-std::pow((k - 700 - r) / 9.0, 2)) + 0.5 * k);
            a.darkSpectra.append(100);
        }
        SpectrumRecord record;
        record[RecordKey::Id] = QUuid::createUuid();
        record[RecordKey::Name] = QString("r%1").arg(r);
        host.store.append(a, record);
        panel.addSpectrumItem(record, false);
    }
    for (auto _ : state)
        panel.preHandlingAllMenu();
    state.SetItemsProcessed(state.iterations() * 100);
    // Inverting the rate gives the time per record, held in seconds: 300 records in 6 s yield
    // 0.02.
    state.counters["ms_per_record"] =
        benchmark::Counter(state.iterations() * 100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The panel is a local declared after the host and is destroyed first, so the host lets go of
    // it here.
    host.panel = nullptr;
    Prompter::setInstance(nullptr);
}
BENCHMARK(BM_RecordsPreprocessAll)->Unit(benchmark::kMillisecond)->Iterations(3);
