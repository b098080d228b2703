#include "BenchTeardown.h"
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "library/LibraryRecords.h"
#include "library/RunningModeLibrary.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "library/NetworkReplyReader.h"
#include "ui/library/LibraryBrowserHosts.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVector>

#include <cmath>
#include <map>
#include <memory>
#include <vector>
#include "ViewDatabaseWidgetProbe.h"

namespace {

QByteArray storedDoubles(int n, double scale)
{
    QVector<double> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = scale * std::sin(0.01 * i) + i;
    return DbSQLiteHelper::swapDoubleBytes(
        QByteArray(reinterpret_cast<const char *>(values.constData()), int(n * sizeof(double))));
}

QByteArray storedIndexes(int n)
{
    QVector<qint32> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = 100 * i;
    return DbSQLiteHelper::swapInt32Bytes(
        QByteArray(reinterpret_cast<const char *>(values.constData()), int(n * sizeof(qint32))));
}

// One library file per size, built once: 2,048-point spectra with 20 peaks.
struct BenchLibrary
{
    QTemporaryDir dir;
    std::unique_ptr<DbManager> manager;

    explicit BenchLibrary(int records)
    {
        // TARVEX_BENCH_KEEP keeps the files, to time other readers on the same file.
        if (qEnvironmentVariableIsSet("TARVEX_BENCH_KEEP")) {
            dir.setAutoRemove(false);
            qInfo("library file: %s/bench%d.db", qPrintable(dir.path()), records);
        }
        qputenv("TARVEX_APP_DIR", dir.path().toLocal8Bit());
        manager = std::make_unique<DbManager>(QString("bench%1.db").arg(records));
        manager->open(1);
        manager->login("", "", "");
        const int points = 2048, peaks = 20;
        QVariantMap record;
        record["cateid"] = 1;
        record["orglength"] = points;
        record["prelength"] = points;
        record["orgwavelength"] = storedDoubles(points, 1.0);
        record["orgintensity"] = storedDoubles(points, 1000.0);
        record["prewavelength"] = storedDoubles(points, 2.0);
        record["preintensity"] = storedDoubles(points, 500.0);
        record["peakshift"] = storedDoubles(peaks, 3.0);
        record["peakrshitidx"] = storedIndexes(peaks);
        record["peakintensity"] = storedDoubles(peaks, 4.0);
        record["createdate"] = "2024-01-01 00:00:00";
        manager->localStore()->transaction();
        for (int i = 0; i < records; ++i) {
            record["name"] = QString("spectrum %1").arg(i);
            manager->insertSpectrum(record);
        }
        manager->localStore()->commit();
    }
};

BenchLibrary &library(int records)
{
    // The libraries hold database connections: they end with the benchmarks, before the application object.
    static std::map<int, std::unique_ptr<BenchLibrary>> libraries;
    if (libraries.empty())
        atBenchTeardown([] { libraries.clear(); });
    auto &slot = libraries[records];
    if (!slot)
        slot = std::make_unique<BenchLibrary>(records);
    return *slot;
}

} // namespace

