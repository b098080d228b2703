#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "app/WorkbenchCodes.h"
#include "AllocationCounter.h"
#include "BenchRecordHost.h"

#include <benchmark/benchmark.h>

#include "ui/plots/QcpInclude.h"

#include <algorithm>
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

// What the live frame path reads of the store on each frame (the live record's values, arrays, x
// axis and intensities) beside 50 records: no allocation, whatever the store holds.
static void BM_RecordsStoreLiveReads(benchmark::State &state)
{
    DataSource store;
    fillRecords(store);
    const int axis = static_cast<int>(state.range(0));
    const unsigned long long before = allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(&store.recordAt(0));
        benchmark::DoNotOptimize(store.arraysOf(0).ramanShifts.constData());
        const QVector<double> x = store.xAxisAt(0, 1, axis);
        benchmark::DoNotOptimize(x.constData());
        benchmark::DoNotOptimize(store.yDataAt(0, 1).constData());
    }
    state.counters["allocations/frame"] =
        benchmark::Counter(static_cast<double>(allocationCount() - before) / std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_RecordsStoreLiveReads)->Arg(XAXIS_PIXEL)->Arg(XAXIS_WAVELENGTH);

// The same reads through the lists of every record, as the frame path read them before.
static void BM_RecordsStoreListReads(benchmark::State &state)
{
    DataSource store;
    fillRecords(store);
    const unsigned long long before = allocationCount();
    for (auto _ : state) {
        const QList<QVector<double>> xs = store.getXAxisList(1, XAXIS_WAVELENGTH);
        const QList<QVector<double>> ys = store.getYDataList(1);
        benchmark::DoNotOptimize(xs.first().constData());
        benchmark::DoNotOptimize(ys.first().constData());
    }
    state.counters["allocations/frame"] =
        benchmark::Counter(static_cast<double>(allocationCount() - before) / std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_RecordsStoreListReads);
