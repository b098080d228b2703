// The MIC scan import into the real record store and record tree: 50 x 50 and
// 100 x 100 grid points of 1,024 values. Targets: at least 50 MB/s of file text, and
// a memory growth per point of at most 3 x its intensity vector (8,192 bytes), the
// axes, zero array and intensity slots being shared.
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/records/FileReaderImport.h"
#include "ui/records/RecordImportHosts.h"
#include "ui/fileformats/FileReaderManager.h"
#include "BenchRecordHost.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <malloc.h>

namespace {

using MicBenchHost = BenchRecordHost;

// A scan file as the hyperspectral writer lays it out: header, axis line, one line per point.
QString writeScan(const QString &folder, int side, int values, qint64 *bytes)
{
    const QString path = folder + QString("/scan%1.mic").arg(side);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray text = "##LASERLENGTH:785\n##LASERLEVEL:300\n##INTGRTIME:100\n";
    text += "##ROW:" + QByteArray::number(side) + "\n##COLUMN:" + QByteArray::number(side) + "\n";
    text += "##X_AXIS:RAMAN\n##BEGIN\nRamanShift";
    for (int i = 0; i < values; ++i)
        text += "," + QByteArray::number(200.0 + i * 1.37, 'f', 2);
    text += "\n";
    f.write(text);
    for (int p = 0; p < side * side; ++p) {
        QByteArray line = "P" + QByteArray::number(p);
        for (int i = 0; i < values; ++i)
            line += "," + QByteArray::number(1000 + ((i * 7919 + p * 104729) % 60000) / 3.0, 'f', 1);
        line += "\n";
        f.write(line);
    }
    *bytes = f.size();
    return path;
}

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

struct MicLaserAt785 : FileReaderHost
{
    double laserWavelength() const override { return 785.0; }
};
} // namespace

static void BM_MicImport(benchmark::State &state)
{
    const int side = int(state.range(0));
    const int values = 1024;
    QTemporaryDir dir;
    qint64 bytes = 0;
    const QString path = writeScan(dir.path(), side, values, &bytes);
    MicBenchHost host;
    host.panel = new DataSourcePanel(&host);
    const MicLaserAt785 laser;
    FileReaderManager owned(laser);
    FileReaderManager *reader = &owned;
    reader->setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(host)));
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.store.clear();
        host.panel->findChild<QTreeWidget *>("treeWidget")->clear();
        malloc_trim(0);
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        reader->importSpectrumFiles(".MIC", {path}, 1);
        state.PauseTiming();
        growth = double(heapInUse() - before) / (double(side) * side);
        if (host.store.count() != side * side)
            state.SkipWithError("not every point imported");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["growth_per_point_B"] = growth;
    state.counters["growth_x_intensity"] = growth / (8.0 * values);
    delete host.panel;
}
BENCHMARK(BM_MicImport)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
