// A finished spectrum in Raman mode through the frame conductor, from the session's answer to the
// end of the acquisition, with the quality gate of automatic integration on and the X-axis table
// and intensity calibration as the panel reads them from the program folder: the Raman quantity,
// the chain, the store's live record and the redraw; and the reads of the two calibration files
// alone, to weigh them against the pass.
#include "BenchConductor.h"
#include "ui/devicepanel/DevicePanel.h"
#include "app/CalibrationFolders.h"
#include "measurement/DeviceCorrections.h"
#include "fileformats/NumberColumnCache.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

void writeColumn(const QString &path, const QVector<double> &values)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (double v : values)
        f.write(QByteArray::number(v, 'g', 6) + "\r\n");
}

// A program folder of its own for as long as the rig stands (set before the page is made,
// given back after the panel is gone).
struct BenchAppDir
{
    QTemporaryDir appDir;
    QByteArray previousAppDir = qgetenv("TARVEX_APP_DIR");
    BenchAppDir() { qputenv("TARVEX_APP_DIR", appDir.path().toLocal8Bit()); }
    ~BenchAppDir() { qputenv("TARVEX_APP_DIR", previousAppDir); }
};

// A program folder of its own with "newWave.txt" and the device's intensity calibration, and the
// conductor in Raman mode, which reads the same table and factors from those files with every frame.
struct RamanRig : BenchAppDir, BenchConductorRig
{
    explicit RamanRig(int n)
        : BenchConductorRig(RUNNING_MODE_RAMAN)
    {
        ConfigManager::getInstance()->setXAxisType(2);
        settings.xAxisType = 2;
        applySettings();
        FrameSettings f = conductor.description().settings();
        // Automatic integration: the quality gate grades every frame (a strong one passes).
        f.autoIntegration = true;
        f.gateIntegrationUs = 1000;
        f.excitation = 785.0;
        f.laserLevel = QStringLiteral("100");
        conductor.description().setSettings(f);
        // The device's wavelength offsets (zeros: the cost of adding them, not their effect).
        corrections.setWavelengthOffsets(QVector<double>(n, 0.0));
        FrameLinks links = conductor.links();
        links.corrections = &corrections;
        conductor.attach(links);
        for (int i = 0; i < n; ++i) {
            x << 790.0 + 150.0 * i / (n - 1);
            dark << 1000.0 + 0.01 * i;
            y << 3000.0 + 2.0 * i + 38000.0 * std::exp(-0.5 * std::pow((i - n / 2) / 6.0, 2))
                     + 9000.0 * std::exp(-0.5 * std::pow((i - n / 4) / 5.0, 2)) + 50.0 * std::sin(0.3 * i);
            axisTable << 1e7 / 785.0 - 1e7 / x[i] + 0.5;
            intensityCalibration << 1.0 + 1e-5 * i;
        }
        // The conductor reads both from the program folder and the device's calibration.
        writeColumn(QDir(appDir.path()).filePath("newWave.txt"), axisTable);
        writeColumn(ramanCalibrationFilePath("Bench-1"), intensityCalibration);
        // The cache keeps a file only once its time stamp is a second old (a newer one could
        // still repeat): the frames are timed on files as old as the operator's are.
        QThread::msleep(1100);
    }
    DeviceCorrections corrections;
    QVector<double> axisTable, intensityCalibration;
};
} // namespace

// The conductor's entry to the acquisition's end in Raman mode with the gate on; arg 1 = 0 chain off, 1
// airPLS baseline (λ 100000, order 2) and Whittaker smoothing (target: median <= 16.7 ms at 2048).
static void BM_RamanSpectrum(benchmark::State &state)
{
    const int n = int(state.range(0));
    RamanRig rig(n);
    if (state.range(1) == 1) {
        ProcessingChainSettings s;
        s.autoProcess = true;
        s.baseline = true;
        s.baselineMethod = 0;
        s.baselineLambda = 100000;
        s.baselineOrder = 2;
        s.smooth = true;
        s.smoothMethod = 0;
        s.smoothLambda = 20;
        s.smoothOrder = 2;
        rig.settings.chain = s;
        rig.applySettings();
    }
    rig.timeContinuousSpectra(state);
    const SpectrumArraySet &last = rig.page.store.lastAcquisitionArrays();
    if (last.processedSpectra.size() != n)
        state.SkipWithError("the spectrum did not pass the gate");
    // How far the chain moved the spectrum (0 with the chain off).
    double moved = 0.0;
    for (int i = 0; i < n && i < last.darkSubtractedSpectra.size(); ++i)
        moved = std::max(moved, std::abs(last.processedSpectra[i] - last.darkSubtractedSpectra[i]));
    state.counters["chain_shift"] = moved;
}
BENCHMARK(BM_RamanSpectrum)
    ->ArgsProduct({{2048, 4096}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The Raman pipeline alone on the rig's frame (the table and factors in memory, the gate off;
// no store, no plot): arg 1 as above.
static void BM_RamanPipeline(benchmark::State &state)
{
    const int n = int(state.range(0));
    RamanRig rig(n);
    BenchPipelineHost host;
    ReferenceSlots refs;
    ModeGathering gathering;
    MeasurementPipeline pipeline(refs, gathering, host);
    ProcessingSettings settings;
    settings.runningMode = RUNNING_MODE_RAMAN;
    settings.xAxisType = 2;
    if (state.range(1) == 1) {
        ProcessingChainSettings &s = settings.chain;
        s.autoProcess = true;
        s.baseline = true;
        s.baselineMethod = 0;
        s.baselineLambda = 100000;
        s.baselineOrder = 2;
        s.smooth = true;
        s.smoothMethod = 0;
        s.smoothLambda = 20;
        s.smoothOrder = 2;
    }
    pipeline.settings().set(settings);
    MeasurementFrame frame;
    frame.wavelengths = rig.x;
    frame.dark = rig.dark;
    frame.spectrum = rig.y;
    frame.code = CollectTaskContinuous;
    frame.integrationTimeUs = 1000;
    frame.excitation = 785.0;
    frame.laserLevel = "100";
    frame.wavelengthOffsets = QVector<double>(n, 0.0);
    for (int i = 0; i < n; ++i) {
        frame.axisTable << 1e7 / 785.0 - 1e7 / rig.x[i] + 0.5;
        frame.intensityCalibration << 1.0 + 1e-5 * i;
    }
    timeFrames(state, [&] { pipeline.measureRaman(frame); });
}
BENCHMARK(BM_RamanPipeline)->ArgsProduct({{2048, 4096}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The per-spectrum reads of the X-axis table and the intensity calibration alone: arg 1 = 0 parsed
// every time, 1 through the panel's cache (the files unchanged).
static void BM_RamanCalibrationFileReads(benchmark::State &state)
{
    const int n = int(state.range(0));
    RamanRig rig(n);
    const QString table = QDir(rig.appDir.path()).filePath("newWave.txt");
    NumberColumnCache cache;
    const bool cached = state.range(1) == 1;
    QVector<double> ms;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        if (cached) {
            benchmark::DoNotOptimize(cache.column(table));
            benchmark::DoNotOptimize(cache.column(ramanCalibrationFilePath("Bench-1")));
        } else {
            benchmark::DoNotOptimize(DevicePanel::readNumberColumn(table));
            benchmark::DoNotOptimize(DevicePanel::readNumberColumn(ramanCalibrationFilePath("Bench-1")));
        }
        ms << timer.nsecsElapsed() / 1e6;
    }
    reportQuantiles(state, ms);
}
BENCHMARK(BM_RamanCalibrationFileReads)
    ->ArgsProduct({{2048, 4096}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
