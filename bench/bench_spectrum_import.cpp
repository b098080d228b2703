// The spectrum import of a folder of files into the real record store and record tree: 100
// files of 2,048 points, one run per format (CSV, JCAMP-DX, SPC), as the import dialog hands
// them over. The figure to keep: the time per 100 files, against the earlier import's.
#include "BenchRecordHost.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/records/FileReaderImport.h"
#include "ui/records/RecordImportHosts.h"
#include "ui/fileformats/FileReaderManager.h"
#include "fileformats/SpectrumFiles.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Gives the reader a fixed laser wavelength, so the import needs no application window or settings
// for it.
struct ImportLaserAt785 : FileReaderHost
{
    double laserWavelength() const override { return 785.0; }
};

// typeTexts and endings run in parallel: the benchmark argument indexes both, so a new format
// needs an entry at the same place in each.
const char *const typeTexts[] = {"CSV File(*.csv)", "JCAMP - DX(*.dx *.jdx)", "SPC File(*.spc)"};
const char *const endings[] = {".csv", ".jdx", ".spc"};

// Returns an empty list at the first failed write, which the caller sees as a wrong count.
QStringList writeFiles(const QString &folder, int format, int files, int points)
{
    QVector<double> x(points), y(points);
    SpectrumFileHeader header;
    header.xAxisType = 2;
    header.language = 3;
    QStringList paths;
    for (int f = 0; f < files; ++f) {
        for (int i = 0; i < points; ++i) {
            x[i] = 200.0 + 1.25 * i;
            // A repeatable pattern between 1000 and about 21000 that differs from file to file.
            // For f = 1, i = 0: 104729 % 60000 = 44729, a third of it is 14909.67, so y is
            // 15909.67.
            y[i] = 1000.0 + ((i * 7919 + f * 104729) % 60000) / 3.0;
        }
        const QString path = folder + QString("/s%1%2").arg(f).arg(endings[format]);
        if (!SpectrumFiles::writeSpectrum(path, x, y, header))
            return {};
        paths << path;
    }
    return paths;
}

} // namespace

static void BM_SpectrumImport(benchmark::State &state)
{
    const int format = int(state.range(0));
    const int files = 100;
    QTemporaryDir dir;
    const QStringList paths = writeFiles(dir.path(), format, files, 2048);
    if (paths.size() != files) {
        state.SkipWithError("files not written");
        return;
    }
    BenchRecordHost host;
    host.panel = new DataSourcePanel(&host);
    const ImportLaserAt785 laser;
    FileReaderManager reader(laser);
    reader.setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(host)));
    for (auto _ : state) {
        state.PauseTiming();
        // Store and tree are emptied with the clock stopped. Without this the second pass would
        // import into 100 existing records and the count check below would see 200.
        host.store.clear();
        host.panel->findChild<QTreeWidget *>("treeWidget")->clear();
        state.ResumeTiming();
        reader.importSpectrumFiles(typeTexts[format], paths, 2);
        state.PauseTiming();
        if (host.store.count() != files)
            state.SkipWithError("not every file imported");
        state.ResumeTiming();
    }
    state.SetLabel(endings[format]);
    // The host holds the panel as a plain pointer, so it is deleted here; the early return above
    // comes before it is created.
    delete host.panel;
}
// DenseRange includes both ends: 0, 1 and 2 select CSV, JCAMP-DX and SPC.
BENCHMARK(BM_SpectrumImport)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);
