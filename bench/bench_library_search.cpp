// Library search scoring: HQI and reverse peak matching of a 2,000-point
// sample against in-memory libraries of 2,000-point records, as
// DbManager::getAllSpectra returns them. Scoring only (no database, no display).
// And the similar-feature check of the mixture feature database: 10,000 stored
// features of 30 points read in pages from the SQLite file, against 10 new features.
#include "BenchTeardown.h"
#include "identification/service/FeaturePeaksCheckThread.h"
#include "identification/search/HqiScorer.h"
#include "identification/service/PyMixtureDBHelper.h"
#include "identification/search/ReversePeakMatcher.h"
#include "identification/search/SamplePeaks.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QVector>

#include <cmath>
#include <memory>

namespace {

const int points = 2000;

// Copies the values as raw bytes in host order, 8 per double, so the blob does not depend on the
// vector afterwards.
QByteArray bytesOf(const QVector<double> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.constData()), v.size() * int(sizeof(double)));
}

// Sums one Lorentzian peak per centre, 10000 high with a half-width of 6: a point 6 away from a
// centre has d = 1 and gets 5000 from it. The tails never reach zero, so neighbouring peaks raise
// each other slightly.
QVector<double> spectrum(const QVector<double> &x, const QVector<double> &centres)
{
    QVector<double> y(x.size(), 0.0);
    for (int i = 0; i < x.size(); ++i)
        for (double c : centres) {
            const double d = (x[i] - c) / 6.0;
            y[i] += 10000.0 / (1.0 + d * d);
        }
    return y;
}

struct Library
{
    QVector<double> sampleX, sampleY;
    QVector<int> samplePeaks;
    QList<QVariantMap> records;
};

// Builds the library of a size on first request and keeps it for the rest of the run, so
// benchmarks of the same size share it. Callers fetch it before their timed loop, which keeps the
// building out of the figures.
const Library &searchLibrary(int size)
{
    static QMap<int, Library> made;
    if (made.contains(size))
        return made[size];
    Library &lib = made[size];
    for (int i = 0; i < points; ++i)
        lib.sampleX << 200.0 + i * 0.9;
    lib.sampleY = spectrum(lib.sampleX, {520, 1000, 1450});
    lib.samplePeaks = samplePeakIndices(lib.sampleY);
    QVector<double> x;
    // The record axis runs from 180 to 2179 in steps of 1 and covers the sample's 200 to 1999.1 in
    // steps of 0.9, so the two overlap in full but their points do not line up by index.
    for (int i = 0; i < points; ++i)
        x << 180.0 + i * 1.0;
    for (int k = 0; k < size; ++k) {
        // Every record shares a peak with the sample, so each passes the pre-test and is scored in full.
        const QVector<double> centres{520.0 + (k % 7), 700.0 + (k % 900), 1300.0 + (k % 500)};
        QVector<qint32> idx;
        QVector<double> shifts, heights;
        const QVector<double> y = spectrum(x, centres);
        for (double c : centres) {
            // Works only because the record axis starts at 180 with step 1 and the centres are
            // whole numbers: centre 520 gives index 340, and x[340] is 520. The largest centre,
            // 1799, gives 1619, still inside the 2,000 points.
            const int p = int(c - 180.0);
            idx << p;
            shifts << x[p];
            heights << y[p];
        }
        QVariantMap r;
        r["name"] = QString("r%1").arg(k);
        r["prelength"] = points;
        r["prewavelength"] = bytesOf(x);
        r["preintensity"] = bytesOf(y);
        // Indexes are stored as 32-bit integers, hence 4 bytes each, unlike the 8-byte doubles of
        // the other arrays.
        r["peakrshitidx"] = QByteArray(reinterpret_cast<const char *>(idx.constData()), idx.size() * 4);
        r["peakshift"] = bytesOf(shifts);
        r["peakintensity"] = bytesOf(heights);
        lib.records << r;
    }
    return lib;
}

