#pragma once

// The window's pages as the acquisition benchmarks hand them to the device panel: the record
// host with a plot of its own and a live record, the automatic-processing panel as plain
// settings, and a rig that wires a device panel to them with one listed bench device.
#include "AllocationCounter.h"
#include "BenchRecordHost.h"
#include "app/ConfigManager.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "measurement/MeasurementHub.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/ModeGathering.h"
#include "measurement/ReferenceSlots.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "processing/ProcessingChainSettings.h"
#include "app/WorkbenchCodes.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QSignalBlocker>
#include <qcustomplot.h>

#include <algorithm>
#include <memory>

// The record page in the running mode the rig measures in, drawing on its own plot.
class BenchMeasurementPage : public BenchRecordHost
{
public:
    explicit BenchMeasurementPage(int mode)
        : runningMode(mode)
    {
        plot = &ownPlot;
        live = QUuid::createUuid();
    }
    int currentRunningMode() const override { return runningMode; }
    int chosenRunningMode() const override { return runningMode; }

    QCustomPlot ownPlot;
    int runningMode;
};


// The records and the plot of the page; the other measurement neighbours stay absent.
class BenchMeasurementHost : public MeasurementRecordHost, public MeasurementViewHost
{
public:
    BenchMeasurementPage *page = nullptr;
    QUuid lastAcquisitionId() const override { return page->live; }
    DataSource *recordStore() override { return &page->store; }
    DataSourcePanel *recordPanel() override { return page->panel; }
    SpectrumPlotter *spectrumPlotter() override { return &page->spectrumPlotter(); }
};

// The median and 95th percentile of the timed passes as counters.
inline void reportQuantiles(benchmark::State &state, QVector<double> &ms)
{
    if (ms.isEmpty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(int(ms.size()) - 1, int(ms.size() * 0.95))];
}

// Every pass: one frame measured, timed to its end; the median and 95th percentile of the
// passes reported, and the blocks allocated per frame after the first (the timing list reserved
// beforehand, so it adds none). Answers the number of passes.
template<typename Measure>
int timeFrames(benchmark::State &state, Measure measure)
{
    QVector<double> ms;
    ms.reserve(1 << 20);
    QElapsedTimer timer;
    unsigned long long afterFirst = 0;
    for (auto _ : state) {
        timer.start();
        measure();
        ms << timer.nsecsElapsed() / 1e6;
        if (ms.size() == 1)
            afterFirst = allocationCount();
    }
    // Read before the counters are set: they take blocks of their own.
    const unsigned long long afterLast = allocationCount();
    const int passes = ms.size();
    reportQuantiles(state, ms);
    if (passes > 1)
        state.counters["allocs_per_frame"] = double(afterLast - afterFirst) / double(passes - 1);
    return passes;
}

// The page, its record panel and the window's pages set up in a running mode; the device panel
// comes with openPanel() once the rig's own settings are in place, and the bench device is
// listed by listBenchDevice().
struct BenchPanelRig
{
    BenchMeasurementPage page;
    BenchMeasurementHost host;
    std::unique_ptr<DevicePanel> panel;
    QVector<double> x, dark, y;

    explicit BenchPanelRig(int runningMode)
        : page(runningMode)
    {
        page.ownPlot.resize(1200, 800);
        page.panel = new DataSourcePanel(&page, nullptr);
        host.page = &page;
        ConfigManager::getInstance()->setRunningMode(runningMode);
    }
    ~BenchPanelRig()
    {
        panel.reset();
        delete page.panel;
    }
    BenchPanelRig(const BenchPanelRig &) = delete;
    BenchPanelRig &operator=(const BenchPanelRig &) = delete;

    void openPanel()
    {
        panel = std::make_unique<DevicePanel>();
        panel->skipStartupScan();
        MeasurementHosts hosts;
        hosts.records = &host;
        hosts.view = &host;
        panel->setMeasurementHosts(hosts);
    }
    void listBenchDevice()
    {
        const QSignalBlocker blocker(panel->findChild<NoWheelComboBox *>("deviceCombo"));
        panel->findChild<NoWheelComboBox *>("deviceCombo")->addItem("Bench-1");
    }
    // Every pass: the rig's spectrum handed to the panel as a finished frame of a continuous run.
    void timeContinuousSpectra(benchmark::State &state)
    {
        timeFrames(state, [this] { panel->singleSpecFinished(x, dark, y, CollectTaskContinuous); });
    }
};


