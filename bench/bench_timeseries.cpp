#include "records/DataSource.h"
#include "TimeSeriesSettingPanelProbe.h"
#include "ui/timeseries/SequencePlot.h"
#include "records/SpectrumRecord.h"
#include "ui/timeseries/TimeSeriesSettingPanel.h"
#include "measurement/SessionSpectrometers.h"

#include <benchmark/benchmark.h>

#include "ui/plots/QcpInclude.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <cmath>
#include <memory>

namespace {

// The time-series page on a shown 1200 x 800 plot, with a live record of 2048 pixels and four
// channels: two wavelengths and two ranges of 50 pixels, recording on.
struct TimeSeriesBench
{
    TimeSeriesBench()
    {
        SpectrumArraySet a;
        for (int i = 0; i < 2048; ++i) {
            const double nm = 400.0 + i * 0.25;
            a.wavelengths.append(nm);
            a.processedWavelengths.append(nm);
            const double y = 1000.0 + 20000.0 * std::exp(-std::pow((i - 1000) / 30.0, 2));
            a.rawSpectra.append(y);
            a.darkSubtractedSpectra.append(y - 900.0);
            a.processedSpectra.append(y * 0.5);
        }
        liveId = QUuid::createUuid();
        SpectrumRecord record;
        record.insert(RecordKey::Id, liveId);
        store.append(a, record);

        page.resize(1200, 800);
        page.show();
        TimeSeriesPanelHost host;
        host.window = &window;
        panel = std::make_unique<TimeSeriesSettingPanel>(spectrometers, host, &page);
        page.setTimeExtentSource(panel.get());
        panel->setClock([this] { return nowMs; });
        add(550.0, 0.0, TimeSeriesSettingPanelProbe::rawRadio(*panel), false);
        add(650.0, 0.0, TimeSeriesSettingPanelProbe::processedRadio(*panel), false);
        add(600.0, 612.5, TimeSeriesSettingPanelProbe::darkSubtractedRadio(*panel), true); // 50 pixels of 0.25 nm
        add(500.0, 512.5, TimeSeriesSettingPanelProbe::processedRadio(*panel), true);
        TimeSeriesSettingPanelProbe::recordSwitch(*panel)->setChecked(true);
    }

    void add(double start, double end, QRadioButton *type, bool range)
    {
        type->setChecked(true);
        (range ? TimeSeriesSettingPanelProbe::rangeRadio(*panel) : TimeSeriesSettingPanelProbe::singleRadio(*panel))->setChecked(true);
        TimeSeriesSettingPanelProbe::startSpin(*panel)->setValue(start);
        TimeSeriesSettingPanelProbe::endSpin(*panel)->setValue(end);
        TimeSeriesSettingPanelProbe::addButton(*panel)->click();
    }

    // Gives every channel n samples, 100 ms apart, as a run of that length would have left them.
    void prefill(int n)
    {
        panel->appendSample(); // creates the curves
        for (int c = 0; c < panel->sampler.channels.size(); ++c) {
            TimeSeriesChannel &channel = panel->sampler.channels[c];
            QCPGraph *graph = panel->channelGraphs.at(c);
            const double value = channel.values.last();
            QVector<double> keys, values;
            for (int i = 1; i < n; ++i) {
                const qint64 ms = nowMs + qint64(i) * 100;
                channel.timesMs.append(ms);
                channel.keys.append(ms / 1000.0);
                channel.values.append(value);
                keys.append(ms / 1000.0);
                values.append(value);
            }
            graph->addData(keys, values, true);
        }
        nowMs += qint64(n) * 100;
    }

    DataSource store;
    QUuid liveId;
    // The window: the store and its live record.
    struct Window : TimeSeriesWindowHost
    {
        explicit Window(TimeSeriesBench &b) : b(b) {}
        DataSource *recordStore() override { return &b.store; }
        QUuid liveRecordId() const override { return b.liveId; }
        TimeSeriesBench &b;
    } window{*this};
    SequencePlot page;
    SessionSpectrometers spectrometers;
    std::unique_ptr<TimeSeriesSettingPanel> panel;
    qint64 nowMs = 1741943525000;
};

} // namespace

// One finished spectrum: four samples, the window moved and the plot redrawn (target <= 5 ms, and
// flat in the number of samples already held).
static void BM_TimeSeriesAppendSample(benchmark::State &state)
{
    TimeSeriesBench bench;
    bench.prefill(int(state.range(0)));
    for (auto _ : state) {
        bench.nowMs += 100;
        bench.panel->appendSample();
    }
    state.counters["held"] = double(bench.panel->sampler.channels[0].values.size());
}
BENCHMARK(BM_TimeSeriesAppendSample)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