// Reading the whole library: select, row maps, arrays turned to host order.
static void BM_QueryAllSpectra(benchmark::State &state)
{
    DbManager &manager = *library(int(state.range(0))).manager;
    manager.localStore()->queryAllSpectra(); // warm cache
    for (auto _ : state) {
        const QList<QVariantMap> rows = manager.localStore()->queryAllSpectra();
        if (rows.size() != state.range(0))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueryAllSpectra)->Name("library/query_all_spectra")->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// What each search of an unchanged library pays for it now: the check that the file is unchanged.
static void BM_AllSpectraKept(benchmark::State &state)
{
    DbManager &manager = *library(int(state.range(0))).manager;
    manager.getAllSpectra();
    for (auto _ : state) {
        const QList<QVariantMap> rows = manager.getAllSpectra();
        if (rows.size() != state.range(0))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_AllSpectraKept)->Name("library/all_spectra_kept")->Arg(3000)->Unit(benchmark::kMicrosecond);

static void BM_SwapDoubleBytes(benchmark::State &state)
{
    const QByteArray blob = storedDoubles(int(state.range(0)), 1.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(DbSQLiteHelper::swapDoubleBytes(blob));
    state.SetBytesProcessed(state.iterations() * blob.size());
}
BENCHMARK(BM_SwapDoubleBytes)->Name("library/swap_double_bytes")->Arg(2048);

// The double swap alone on a spectrum's 2,048 doubles from one source: into
// destinations that walk over 64 MiB, as a library read's arrays do (each one
// cold, written past the cache), or into one destination the cache keeps. Both
// start 8 bytes past a cache line, where a byte array's data starts.
static void BM_SwapDoubles(benchmark::State &state)
{
    const int n = 2048;
    const bool cold = state.range(0) != 0;
    const QByteArray source = storedDoubles(n, 1.0);
    const size_t stride = size_t(n) * 8 + 64;
    std::vector<char> out(cold ? size_t(64) << 20 : stride + 64);
    char *base = out.data() + ((64 - (reinterpret_cast<quintptr>(out.data()) & 63)) & 63) + 8;
    size_t at = 0;
    for (auto _ : state) {
        LibraryRecords::swapDoubles(source.constData(), base + at, n);
        benchmark::ClobberMemory();
        if (cold) {
            at += stride;
            if (at + stride + 64 > out.size())
                at = 0;
        }
    }
    state.SetBytesProcessed(state.iterations() * n * 8);
}
BENCHMARK(BM_SwapDoubles)->Name("library/swap_doubles")->ArgName("cold")->Arg(0)->Arg(1);

static void BM_ConvertRecordBlobs(benchmark::State &state)
{
    QVariantMap row;
    for (const char *key : {"orgwavelength", "orgintensity", "prewavelength", "preintensity", "peakshift",
                            "peakintensity"})
        row[key] = storedDoubles(key[0] == 'p' && key[1] == 'e' ? 20 : 2048, 1.0);
    row["peakrshitidx"] = storedIndexes(20);
    for (auto _ : state) {
        QVariantMap copy = row;
        for (auto it = copy.begin(); it != copy.end(); ++it)
            it.value() = QVariant(QByteArray(it.value().toByteArray().constData(), it.value().toByteArray().size()));
        DbSQLiteHelper::convertRecordBlobs(copy);
        benchmark::DoNotOptimize(copy.size());
    }
}
BENCHMARK(BM_ConvertRecordBlobs)->Name("library/convert_record_blobs");

// A downloaded library spectrum: JSON text of four 2,048-point arrays to a record.
static void BM_DecodeDownloadedSpectrum(benchmark::State &state)
{
    QJsonArray axis, values;
    for (int i = 0; i < 2048; ++i) {
        axis << 200.0 + 0.75 * i;
        values << 1000.0 * std::sin(0.01 * i);
    }
    const QByteArray body = QJsonDocument(QJsonObject{
        {"resultCode", 1},
        {"data", QJsonObject{{"uuid", "u"}, {"name", "n"}, {"wavelength", axis}, {"intensity", values},
                             {"ramanshift", axis}, {"ramanspec", values}}}}).toJson(QJsonDocument::Compact);
    for (auto _ : state) {
        const QJsonObject data = QJsonDocument::fromJson(body).object().value("data").toObject();
        benchmark::DoNotOptimize(NetworkReplyReader::downloadedSpectrum(data).size());
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_DecodeDownloadedSpectrum)->Name("library/decode_downloaded_spectrum")->Unit(benchmark::kMicrosecond);

namespace {

// The library page over one of the benchmark libraries, offscreen.
struct BrowserPage
{
    struct Held : RunningModeLibrary
    {
        DbManager *library = nullptr;
        DbManager *runningModeLibrary() const override { return library; }
    } libraries;
    // The page's neighbours are all absent.
    LibraryViewHost noView;
    LibraryRecordsHost noRecords;
    LibrarySearchHost noSearch;
    LibraryWindowHost noWindow;
    std::unique_ptr<ViewDatabaseWidget> page;

    explicit BrowserPage(int records)
    {
        libraries.library = library(records).manager.get();
        const LibraryBrowserHosts hosts{noView, noRecords, noSearch, noWindow};
        page = std::make_unique<ViewDatabaseWidget>(hosts, libraries);
    }
};

} // namespace

// The page's table rebuilt from 3,000 listed records (every row and cell made anew).
static void BM_BrowserRefresh(benchmark::State &state)
{
    BrowserPage browser(int(state.range(0)));
    browser.page->search();
    for (auto _ : state) {
        browser.page->refreshTable();
        if (browserWidgets(browser.page).table->rowCount() != state.range(0))
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BrowserRefresh)->Name("library/browser_refresh")->Arg(3000)->Unit(benchmark::kMillisecond);

// The page's search with "所有类别" and no text: the whole library read, then the table rebuilt.
static void BM_BrowserSearchLocal(benchmark::State &state)
{
    BrowserPage browser(int(state.range(0)));
    for (auto _ : state) {
        browser.page->search();
        if (browserWidgets(browser.page).table->rowCount() != state.range(0))
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BrowserSearchLocal)->Name("library/browser_search_local")->Arg(3000)->Unit(benchmark::kMillisecond);
