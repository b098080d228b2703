#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "BenchRecordHost.h"

#include <benchmark/benchmark.h>

#include <qcustomplot.h>

#include <cmath>

namespace {

// A window side with one shown 1200 x 800 plot and no record page (so no peak marking).
class PlotBenchHost : public BenchRecordHost
{
public:
    PlotBenchHost()
    {
        shownPlot.resize(1200, 800);
        shownPlot.show();
        BenchRecordHost::plot = &shownPlot;
    }
    QCustomPlot shownPlot;
};

// 50 records of 2048 points: a few Gaussian peaks on a sloping baseline, each record shifted.
QList<QUuid> fillRecords(DataSource &store)
{
    QList<QUuid> ids;
    for (int r = 0; r < 50; ++r) {
        SpectrumArraySet a;
        for (int i = 0; i < 2048; ++i) {
            const double nm = 400.0 + i * 0.3;
            a.wavelengths.append(nm);
            a.processedWavelengths.append(nm);
            a.ramanShifts.append(nm);
            a.processedRamanShifts.append(nm);
            double y = 1000.0 + i + r * 20.0;
            for (int p = 1; p <= 6; ++p)
                y += 20000.0 / p * std::exp(-std::pow((i - p * 290.0) / 8.0, 2));
            a.rawSpectra.append(y);
            a.resampledSpectra.append(y);
            a.processedSpectra.append(y);
        }
        SpectrumRecord record;
        const QUuid id = QUuid::createUuid();
        record[RecordKey::Id] = id;
        record[RecordKey::Name] = QString("record %1").arg(r);
        record[RecordKey::PlotColor] = QColor::fromHsv((r * 37) % 360, 200, 200);
        store.append(a, record);
        ids.append(id);
    }
    return ids;
}

} // namespace

// The overlay redraws every ticked record on each acquisition (target <= 40 ms).
static void BM_RecordsPlotFiftyRecords(benchmark::State &state)
{
    ConfigManager::getInstance()->setXAxisType(1);
    PlotBenchHost host;
    const QList<QUuid> ids = fillRecords(host.store);
    for (auto _ : state)
        host.spectrumPlotter().plotSpectra(&host.shownPlot, ids, true);
    state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_RecordsPlotFiftyRecords)->Unit(benchmark::kMillisecond);

// The intensity range of the same set (target <= 2 ms).
static void BM_RecordsComputeYRange(benchmark::State &state)
{
    ConfigManager::getInstance()->setXAxisType(1);
    PlotBenchHost host;
    const QList<QUuid> ids = fillRecords(host.store);
    double lo = 0, hi = 0;
    for (auto _ : state) {
        host.spectrumPlotter().computeYRange(ids, 0, 0, lo, hi);
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
}
BENCHMARK(BM_RecordsComputeYRange)->Unit(benchmark::kMillisecond);
