// A finished spectrum in Raman mode from the hub's entry to the end of the acquisition, with the
// quality gate of automatic integration on and the X-axis table and intensity calibration present
// in the program folder: the Raman quantity, the chain, the record handed to the store and the
// redraw; and the reads of the two calibration files alone, to weigh them against the pass.
#include "CalibrationFolders.h"
#include "ConfigManager.h"
#include "DataSource.h"
#include "DataSourcePanel.h"
#include "DevicePanel.h"
#include "MeasurementHost.h"
#include "NumberColumnCache.h"
#include "NoWheelComboBox.h"
#include "ProcessingChainPanel.h"
#include "RecordPageHost.h"
#include "WorkbenchCodes.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QThread>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

class RamanBenchPage : public RecordPageHost
{
public:
    RamanBenchPage() { store.setHost(this); }
    ~RamanBenchPage() override { store.setHost(nullptr); }
    DataSource *recordStore() override { return &store; }
    DataSourcePanel *recordPanel() override { return panel; }
    PeakMarkingControls *peakControls() override { return nullptr; }
    QCustomPlot *currentPlot() override { return &plot; }
    void resetCurrentPlotItems() override {}
    int currentDisplayMode() const override { return 3; }
    int currentPlotScaleMode() const override { return 2; }
    QUuid liveRecordId() const override { return live; }
    int currentRunningMode() const override { return RUNNING_MODE_RAMAN; }
    bool wideRangeDevice() const override { return false; }
    void startFillPeakTimer() override {}
    void setSaveFileName(const QString &) override {}
    void showNotice(const QString &, int) override {}
    ProcessingChainPanel *processingPanel() override { return nullptr; }
    QString centreWavelengthText() const override { return QString(); }
    bool exportRounding(int *) const override { return false; }

    DataSource store;
    DataSourcePanel *panel = nullptr;
    QCustomPlot plot;
    QUuid live = QUuid::createUuid();
};

class RamanBenchChain : public ProcessingChainPanel
{
public:
    ProcessingChainSettings processingSettings() const override { return settings; }
    void setSmoothLambdaText(const QString &) override {}
    ProcessingChainSettings settings;
};

class RamanBenchHost : public MeasurementHost
{
public:
    RamanBenchPage *page = nullptr;
    RamanBenchChain chain;
    QUuid lastAcquisitionId() const override { return page->live; }
    DataSource *recordStore() override { return &page->store; }
    DataSourcePanel *recordPanel() override { return page->panel; }
    ProcessingChainPanel *chainPanel() override { return &chain; }
    QCustomPlot *currentPlot() override { return &page->plot; }
};

void writeColumn(const QString &path, const QVector<double> &values)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (double v : values)
        f.write(QByteArray::number(v, 'g', 6) + "\r\n");
}

// A program folder of its own with "newWave.txt" and the device's intensity calibration.
struct RamanRig
{
    QTemporaryDir appDir;
    QByteArray previousAppDir = qgetenv("TARVEX_APP_DIR");
    RamanBenchPage page;
    RamanBenchHost host;
    std::unique_ptr<DevicePanel> panel;
    QVector<double> x, dark, y;

    explicit RamanRig(int n)
    {
        qputenv("TARVEX_APP_DIR", appDir.path().toLocal8Bit());
        page.plot.resize(1200, 800);
        page.panel = new DataSourcePanel(&page, nullptr);
        page.store.setDisplayModeProvider([] { return 3; });
        host.page = &page;
        ConfigManager::getInstance()->setRunningMode(RUNNING_MODE_RAMAN);
        ConfigManager::getInstance()->setXAxisType(2);
        panel = std::make_unique<DevicePanel>();
        panel->scanPending = false;
        panel->measurementHost = &host;
        panel->windowCollectState = [] { return int(COLLECT_CONTINUOUS); };
        panel->laserWavelengthEdit->setText("785");
        {
            const QSignalBlocker blocker(panel->deviceCombo);
            panel->deviceCombo->addItem("Bench-1");
        }
        panel->currentDeviceKey = "Bench-1";
        // Automatic integration: the quality gate grades every frame (a strong one passes).
        panel->autoIntegrationCheck->setChecked(true);
        QVector<double> table, factors;
        for (int i = 0; i < n; ++i) {
            x << 790.0 + 150.0 * i / (n - 1);
            dark << 1000.0 + 0.01 * i;
            y << 3000.0 + 2.0 * i + 38000.0 * std::exp(-0.5 * std::pow((i - n / 2) / 6.0, 2))
                     + 9000.0 * std::exp(-0.5 * std::pow((i - n / 4) / 5.0, 2)) + 50.0 * std::sin(0.3 * i);
            table << 1e7 / 785.0 - 1e7 / x[i] + 0.5;
            factors << 1.0 + 1e-5 * i;
        }
        writeColumn(QDir(appDir.path()).filePath("newWave.txt"), table);
        writeColumn(ramanCalibrationFilePath("Bench-1"), factors);
        // Files changed within the last second are not kept by the panel's cache: let them age.
        QThread::msleep(1100);
    }
    ~RamanRig()
    {
        panel.reset();
        delete page.panel;
        qputenv("TARVEX_APP_DIR", previousAppDir);
    }
};

void reportQuantiles(benchmark::State &state, QVector<double> &ms)
{
    if (ms.isEmpty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(int(ms.size()) - 1, int(ms.size() * 0.95))];
}
} // namespace

// Hub entry to the acquisition's end in Raman mode with the gate on; arg 1 = 0 chain off, 1
// airPLS baseline (λ 100000, order 2) and Whittaker smoothing (target: median <= 16.7 ms at 2048).
static void BM_RamanSpectrum(benchmark::State &state)
{
    const int n = int(state.range(0));
    RamanRig rig(n);
    if (state.range(1) == 1) {
        ProcessingChainSettings &s = rig.host.chain.settings;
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
    QVector<double> ms;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        rig.panel->singleSpecFinished(rig.x, rig.dark, rig.y, CollectTaskContinuous);
        ms << timer.nsecsElapsed() / 1e6;
    }
    const SpectrumArraySet &last = rig.page.store.lastArrays;
    if (last.processedSpectra.size() != n)
        state.SkipWithError("the spectrum did not pass the gate");
    // How far the chain moved the spectrum (0 with the chain off).
    double moved = 0.0;
    for (int i = 0; i < n && i < last.darkSubtractedSpectra.size(); ++i)
        moved = std::max(moved, std::abs(last.processedSpectra[i] - last.darkSubtractedSpectra[i]));
    state.counters["chain_shift"] = moved;
    reportQuantiles(state, ms);
}
BENCHMARK(BM_RamanSpectrum)
    ->ArgsProduct({{2048, 4096}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
