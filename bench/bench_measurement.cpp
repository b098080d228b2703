// A finished spectrum in transmission mode through the frame conductor, from the session's answer
// to the end of the acquisition, without a device panel: the mode quantity, the automatic chain,
// the store's live record and the redraw, the follow-ups and the hub; and
// the redraw of the acquired records against a bare replot of the same curves.
#include "BenchConductor.h"
#include "app/WorkbenchCodes.h"

#include <benchmark/benchmark.h>

#include <QTreeWidget>

#include <cmath>

namespace {
// A transmission rig: the dark and white references of a broad peak over a gentle ripple.
struct Rig : BenchConductorRig
{
    QVector<double> white;

    explicit Rig(int n)
        : BenchConductorRig(RUNNING_MODE_TRANSMISSION)
    {
        ConfigManager::getInstance()->setSpecParallelMode(SyncIndependent);
        for (int i = 0; i < n; ++i) {
            x << 200.0 + 900.0 * i / (n - 1);
            dark << 1000.0 + 0.01 * i;
            y << 3000.0 + 20000.0 * std::exp(-0.5 * std::pow((i - n / 2) / 40.0, 2)) + 50.0 * std::sin(0.3 * i);
        }
        references.references(RUNNING_MODE_TRANSMISSION).dark = dark;
        references.references(RUNNING_MODE_TRANSMISSION).whiteDark = dark;
        white = y;
        for (double &v : white)
            v *= 1.5;
        references.references(RUNNING_MODE_TRANSMISSION).white = white;
        references.referenceIntegrationTimes = {1000};
    }
};
} // namespace

// The conductor's entry to the acquisition's end in transmission mode; arg 1 = 0 chain off, 1 spline
// interpolation + Whittaker smoothing + first derivative + normalisation + rounding (target:
// median <= 16.7 ms at 4096 with the chain on).
static void BM_MeasurementSpectrum(benchmark::State &state)
{
    const int n = int(state.range(0));
    Rig rig(n);
    if (state.range(1) == 1) {
        ProcessingChainSettings s;
        s.autoProcess = s.interpolate = s.splineInterpolation = true;
        s.interpStart = 200;
        s.interpEnd = 3100;
        s.interpStep = 0.5;
        s.smooth = true;
        s.smoothMethod = 0;
        s.smoothLambda = 20;
        s.smoothOrder = 2;
        s.derivative = true;
        s.normalize = true;
        rig.settings.chain = s;
        // The export settings' y rounding (mode 2), as the panel hands it on.
        rig.settings.rounding = true;
        rig.settings.roundingMode = 2;
        rig.applySettings();
    }
    rig.timeContinuousSpectra(state);
}
BENCHMARK(BM_MeasurementSpectrum)
    ->Args({2048, 0})
    ->Args({4096, 0})
    ->Args({2048, 1})
    ->Args({4096, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The pipeline alone on the transmission rig's frame (no store, no plot): arg 1 as above; arg 2
// the running mode (0 raw counts, 11 transmittance, 21 reflectance, 31 irradiance, 41
// absorbance), every mode's references taken from the rig and a flat radiometric calibration.
static void BM_MeasurementPipeline(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int mode = int(state.range(2));
    Rig rig(n);
    BenchPipelineHost host;
    host.mode = mode;
    ReferenceSlots refs;
    for (RUNNING_MODE mode : {RUNNING_MODE_TRANSMISSION, RUNNING_MODE_REFLECTION, RUNNING_MODE_RADIOMETRY,
                              RUNNING_MODE_ABSORBANCE}) {
        ModeReferences &m = refs.references(mode);
        m.dark = m.whiteDark = rig.dark;
        m.white = rig.white;
    }
    refs.radiaCalibrationX = rig.x;
    refs.radiaCalibrationY = QVector<double>(n, 1e-3);
    refs.referenceIntegrationTimes = {1000};
    ModeGathering gathering;
    MeasurementPipeline pipeline(refs, gathering, host);
    ProcessingSettings settings;
    settings.runningMode = mode;
    if (state.range(1) == 1) {
        ProcessingChainSettings &s = settings.chain;
        s.autoProcess = s.interpolate = s.splineInterpolation = true;
        s.interpStart = 200;
        s.interpEnd = 3100;
        s.interpStep = 0.5;
        s.smooth = true;
        s.smoothMethod = 0;
        s.smoothLambda = 20;
        s.smoothOrder = 2;
        s.derivative = true;
        s.normalize = true;
        settings.rounding = true;
        settings.roundingMode = 2;
    }
    pipeline.settings().set(settings);
    MeasurementFrame frame;
    frame.wavelengths = rig.x;
    frame.dark = rig.dark;
    frame.spectrum = rig.y;
    frame.code = CollectTaskContinuous;
    frame.integrationTimeUs = 1000;
    timeFrames(state, [&] { pipeline.measure(frame); });
    if (pipeline.lastResult().status != MeasurementResult::Measured)
        state.SkipWithError("the frame was not measured");
}
BENCHMARK(BM_MeasurementPipeline)
    ->ArgsProduct({{2048, 4096}, {0, 1}, {0, 11, 21, 31, 41}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A live frame's redraw with 1, 10, 100 or 1,000 checked records (arg 1 = 0): the frame shown
// and its live layer drawn, as every drawn frame of a continuous acquisition is; against a bare
// replot of the same curves (arg 1 = 1). Targets: growing as the records do (O(N), a small
// constant), at most 2 ms with 100 records, and 50 frames drawn a second (20 ms) with 1,000.
static void BM_AcquiredRecordsRedraw(benchmark::State &state)
{
    const int records = int(state.range(0));
    Rig rig(2048);
    rig.state.setCollectState(COLLECT_IDLE);
    rig.frame(CollectTaskSingle);
    DataSource &store = rig.page.store;
    for (int k = 1; k < records; ++k) {
        SpectrumRecord r;
        r[RecordKey::Name] = QString("r%1").arg(k);
        r[RecordKey::Id] = QUuid::createUuid();
        r[RecordKey::PlotColor] = QColor(Qt::magenta);
        store.append(store.arraysAt(0), r);
        rig.page.panel->addSpectrumItem(r, true);
    }
    rig.page.panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(0)->setCheckState(0, Qt::Checked);
    const QList<QVector<double>> xs = store.getXAxisList(-1);
    const QList<QVector<double>> ys = store.getYDataList(-1);
    QCustomPlot &plot = rig.page.ownPlot;
    for (auto _ : state) {
        if (state.range(1) == 0) {
            rig.page.spectrumPlotter().showAcquisition(&plot, DISPLAY_PROCESSED);
            // The plotter draws at most once a screen refresh; a frame drawn draws this.
            if (QCPLayer *live = plot.layer("live"))
                live->replot();
        } else {
            plot.clearGraphs();
            for (int k = 0; k < records; ++k) {
                QCPGraph *g = plot.addGraph();
                g->setData(xs[k], ys[k]);
            }
            plot.replot(QCustomPlot::rpRefreshHint);
        }
    }
    state.counters["graphs"] = plot.graphCount();
}
BENCHMARK(BM_AcquiredRecordsRedraw)
    ->ArgsProduct({{1, 10, 100, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
