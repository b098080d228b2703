// Mixture fit and near-infrared search: the non-negative least-squares solve
// at the sizes of the mixture and network share fits (1,801 rows), the cosine
// search over near-infrared libraries of 2,000-point maps with the debug
// measures off and on, and the mixture screening over a 10,000-record library.
// The scipy.optimize.nnls peer figures come from bench_nnls_scipy.py.
// BM_NnlsSolveReused solves again on one solver: the solve proper, without the
// first touch of the solver's fresh arrays (A's copy and the factorisation, 2 ×
// m × n doubles), which on a virtual machine can cost more than the solve.
#include "identification/search/MixtureAnalysis.h"
#include "identification/search/NirSearch.h"
#include "identification/search/NnlsSolver.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QVariantMap>
#include <QVector>

#include <random>

namespace {

QByteArray nirBytesOf(const QVector<double> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.constData()), v.size() * int(sizeof(double)));
}

// Random A (m × n, entries in [0, 1)) and b = A·x + noise with some negative x, so constraints bind.
struct Problem
{
    Eigen::MatrixXd A;
    Eigen::VectorXd b;
};

Problem problem(int m, int n)
{
    std::mt19937 generator{unsigned(n)};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Problem p;
    p.A.resize(m, n);
    for (Eigen::Index i = 0; i < p.A.size(); ++i)
        p.A.data()[i] = unit(generator);
    Eigen::VectorXd truth(n);
    for (int c = 0; c < n; ++c)
        truth[c] = unit(generator) * 2.0 - 0.6;
    p.b = p.A * truth;
    for (int r = 0; r < m; ++r)
        p.b[r] += (unit(generator) - 0.5) * 0.1;
    return p;
}

void BM_NnlsSolve(benchmark::State &state)
{
    const Problem p = problem(1801, int(state.range(0)));
    int iterations = 0;
    for (auto _ : state) {
        NnlsSolver solver(p.A, 500, 1e-6);
        solver.solve(p.b);
        iterations = solver.iterationCount();
        benchmark::DoNotOptimize(solver.x().data());
    }
    state.counters["passive_solves"] = iterations;
}
BENCHMARK(BM_NnlsSolve)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

const int nirPoints = 2000;

struct NirLibrary
{
    QVector<double> sample;
    QList<QVariantMap> records;
};

NirLibrary &nirLibrary(int size)
{
    static QMap<int, NirLibrary> made;
    if (made.contains(size))
        return made[size];
    NirLibrary &lib = made[size];
    std::mt19937 generator(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QVector<double> x(nirPoints);
    for (int i = 0; i < nirPoints; ++i)
        x[i] = 1000.0 + i;
    lib.sample.resize(nirPoints);
    for (double &v : lib.sample)
        v = unit(generator);
    for (int k = 0; k < size; ++k) {
        QVector<double> y(nirPoints);
        for (double &v : y)
            v = unit(generator);
        QVariantMap r;
        r["name"] = QString("nir-%1").arg(k);
        r["prelength"] = nirPoints;
        r["prewavelength"] = nirBytesOf(x);
        r["preintensity"] = nirBytesOf(y);
        lib.records << r;
    }
    return lib;
}

void quietHandler(QtMsgType, const QMessageLogContext &, const QString &) {}

void runCosineSearch(benchmark::State &state, bool debug)
{
    NirLibrary &lib = nirLibrary(int(state.range(0)));
    QLoggingCategory::setFilterRules(debug ? "tarvex.identification.nir.debug=true" : "");
    const QtMessageHandler previous = qInstallMessageHandler(quietHandler);
    for (auto _ : state) {
        const QVector<double> scores = NirSearch::scoreLibrary(lib.records, lib.sample);
        benchmark::DoNotOptimize(scores.constData());
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules("");
    state.counters["s_per_record"] = benchmark::Counter(double(state.range(0)),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

void BM_NirCosineSearch(benchmark::State &state)
{
    runCosineSearch(state, false);
}
BENCHMARK(BM_NirCosineSearch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// With the debug category on, every record also gets the DTW and the cross-correlation, O(n²) each.
void BM_NirCosineSearchDebugOn(benchmark::State &state)
{
    runCosineSearch(state, true);
}
BENCHMARK(BM_NirCosineSearchDebugOn)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

struct RamanLibrary
{
    QVector<double> x, y;
    QList<QVariantMap> records;
};

QVector<double> lorentzians(const QVector<double> &x, const QVector<double> &centres, double height)
{
    QVector<double> y(x.size(), 0.0);
    for (int i = 0; i < x.size(); ++i)
        for (double c : centres) {
            const double d = (x[i] - c) / 6.0;
            y[i] += height / (1.0 + d * d);
        }
    return y;
}

RamanLibrary &ramanLibrary(int size)
{
    static QMap<int, RamanLibrary> made;
    if (made.contains(size))
        return made[size];
    RamanLibrary &lib = made[size];
    for (int i = 0; i < nirPoints; ++i)
        lib.x << 200.0 + i * 0.9;
    const QVector<double> a = lorentzians(lib.x, {520, 1000, 1450}, 10000.0);
    const QVector<double> b = lorentzians(lib.x, {700, 1200, 1600}, 20000.0);
    lib.y.resize(a.size());
    for (int i = 0; i < a.size(); ++i)
        lib.y[i] = 0.7 * a[i] + 0.3 * b[i];
    QVector<double> rx;
    for (int i = 0; i < nirPoints; ++i)
        rx << 180.0 + i * 1.0;
    for (int k = 0; k < size; ++k) {
        // Each record shares a peak with the sample, so it passes the pre-test and is scored in full.
        const QVector<double> centres{520.0 + (k % 7), 700.0 + (k % 900), 1300.0 + (k % 500)};
        QVector<qint32> idx;
        for (double c : centres)
            idx << qint32(c - 180.0);
        QVariantMap r;
        r["name"] = QString("raman-%1").arg(k);
        r["prelength"] = nirPoints;
        r["prewavelength"] = nirBytesOf(rx);
        r["preintensity"] = nirBytesOf(lorentzians(rx, centres, 10000.0));
        r["peakrshitidx"] = QByteArray(reinterpret_cast<const char *>(idx.constData()), idx.size() * 4);
        r["peakintensity"] = QByteArray(24, '\0');
        lib.records << r;
    }
    return lib;
}

// The whole mixture search without the panel: screening of every record, the
// choice of candidates and the fit (the fit of at most three columns is a small part).
void BM_MixtureScreening(benchmark::State &state)
{
    RamanLibrary &lib = ramanLibrary(int(state.range(0)));
    for (auto _ : state) {
        const MixtureAnalysis::Outcome outcome = MixtureAnalysis::analyse(lib.records, lib.x, lib.y, 2);
        benchmark::DoNotOptimize(outcome.scores.constData());
    }
    state.counters["s_per_record"] = benchmark::Counter(double(state.range(0)),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixtureScreening)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
namespace {
void BM_NnlsConstructOnly(benchmark::State &state)
{
    const Problem p = problem(1801, int(state.range(0)));
    for (auto _ : state) {
        NnlsSolver solver(p.A, 500, 1e-6);
        benchmark::DoNotOptimize(&solver);
    }
}
BENCHMARK(BM_NnlsConstructOnly)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_NnlsSolveReused(benchmark::State &state)
{
    const Problem p = problem(1801, int(state.range(0)));
    NnlsSolver solver(p.A, 500, 1e-6);
    for (auto _ : state) {
        solver.solve(p.b);
        benchmark::DoNotOptimize(solver.x().data());
    }
}
BENCHMARK(BM_NnlsSolveReused)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
}
