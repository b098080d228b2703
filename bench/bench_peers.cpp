// The program's side of the side-by-side comparison with the Python peers
// (scripts/bench-peers.sh): the kernels on the very inputs the peer script
// wrote into $TARVEX_PEER_INPUTS, with the same parameters as the peers. Each
// benchmark writes its last output there as ours-<name>-<size>.bin (doubles),
// so the script can compare both sides' results on the timed inputs.
#include "processing/Baselines.h"
#include "BenchTeardown.h"
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "processing/DforgFilter.h"
#include "identification/search/HqiScorer.h"
#include "fileformats/JcampDx.h"
#include "identification/search/NnlsSolver.h"
#include "processing/Smoothing.h"
#include "processing/SplineInterpolation.h"
#include "processing/VectorToolbox.h"
#include "processing/WaveletPeaks.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QVariantMap>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

QString peerFolder()
{
    return QString::fromLocal8Bit(qgetenv("TARVEX_PEER_INPUTS"));
}

// A text file of the peer inputs (one value a line); empty when absent or not of length n.
Eigen::VectorXd peerValues(const QString &name, int n)
{
    if (peerFolder().isEmpty())
        return Eigen::VectorXd();
    QFile file(peerFolder() + "/" + name);
    if (!file.open(QIODevice::ReadOnly))
        return Eigen::VectorXd();
    QVector<double> values;
    while (!file.atEnd()) {
        bool ok = false;
        const double v = file.readLine().trimmed().toDouble(&ok);
        if (ok)
            values.append(v);
    }
    if (values.size() != n)
        return Eigen::VectorXd();
    return Eigen::Map<const Eigen::VectorXd>(values.constData(), values.size());
}

// A binary file of the peer inputs (little-endian doubles); empty when absent or not of length n.
Eigen::VectorXd peerDoubles(const QString &name, Eigen::Index n)
{
    if (peerFolder().isEmpty())
        return Eigen::VectorXd();
    QFile file(peerFolder() + "/" + name);
    if (!file.open(QIODevice::ReadOnly) || file.size() != qint64(n) * qint64(sizeof(double)))
        return Eigen::VectorXd();
    Eigen::VectorXd values(n);
    if (file.read(reinterpret_cast<char *>(values.data()), file.size()) != file.size())
        return Eigen::VectorXd();
    return values;
}

void writeOutput(const char *name, int n, const double *values, Eigen::Index count)
{
    QFile file(peerFolder() + QString("/ours-%1-%2.bin").arg(name).arg(n));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char *>(values), qint64(count) * qint64(sizeof(double)));
}

void writeOutput(const char *name, int n, const Eigen::VectorXd &values)
{
    writeOutput(name, n, values.data(), values.size());
}

void runOnPeerInput(benchmark::State &state, const char *name,
                    const std::function<Eigen::VectorXd(const Eigen::VectorXd &)> &kernel)
{
    const int n = int(state.range(0));
    const Eigen::VectorXd y = peerValues(QString("y%1.txt").arg(n), n);
    if (y.size() == 0) {
        state.SkipWithError("no peer input: run scripts/bench-peers.sh");
        return;
    }
    Eigen::VectorXd out;
    for (auto _ : state) {
        out = kernel(y);
        benchmark::DoNotOptimize(out.data());
    }
    writeOutput(name, n, out);
}

void peerWhittaker(benchmark::State &state)
{
    runOnPeerInput(state, "whittakerSmooth", [](const Eigen::VectorXd &y) { return whittakerSmooth(y, 20, 2); });
}

void peerAirPls(benchmark::State &state)
{
    // The peer returns the corrected spectrum, y minus the baseline.
    runOnPeerInput(state, "computeAirPlsBaseline",
                   [](const Eigen::VectorXd &y) { return computeAirPlsBaseline(y, 1e5, 2, 0.1, 0.05); });
}

void peerPsalsa(benchmark::State &state)
{
    runOnPeerInput(state, "computePsalsaBaseline",
                   [](const Eigen::VectorXd &y) { return computePsalsaBaseline(y, 6e5, 0.01); });
}