// The measurement pipeline alone, without panel, store or plot: one spectrometer read alone.
class BenchPipelineHost : public MeasurementPipelineHost
{
public:
    int mode = RUNNING_MODE_TRANSMISSION;
    int takePendingReference(const QVector<double> &) override { return mode; }
    DeviceGathering ratioDevices(const QVector<double> &wavelengths) override
    {
        DeviceGathering g;
        g.deviceCount = 1;
        g.ranges = {wavelengths};
        g.integrationTimes = {1000.0};
        return g;
    }
    DeviceGathering irradianceDevices(const QVector<double> &wavelengths) override { return ratioDevices(wavelengths); }
    void joinSegments(QVector<double> &) override {}
};

// The finished-frame path of a mode other than Raman below the device panel, as the panel runs
// it: the controller's answer, the live filters, the pipeline's quantity and chain, the record
// handed to the record store and its tree, the plotter's redraw, the pipeline's follow-up and the
// hub's colour, radiometry and ultra-fast follow-ups. No device panel is built.
struct BenchHubRig
{
    BenchMeasurementPage page;
    ReferenceSlots references;
    ModeGathering gathering;
    BenchPipelineHost pipelineHost;
    MeasurementPipeline pipeline{references, gathering, pipelineHost};
    MeasurementHub hub{pipeline, *MeasurementHubHost::none()};
    // What the panel hands the pipeline at a frame's entry (the stored running mode, the chain,
    // the rounding of the export settings).
    ProcessingSettings settings;
    QVector<double> x, dark, y;
    int tips = 0;

    explicit BenchHubRig(int runningMode)
        : page(runningMode)
    {
        page.ownPlot.resize(1200, 800);
        page.panel = new DataSourcePanel(&page, nullptr);
        ConfigManager::getInstance()->setRunningMode(runningMode);
        pipelineHost.mode = runningMode;
        settings.runningMode = runningMode;
    }
    ~BenchHubRig() { delete page.panel; }
    BenchHubRig(const BenchHubRig &) = delete;
    BenchHubRig &operator=(const BenchHubRig &) = delete;

    // One finished spectrum of the given acquisition task, from the hub's entry to its end.
    // The arrays come by value, as the panel's slot takes them.
    void frame(QVector<double> wavelengths, QVector<double> darkFrame, QVector<double> spectrum, int code)
    {
        hub.answerController(wavelengths, darkFrame, spectrum);
        if (!MeasurementPipeline::acceptFrame(wavelengths, darkFrame, spectrum))
            return;
        pipeline.setSettings(settings);
        const int mode = pipeline.beginFrame();
        pipeline.applyLiveFilters(spectrum);
        MeasurementFrame f;
        f.wavelengths = wavelengths;
        f.dark = darkFrame;
        f.spectrum = spectrum;
        f.code = code;
        f.collectState = COLLECT_IDLE;
        f.integrationTimeUs = 1000;
        f.recordId = page.live;
        f.device = QStringLiteral("Bench-1");
        const MeasurementResult &result = pipeline.measure(f);
        hub.showClippingGrade(result);
        // The tips the panel would show (none is shown here: no toast window is made per frame).
        if (!result.tip.isEmpty())
            ++tips;
        if (result.status != MeasurementResult::Measured)
            return;
        const QVector<double> quantity = result.quantity;
        page.store.setLastAcquisition(result.arrays, result.record);
        page.panel->commitLastAcquisition();
        SpectrumPlotter &plotter = page.spectrumPlotter();
        plotter.showAcquisition(&page.ownPlot, DISPLAY_PROCESSED);
        plotter.markClippedPixels(&page.ownPlot, result.clippedPixels);
        FollowUpRequest request;
        request.code = code;
        request.collectState = COLLECT_IDLE;
        request.now = QDateTime::currentDateTime();
        pipeline.followUp(request);
        hub.followQuantity(mode, wavelengths, quantity);
        hub.finishSuperSpeedRun();
    }

    // Every pass: the rig's spectrum as a finished frame of a continuous run; the toasts it
    // showed per frame beside the timing.
    void timeContinuousSpectra(benchmark::State &state)
    {
        const int passes = timeFrames(state, [this] { frame(x, dark, y, CollectTaskContinuous); });
        if (passes > 0)
            state.counters["tips_per_frame"] = double(tips) / double(passes);
    }
};