// Searches after the first over the same library keep its matrix; with newLibrary
// every search is the first over a library just read.
void hqiScoring(benchmark::State &state, bool newLibrary)
{
    const Library &lib = searchLibrary(int(state.range(0)));
    QList<QVariantMap> records = lib.records;
    const HqiScorer scorer(lib.sampleX, lib.sampleY, lib.samplePeaks);
    HqiLibraryMatrix kept;
    // This untimed scoring fills the kept matrix, so the loop measures only searches that reuse
    // it.
    if (!newLibrary)
        scorer.scoreLibrary(records, kept);
    for (auto _ : state) {
        // Starts empty in each pass, so with newLibrary the timing includes building the matrix
        // and freeing it.
        HqiLibraryMatrix fresh;
        benchmark::DoNotOptimize(scorer.scoreLibrary(records, newLibrary ? fresh : kept));
    }
    state.SetItemsProcessed(state.iterations() * records.size());
    // The rate flag multiplies the value by the iterations and divides by the time; the inversion
    // turns that into time per record. With 1,000 records and 2 ms a pass, 0.001 / 0.002 s = 0.5,
    // inverted to 2 microseconds per record.
    state.counters["us_per_record"] = benchmark::Counter(double(records.size()) * 1e-6,
                                                         benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
}

void reverseScoring(benchmark::State &state)
{
    const Library &lib = searchLibrary(int(state.range(0)));
    // Made once outside the loop, so only the scoring of the records is timed, not the preparation
    // of the sample.
    const ReversePeakMatcher matcher(lib.sampleX, lib.samplePeaks, 5.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(matcher.scoreLibrary(lib.records));
    state.SetItemsProcessed(state.iterations() * lib.records.size());
    state.counters["us_per_record"] = benchmark::Counter(double(lib.records.size()) * 1e-6,
                                                         benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK_CAPTURE(hqiScoring, kept, false)->Name("library_search/hqi")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hqiScoring, fresh, true)
    ->Name("library_search/hqi_new_library")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(reverseScoring)->Name("library_search/reverse")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

namespace {

// A feature database of the given size in an application folder of its own, built once.
struct FeatureDatabaseBench
{
    QTemporaryDir dir;
    QVector<FeaturePeak> fresh;

    explicit FeatureDatabaseBench(int stored)
    {
        qputenv("TARVEX_APP_DIR", dir.path().toLocal8Bit());
        // SQLite creates a missing database file but not its folder, so the path must exist before
        // the open.
        QDir().mkpath(dir.path() + "/PyService/db");
        {
            // The connection and its query live in this inner block because both must be destroyed
            // before removeDatabase; Qt otherwise warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "feature-bench");
            db.setDatabaseName(dir.path() + "/PyService/db/speclib-feature-mix.db");
            db.open();
            QSqlQuery q(db);
            q.exec("CREATE TABLE substance (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)");
            q.exec("CREATE TABLE feature (id INTEGER PRIMARY KEY AUTOINCREMENT, laserLevel INTEGER, laserWave INTEGER,"
                   " intgrTime INTEGER, featureStart REAL, featureEnd REAL, featureData BLOB, info TEXT)");
            q.exec("CREATE TABLE featureCombination (id INTEGER PRIMARY KEY AUTOINCREMENT, substanceId INTEGER,"
                   " featureId INTEGER)");
            // One transaction around all inserts; without it SQLite would commit each row on its
            // own and the setup would take far longer.
            db.transaction();
            q.prepare("INSERT INTO feature (laserLevel, laserWave, intgrTime, featureStart, featureEnd, featureData, info)"
                      " VALUES (1, 785, 100, :start, :end, :data, '')");
            for (int k = 0; k < stored; ++k) {
                QVector<double> y(30);
                for (int i = 0; i < 30; ++i) {
                    // The peak's centre cycles over indexes 10 to 19 and its half-width over 2 to
                    // 8, which gives 70 different shapes before they repeat. Row 23 has its centre
                    // at 13 and a half-width of 4.
                    const double d = (i - 10.0 - (k % 10)) / (2.0 + (k % 7));
                    y[i] = 1000.0 / (1.0 + d * d);
                }
                // Ranges are 30 wide and start at 200 to 1999; row 1800 starts at 200 again.
                q.bindValue(":start", 200.0 + (k % 1800));
                q.bindValue(":end", 230.0 + (k % 1800));
                q.bindValue(":data", PyMixtureDBHelper::featureBlob(y));
                q.exec();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase("feature-bench");
        // Drops any helper instance made earlier, now that the folder is set and the database
        // filled.
        PyMixtureDBHelper::resetInstance();
        for (int j = 0; j < 10; ++j) {
            FeaturePeak f;
            // New features have 20 to 29 points against the stored 30, and half the stored peak
            // height. The first has a half-width of 2, the last 11, all centred on index 10.
            for (int i = 0; i < 20 + j; ++i) {
                const double d = (i - 10.0) / (2.0 + j);
                f.data << 500.0 / (1.0 + d * d);
            }
            fresh << f;
        }
    }
};

void similarFeatureCheck(benchmark::State &state)
{
    // Kept between calls because the benchmark library may run this function several times to
    // settle the iteration count. The size is read only when the database is first built.
    static std::unique_ptr<FeatureDatabaseBench> made;
    if (!made) {
        made = std::make_unique<FeatureDatabaseBench>(int(state.range(0)));
        atBenchTeardown([] {
            // The helper is reset before the folder is deleted, so it is not left in place over a
            // removed database file.
            PyMixtureDBHelper::resetInstance();
            made.reset();
        });
    }
    int matches = 0;
    for (auto _ : state) {
        FeaturePeaksCheckThread check;
        check.setData(made->fresh, {});
        // The check runs on its own thread, so wall time is the figure to read; the benchmark
        // thread mostly waits. Starting the thread is part of each pass, and the results may be
        // read only after wait returns.
        check.start();
        check.wait();
        // Reset in each pass so the reported counter is the matches of one check, not a sum over
        // the iterations.
        matches = 0;
        for (const QVector<FeaturePeak> &list : check.similarFeatures)
            matches += list.size();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = matches;
}

} // namespace

BENCHMARK(similarFeatureCheck)->Name("library_search/similar_feature_check")->Arg(10000)->Unit(benchmark::kMillisecond);