void peerDforg(benchmark::State &state)
{
    DforgFilter::buildDforgKernel(250, 200.0);
    const int n = int(state.range(0));
    if (!peerFolder().isEmpty()) {
        // The peer convolves with the very taps, at our transform length as well as at its own best.
        const std::vector<double> taps = DforgFilter::kernelTaps();
        QFile file(peerFolder() + "/dforg_taps.bin");
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(reinterpret_cast<const char *>(taps.data()), qint64(taps.size() * sizeof(double)));
        QFile length(peerFolder() + QString("/dforg_length%1.txt").arg(n));
        if (length.open(QIODevice::WriteOnly | QIODevice::Truncate))
            length.write(QByteArray::number(DforgFilter::transformLength(n)));
    }
    QVector<double> frame;
    runOnPeerInput(state, "DforgCached", [&](const Eigen::VectorXd &y) {
        frame.resize(int(y.size()));
        std::copy(y.data(), y.data() + y.size(), frame.begin());
        DforgFilter::applyDforgFilter(frame, 250, 200.0);
        benchmark::DoNotOptimize(frame.data());
        return Eigen::VectorXd();
    });
    writeOutput("DforgCached", n, frame.constData(), frame.size());
}

void peerCwt(benchmark::State &state)
{
    const Eigen::VectorXi widths = arange(1, 30);
    runOnPeerInput(state, "findPeaksCwt", [&](const Eigen::VectorXd &y) {
        return Eigen::VectorXd(findPeaksCwt(y, widths, 1000.0).positions.cast<double>());
    });
}

void peerSavitzkyGolay(benchmark::State &state)
{
    runOnPeerInput(state, "savitzkyGolay", [](const Eigen::VectorXd &y) { return savitzkyGolaySmooth(y, 3, 21); });
}

void peerCubicSpline(benchmark::State &state)
{
    const Eigen::VectorXd x = peerValues("x2048.txt", 2048);
    const Eigen::VectorXd y = peerValues("y2048.txt", 2048);
    const Eigen::VectorXd q = peerValues("q5801.txt", 5801);
    if (x.size() == 0 || y.size() == 0 || q.size() == 0) {
        state.SkipWithError("no peer input: run scripts/bench-peers.sh");
        return;
    }
    Eigen::VectorXd out;
    for (auto _ : state) {
        out = cubicSplineInterpolate(x, y, q, true);
        benchmark::DoNotOptimize(out.data());
    }
    writeOutput("cubicSpline", 2048, out);
}

void peerNnls(benchmark::State &state)
{
    const int rows = 1801;
    const int n = int(state.range(0));
    const Eigen::VectorXd a = peerDoubles(QString("nnls_A%1.bin").arg(n), Eigen::Index(rows) * n);
    const Eigen::VectorXd b = peerDoubles(QString("nnls_b%1.bin").arg(n), rows);
    if (a.size() == 0 || b.size() == 0) {
        state.SkipWithError("no peer input: run scripts/bench-peers.sh");
        return;
    }
    const Eigen::MatrixXd A = Eigen::Map<const Eigen::MatrixXd>(a.data(), rows, n);
    Eigen::VectorXd out;
    for (auto _ : state) {
        // As scipy's nnls: a fresh solve of (A, b), at most 3n passive-set solves.
        NnlsSolver solver(A, 3 * n, 0.0);
        solver.solve(b);
        out = solver.x();
        benchmark::DoNotOptimize(out.data());
    }
    writeOutput("nnls", n, out);
}

void peerJcampRead(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString path = peerFolder() + QString("/spectrum%1.dx").arg(n);
    if (peerFolder().isEmpty() || !QFile::exists(path)) {
        state.SkipWithError("no peer input: run scripts/bench-peers.sh");
        return;
    }
    const std::wstring file = path.toStdWString();
    std::vector<double> xy;
    for (auto _ : state) {
        JcampDx in;
        if (!in.readFile(file)) {
            state.SkipWithError(in.errorString().c_str());
            return;
        }
        benchmark::DoNotOptimize(in.x.data());
        if (xy.empty()) {
            xy = in.x;
            xy.insert(xy.end(), in.y.begin(), in.y.end());
        }
    }
    writeOutput("jcampRead", n, xy.data(), Eigen::Index(xy.size()));
}

