#pragma once

// The frame conductor as the measurement benchmarks time it: the operator's choices as values,
// the record page with a plot that follows the store, a record tree and a live record of its own,
// and the conductor running each finished frame to the store, the plot and the hub.
#include "AllocationCounter.h"
#include "BenchRecordHost.h"
#include "app/ConfigManager.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "measurement/FrameConductor.h"
#include "measurement/FrameViewHost.h"
#include "measurement/MeasurementHub.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/ModeGathering.h"
#include "measurement/ReferenceSlots.h"
#include "processing/ProcessingChainSettings.h"
#include "ui/records/DataSourcePanel.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include "ui/plots/QcpInclude.h"

#include <algorithm>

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

// The measurement pipeline's device side: one spectrometer read alone.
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

// The record page in the rig's running mode, drawing on its own plot.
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

// The device panel as the conductor shows through it: the tips counted, not shown.
class BenchFrameView : public FrameViewHost
{
public:
    explicit BenchFrameView(MeasurementHub &hub)
        : hub(hub)
    {
    }
    void showNotices(const MeasurementResult &result, const QVector<double> &) override
    {
        hub.showClippingGrade(result);
        if (!result.tip.isEmpty())
            ++tips;
    }

    MeasurementHub &hub;
    int tips = 0;
};

// The page, its record tree and the conductor with its pipeline and hub in a running mode.
struct BenchConductorRig
{
    BenchMeasurementPage page;
    ReferenceSlots references;
    ModeGathering gathering;
    BenchPipelineHost pipelineHost;
    MeasurementPipeline pipeline{references, gathering, pipelineHost};
    MeasurementHub hub{pipeline, *MeasurementHubHost::none()};
    WorkbenchState state;
    BenchFrameView view{hub};
    FrameConductor conductor{pipeline, hub, state};
    // The pipeline's settings as the panel hands them on (the chain, the y rounding), taken by
    // applySettings.
    ProcessingSettings settings;
    QVector<double> x, dark, y;

    explicit BenchConductorRig(int runningMode)
        : page(runningMode)
    {
        page.ownPlot.resize(1200, 800);
        page.panel = new DataSourcePanel(&page, nullptr);
        ConfigManager::getInstance()->setRunningMode(runningMode);
        pipelineHost.mode = runningMode;
        settings.runningMode = runningMode;
        // A continuous run on one bench device; the live record is the page's.
        state.setCollectState(COLLECT_CONTINUOUS);
        state.setSelectedSpectrometer(QStringLiteral("Bench-1"));
        FrameLinks links;
        links.view = &view;
        links.store = &page.store;
        conductor.attach(links);
        FrameSettings choices = conductor.description().settings();
        choices.device = QStringLiteral("Bench-1");
        choices.recordId = page.live;
        conductor.description().setSettings(choices);
        // The live curve drawn from the store's signal, in the processed view, as in the window.
        page.spectrumPlotter().followLiveAcquisition([](int *displayMode) {
            *displayMode = DISPLAY_PROCESSED;
            return true;
        });
        applySettings();
        // The live record as the window makes it at its start.
        SpectrumRecord live;
        live.insert(RecordKey::Name, QStringLiteral("采集图谱"));
        live.insert(RecordKey::PlotColor, QColor(Qt::blue));
        live.insert(RecordKey::Id, page.live);
        page.store.setLastAcquisition(SpectrumArraySet(), live);
        page.panel->commitLastAcquisition();
    }
    ~BenchConductorRig() { delete page.panel; }
    BenchConductorRig(const BenchConductorRig &) = delete;
    BenchConductorRig &operator=(const BenchConductorRig &) = delete;

    // The rig's settings for the next frame.
    void applySettings()
    {
        pipeline.settings().set(settings);
        FrameSettings choices = conductor.description().settings();
        choices.rounding = settings.rounding;
        choices.roundingMode = settings.roundingMode;
        conductor.description().setSettings(choices);
    }

    // One finished spectrum of the given acquisition task; the arrays come by value, as the
    // device session hands them over.
    void frame(int code) { conductor.takeFrame(x, dark, y, code); }

    // Every pass: the rig's spectrum as a finished frame of a continuous run; the tips it
    // would have shown per frame beside the timing.
    void timeContinuousSpectra(benchmark::State &state)
    {
        const int passes = timeFrames(state, [this] { frame(CollectTaskContinuous); });
        if (passes > 0)
            state.counters["tips_per_frame"] = double(view.tips) / double(passes);
    }
};