// The HQI peer's library as records of the program's library (each its own arrays, as read
// from the file), and its sample; empty when the peer has not written them.
struct HqiInputs
{
    QList<QVariantMap> records;
    QVector<double> sampleX, sampleY;
};

const HqiInputs &hqiInputs(int records)
{
    static std::map<int, HqiInputs> made;
    HqiInputs &in = made[records];
    if (!in.records.isEmpty())
        return in;
    const int points = 2048, samplePoints = 1801;
    // The input holds 10,000 records; a larger library repeats them, each a record of its own.
    const int held = std::min(records, 10000);
    const Eigen::VectorXd x = peerDoubles("hqi_x.bin", points);
    const Eigen::VectorXd Y = peerDoubles("hqi_Y.bin", Eigen::Index(held) * points);
    const Eigen::VectorXd sx = peerDoubles("hqi_sx.bin", samplePoints);
    const Eigen::VectorXd sy = peerDoubles("hqi_sy.bin", samplePoints);
    if (x.size() == 0 || Y.size() == 0 || sx.size() == 0 || sy.size() == 0)
        return in;
    const QByteArray none;
    for (int r = 0; r < records; ++r) {
        QVariantMap record;
        record["name"] = QString("r%1").arg(r);
        record["prelength"] = points;
        record["prewavelength"] = QByteArray(reinterpret_cast<const char *>(x.data()), points * int(sizeof(double)));
        record["preintensity"] = QByteArray(reinterpret_cast<const char *>(Y.data() + Eigen::Index(r % held) * points),
                                            points * int(sizeof(double)));
        record["peakrshitidx"] = none; // no listed peaks: every record is scored
        record["peakintensity"] = none;
        in.records << record;
    }
    in.sampleX = QVector<double>(sx.data(), sx.data() + sx.size());
    in.sampleY = QVector<double>(sy.data(), sy.data() + sy.size());
    return in;
}

enum class HqiRun { Kept, NewMatrix, Once };

// A search of a new sample over a library already searched once (its matrix kept),
// over a library just read whose matrix the search makes (to keep it), or over a
// library just read and scored once without a matrix (the search panel's way).
void runHqi(benchmark::State &state, const char *name, HqiRun run)
{
    const int n = int(state.range(0));
    const HqiInputs &in = hqiInputs(n);
    if (in.records.isEmpty()) {
        state.SkipWithError("no peer input: run scripts/bench-peers.sh");
        return;
    }
    QList<QVariantMap> records = in.records;
    HqiLibraryMatrix kept;
    if (run == HqiRun::Kept)
        HqiScorer(in.sampleX, in.sampleY, {}).scoreLibrary(records, kept);
    QVector<double> scores;
    for (auto _ : state) {
        const HqiScorer scorer(in.sampleX, in.sampleY, {});
        if (run == HqiRun::NewMatrix) {
            HqiLibraryMatrix fresh;
            scores = scorer.scoreLibrary(records, fresh);
        } else if (run == HqiRun::Once) {
            scores = scorer.scoreLibrary(records);
        } else {
            scores = scorer.scoreLibrary(records, kept);
        }
        benchmark::DoNotOptimize(scores.data());
    }
    writeOutput(name, n, scores.constData(), scores.size());
}

void peerHqi(benchmark::State &state)
{
    runHqi(state, "hqi", HqiRun::Kept);
}

void peerHqiNewLibrary(benchmark::State &state)
{
    runHqi(state, "hqiNewLibrary", HqiRun::NewMatrix);
}

void peerHqiOnce(benchmark::State &state)
{
    runHqi(state, "hqiOnce", HqiRun::Once);
}

// The library file of the read peer, "library<n>.db" in the peer folder: n spectra
// of 2,048 points with 20 listed peaks, arrays stored big-endian, made by the
// program itself on the first run; null without a peer folder.
DbManager *peerLibrary(int records)
{
    static std::map<int, std::unique_ptr<DbManager>> made;
    if (peerFolder().isEmpty())
        return nullptr;
    if (made.empty())
        atBenchTeardown([] { made.clear(); }); // connections end before the application object
    std::unique_ptr<DbManager> &slot = made[records];
    if (slot)
        return slot.get();
    qputenv("TARVEX_APP_DIR", peerFolder().toLocal8Bit());
    const QString name = QString("library%1.db").arg(records);
    const bool existed = QFile::exists(peerFolder() + "/" + name);
    slot = std::make_unique<DbManager>(name);
    slot->open(1);
    if (!slot->login("", "", ""))
        return nullptr;
    if (existed)
        return slot.get();
    auto stored = [](int n, double scale, double shift) {
        QVector<double> values(n);
        for (int i = 0; i < n; ++i)
            values[i] = scale * std::sin(0.01 * i + shift) + i;
        return DbSQLiteHelper::swapDoubleBytes(
            QByteArray(reinterpret_cast<const char *>(values.constData()), int(n * sizeof(double))));
    };
    QVector<qint32> peaks(20);
    for (int i = 0; i < peaks.size(); ++i)
        peaks[i] = 100 * i;
    const int points = 2048;
    QVariantMap record;
    record["cateid"] = 1;
    record["orglength"] = points;
    record["prelength"] = points;
    record["peakrshitidx"] = DbSQLiteHelper::swapInt32Bytes(
        QByteArray(reinterpret_cast<const char *>(peaks.constData()), int(peaks.size() * sizeof(qint32))));
    record["createdate"] = "2024-01-01 00:00:00";
    slot->localStore()->transaction();
    for (int r = 0; r < records; ++r) {
        record["name"] = QString("spectrum %1").arg(r);
        record["orgwavelength"] = stored(points, 1.0, r);
        record["orgintensity"] = stored(points, 1000.0, r);
        record["prewavelength"] = stored(points, 2.0, r);
        record["preintensity"] = stored(points, 500.0, r);
        record["peakshift"] = stored(20, 3.0, r);
        record["peakintensity"] = stored(20, 4.0, r);
        slot->insertSpectrum(record);
    }
    slot->localStore()->commit();
    return slot.get();
}

// Reading the whole library (every column of every spectrum, the arrays in host
// order), as each search did before the library was kept between searches.
void peerLibraryRead(benchmark::State &state)
{
    const int n = int(state.range(0));
    DbManager *library = peerLibrary(n);
    if (!library) {
        state.SkipWithError("no peer folder: run scripts/bench-peers.sh");
        return;
    }
    // One read first, as the peer's timing has: a fresh process's first touch of
    // 200 MB costs a page fault per page on this virtual machine, whoever reads.
    QList<QVariantMap> rows = library->localStore()->queryAllSpectra();
    for (auto _ : state) {
        rows = QList<QVariantMap>(); // the last read's memory goes first, as in a search
        rows = library->localStore()->queryAllSpectra();
        benchmark::DoNotOptimize(rows.size());
    }
    if (rows.size() != n) {
        state.SkipWithError("wrong row count");
        return;
    }
    // The newest record's intensities and the oldest one's axis, to compare with the peer's.
    QByteArray out = rows.first()["preintensity"].toByteArray() + rows.last()["prewavelength"].toByteArray();
    writeOutput("libraryRead", n, reinterpret_cast<const double *>(out.constData()),
                Eigen::Index(out.size() / int(sizeof(double))));
}

} // namespace

BENCHMARK(peerLibraryRead)->Name("peers/libraryRead")->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(peerHqi)->Name("peers/hqi")->Arg(10000)->Unit(benchmark::kMillisecond);
// At 100,000 records against numpy's stacking of the read records and its search (like for like).
BENCHMARK(peerHqiNewLibrary)->Name("peers/hqiNewLibrary")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(peerHqiOnce)->Name("peers/hqiOnce")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(peerWhittaker)->Name("peers/whittakerSmooth")->Arg(2048)->Arg(5801)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerAirPls)->Name("peers/computeAirPlsBaseline")->Arg(2048)->Arg(5801)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerPsalsa)->Name("peers/computePsalsaBaseline")->Arg(2048)->Arg(5801)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerDforg)->Name("peers/DforgCached")->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerCwt)->Name("peers/findPeaksCwt")->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerSavitzkyGolay)->Name("peers/savitzkyGolay")->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerCubicSpline)->Name("peers/cubicSpline")->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerNnls)->Name("peers/nnls")->Arg(20)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(peerJcampRead)->Name("peers/jcampRead")->Arg(100000)->Unit(benchmark::kMillisecond);
