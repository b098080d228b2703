#include "app/BlasThreads.h"
#include "quantitative/pca/PcaResult.h"
#include "quantitative/pls/PlsModel.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {
Eigen::MatrixXd trainingSpectra(Eigen::Index n, Eigen::Index p)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> dist(100.0, 1000.0);
    Eigen::MatrixXd X(n, p);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < p; ++j)
            X(i, j) = dist(gen);
    return X;
}

// Records as a spectrometer gives them: six pure spectra (five Gaussian bands each) mixed with
// concentrations whose spread halves from one to the next, on a sloping background, with noise.
// Their singular values fall over four decades, where those of uniform random values stay within
// a factor of three: a decomposition's deflation and convergence differ between the two.
Eigen::MatrixXd measuredLikeSpectra(Eigen::Index n, Eigen::Index p)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    constexpr int pure = 6;
    Eigen::MatrixXd bands = Eigen::MatrixXd::Zero(pure, p);
    for (int c = 0; c < pure; ++c)
        for (int b = 0; b < 5; ++b) {
            const double centre = u(gen) * double(p), width = 4.0 + 40.0 * u(gen), height = 100.0 + 2000.0 * u(gen);
            for (Eigen::Index j = 0; j < p; ++j)
                bands(c, j) += height * std::exp(-0.5 * std::pow((double(j) - centre) / width, 2));
        }
    Eigen::MatrixXd X(n, p);
    for (Eigen::Index i = 0; i < n; ++i) {
        const double level = 500.0 + 200.0 * u(gen), slope = 50.0 * u(gen);
        for (Eigen::Index j = 0; j < p; ++j)
            X(i, j) = level + slope * double(j) / double(p) + noise(gen);
        for (int c = 0; c < pure; ++c)
            X.row(i) += std::pow(0.5, c) * u(gen) * bands.row(c);
    }
    return X;
}

Eigen::VectorXd trainingConcentrations(Eigen::Index n)
{
    std::mt19937 gen(6);
    std::uniform_real_distribution<double> dist(0.0, 100.0);
    Eigen::VectorXd y(n);
    for (Eigen::Index i = 0; i < n; ++i)
        y[i] = dist(gen);
    return y;
}

// The peer a user would reach for: scikit-learn's PLSRegression without scaling,
// on the same matrix, on one BLAS thread as ours, timed by the script itself
// with our statistic: the mean per fit over a batch of at least 0.3 s.
const char *peerScript = R"PY(
import sys, time, warnings, numpy as np
warnings.simplefilter("ignore")
from sklearn.cross_decomposition import PLSRegression
n, p = int(sys.argv[3]), int(sys.argv[4])
X = np.fromfile(sys.argv[1]).reshape(n, p)
y = np.fromfile(sys.argv[2])
PLSRegression(n_components=20, scale=False).fit(X, y)
count, start = 0, time.perf_counter()
while count == 0 or time.perf_counter() - start < 0.3:
    PLSRegression(n_components=20, scale=False).fit(X, y)
    count += 1
print((time.perf_counter() - start) / count)
# The outputs, for the comparison (not timed): the same model as ours, which neither centres nor
# has an intercept, is the fit on the stacked [X; -X], [y; -y], whose column means are zero.
pls = PLSRegression(n_components=20, scale=False, max_iter=500, tol=1e-12)
pls.fit(np.vstack([X, -X]), np.concatenate([y, -y]))
b = np.ravel(pls.coef_)
np.concatenate([b, X @ b]).tofile(sys.argv[5])
)PY";

// The matrix row after row (or the vector) as raw doubles, as NumPy's fromfile reads them.
template <typename Derived>
bool writeDoubles(const QString &path, const Eigen::MatrixBase<Derived> &m)
{
    const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> rowMajor = m;
    QFile f(path);
    const qint64 bytes = qint64(rowMajor.size() * sizeof(double));
    return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char *>(rowMajor.data()), bytes) == bytes;
}

std::vector<double> readDoubles(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    std::vector<double> out(size_t(bytes.size()) / sizeof(double));
    std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(double));
    return out;
}

// The largest difference between ours and theirs, relative to our largest magnitude.
double relativeDifference(const Eigen::VectorXd &ours, const double *theirs)
{
    const double scale = ours.cwiseAbs().maxCoeff();
    double worst = 0.0;
    for (Eigen::Index i = 0; i < ours.size(); ++i)
        worst = std::max(worst, std::fabs(ours[i] - theirs[i]));
    return scale > 0.0 ? worst / scale : worst;
}

// Outputs that differ by more than this (relative) fail their row.
constexpr double OutputTolerance = 1e-6;

// Runs a peer script that prints its own mean time per operation in seconds; null when it did,
// else why not.
// The environment of a Python peer.
QProcessEnvironment peerEnvironment()
{
    // The peer's numpy calls the same OpenBLAS as our products: it keeps this process's kernel
    // choice and cache size (OPENBLAS_CORETYPE, OPENBLAS_L2_SIZE, set or not), so both sides run
    // the same kernel (scripts/bench-peers.sh takes a machine's overrides off both).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Our computations run on one thread: so does the peer's BLAS.
    for (const char *threads : {"OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"})
        env.insert(threads, "1");
    return env;
}

const char *runTimedPeer(const char *script, const QStringList &args, double *seconds)
{
    QProcess python;
    python.setProcessEnvironment(peerEnvironment());
    python.start("/usr/bin/python3", QStringList{"-c", script} + args);
    if (!python.waitForFinished(600000) || python.exitCode() != 0)
        return "the Python peer did not run";
    bool ok = false;
    *seconds = python.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? nullptr : "the Python peer printed no time";
}
} // namespace

// The fit of the building thread: 200 spectra of 2048 points, 20 latent variables.
static void BM_QuantitativePlsFit(benchmark::State &state)
{
    const Eigen::MatrixXd X = trainingSpectra(200, 2048);
    const Eigen::VectorXd y = trainingConcentrations(200);
    for (auto _ : state) {
        PlsModel m = fitPlsModel(X, y, 20);
        benchmark::DoNotOptimize(m.coefficients.data());
    }
}
BENCHMARK(BM_QuantitativePlsFit)->Unit(benchmark::kMillisecond);

// Whether scikit-learn's PLS outputs, written by a peer to path (the coefficients of the same
// uncentred model, then its predictions of X), are ours, 20 latent variables; the differences
// become the row's counters, and a row whose outputs differ is skipped with an error.
static bool samePlsAsScikitLearn(benchmark::State &state, const Eigen::MatrixXd &X, const Eigen::VectorXd &y,
                                 const QString &path)
{
    const PlsModel model = fitPlsModel(X, y, 20);
    const Eigen::VectorXd b = plsRegressionCoefficients(model, 20);
    const Eigen::VectorXd predicted = X * b;
    const std::vector<double> theirs = readDoubles(path);
    if (theirs.size() != size_t(b.size() + predicted.size())) {
        state.SkipWithError("the Python peer wrote no outputs");
        return false;
    }
    const double coefficientDiff = relativeDifference(b, theirs.data());
    const double predictionDiff = relativeDifference(predicted, theirs.data() + b.size());
    state.counters["coefficients_rel_diff"] = coefficientDiff;
    state.counters["predictions_rel_diff"] = predictionDiff;
    if (!(coefficientDiff <= OutputTolerance && predictionDiff <= OutputTolerance)) {
        state.SkipWithError("outputs differ from scikit-learn's");
        return false;
    }
    return true;
}

// scikit-learn on the same matrix, in the same run (its own process).
static void BM_QuantitativePlsFitScikitLearnPeer(benchmark::State &state)
{
    const Eigen::MatrixXd X = trainingSpectra(200, 2048);
    const Eigen::VectorXd y = trainingConcentrations(200);
    QTemporaryDir dir;
    const QString xPath = dir.filePath("X.bin"), yPath = dir.filePath("y.bin");
    if (!writeDoubles(xPath, X) || !writeDoubles(yPath, y)) {
        state.SkipWithError("cannot write the peer's input");
        return;
    }
    const QString outPath = dir.filePath("out.bin");
    double seconds = 0.0;
    if (const char *why = runTimedPeer(peerScript, {xPath, yPath, "200", "2048", outPath}, &seconds)) {
        state.SkipWithError(why);
        return;
    }
    // The row counts only when both sides computed the same: coefficients and predictions.
    if (!samePlsAsScikitLearn(state, X, y, outPath))
        return;
    for (auto _ : state)
        state.SetIterationTime(seconds);
}
BENCHMARK(BM_QuantitativePlsFitScikitLearnPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// One prediction per spectrum of a folder, the coefficients formed once per analysis.
static void BM_QuantitativePlsPredictPerSpectrum(benchmark::State &state)
{
    const Eigen::MatrixXd X = trainingSpectra(200, 2048);
    const PlsModel model = fitPlsModel(X, trainingConcentrations(200), 20);
    const Eigen::VectorXd coefficients = plsRegressionCoefficients(model, 20);
    QVector<double> spectrum(2048);
    for (int j = 0; j < 2048; ++j)
        spectrum[j] = X(7, j);
    for (auto _ : state) {
        double c = predictPlsConcentration(coefficients, spectrum);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_QuantitativePlsPredictPerSpectrum)->Unit(benchmark::kMicrosecond);

// How the analysis and its peers are timed: the mean per call over a batch of at least a second,
// after one call untimed on each side (the peers' first call also pays for their imports and
// their allocator's first pages, and ours for OpenBLAS's first buffers). A batch of 0.3 s held a
// single call of the larger analysis, so one burst of the shared machine's load on either side
// moved a round's ratio by a third. Each side's row times one batch, the peer in a fresh process;
// the peer script's rounds take the paired row further down, which alternates both sides' batches.
constexpr double PcaBatchSeconds = 1.0;
constexpr double PcaWarmUpSeconds = 0.5;

// NumPy's decomposition of the centred matrix the analysis decomposes, timed by the script itself
// as the PLS peer is, over a batch of PcaBatchSeconds.
const char *pcaPeerScript = R"PY(
import sys, time, numpy as np
n, p = int(sys.argv[2]), int(sys.argv[3])
X = np.fromfile(sys.argv[1]).reshape(n, p)
Xc = X - X.mean(axis=0)
np.linalg.svd(Xc, full_matrices=False)
count, start = 0, time.perf_counter()
while count == 0 or time.perf_counter() - start < float(sys.argv[4]):
    np.linalg.svd(Xc, full_matrices=False)
    count += 1
print((time.perf_counter() - start) / count)
)PY";

// The analysis of the PCA page over 500 to 3,000 records of 2,048 points.
// The analysis's input of a row: uniform random values, or spectra-like records when the row's
// second argument is 1.
Eigen::MatrixXd pcaInput(const benchmark::State &state)
{
    return state.range(1) == 1 ? measuredLikeSpectra(state.range(0), 2048) : trainingSpectra(state.range(0), 2048);
}

static void BM_QuantitativePcaCompute(benchmark::State &state)
{
    const Eigen::MatrixXd X = pcaInput(state);
    for (auto _ : state) {
        PcaResult r = computePca(X);
        benchmark::DoNotOptimize(r.scores.data());
    }
}
BENCHMARK(BM_QuantitativePcaCompute)
    ->Args({500, 0})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({3000, 0})
    ->MinWarmUpTime(PcaWarmUpSeconds)
    ->MinTime(PcaBatchSeconds)
    ->Unit(benchmark::kMillisecond);

// scikit-learn's PCA (the full decomposition, as ours) of the same matrix, timed as the NumPy peer
// is. scikit-learn's own choice for all the components (svd_solver="auto") is this one too: it
// takes its randomized solver only for fewer than 0.8 of min(n, p) components.
const char *pcaScikitLearnScript = R"PY(
import sys, time, warnings, numpy as np
warnings.simplefilter("ignore")
from sklearn.decomposition import PCA
n, p = int(sys.argv[2]), int(sys.argv[3])
X = np.fromfile(sys.argv[1]).reshape(n, p)
pca = PCA(svd_solver="full")
scores = pca.fit_transform(X)
count, start = 0, time.perf_counter()
while count == 0 or time.perf_counter() - start < float(sys.argv[4]):
    PCA(svd_solver="full").fit_transform(X)
    count += 1
print((time.perf_counter() - start) / count)
if len(sys.argv) > 5:
    np.concatenate([np.ravel(scores.T), np.ravel(pca.components_), pca.singular_values_]).tofile(sys.argv[5])
)PY";

// Whether scikit-learn's outputs, written by a peer to path, are ours for X: the scores and the
// loadings of every component the data holds (a singular value above the rounding of the
// largest), each component up to its sign, which is free (the same sign for its scores and its
// loading), and every singular value. The differences become the row's counters; a row whose
// outputs differ is skipped with an error.
bool sameAsScikitLearn(benchmark::State &state, const Eigen::MatrixXd &X, const QString &path)
{
    const Eigen::Index n = X.rows(), p = X.cols();
    const PcaResult ours = computePca(X);
    const std::vector<double> theirs = readDoubles(path);
    const Eigen::Index k = ours.components();
    if (k == 0 || theirs.size() != size_t(k * (n + p + 1))) {
        state.SkipWithError("the Python peer wrote no scores, loadings and singular values");
        return false;
    }
    double worstScores = 0.0, worstLoadings = 0.0;
    for (Eigen::Index c = 0; c < k && ours.singularValues[c] > 1e-10 * ours.singularValues[0]; ++c) {
        const Eigen::Map<const Eigen::VectorXd> column(theirs.data() + c * n, n);
        const Eigen::Map<const Eigen::VectorXd> loading(theirs.data() + k * n + c * p, p);
        const double sign = ours.scores.col(c).dot(column) < 0.0 ? -1.0 : 1.0;
        const Eigen::VectorXd signedColumn = sign * column, signedLoading = sign * loading;
        worstScores = std::max(worstScores, relativeDifference(ours.scores.col(c), signedColumn.data()));
        worstLoadings = std::max(worstLoadings, relativeDifference(ours.loadings.col(c), signedLoading.data()));
    }
    const double singularDiff = relativeDifference(ours.singularValues, theirs.data() + k * (n + p));
    state.counters["scores_rel_diff"] = worstScores;
    state.counters["loadings_rel_diff"] = worstLoadings;
    state.counters["singular_values_rel_diff"] = singularDiff;
    if (!(worstScores <= OutputTolerance && worstLoadings <= OutputTolerance && singularDiff <= OutputTolerance)) {
        state.SkipWithError("outputs differ from scikit-learn's");
        return false;
    }
    return true;
}

// A PCA peer on the same matrix, in the same run (its own process).
static void runPcaPeer(benchmark::State &state, const char *script, bool compareScores)
{
    const Eigen::Index n = state.range(0), p = 2048;
    const Eigen::MatrixXd X = pcaInput(state);
    QTemporaryDir dir;
    const QString xPath = dir.filePath("X.bin");
    if (!writeDoubles(xPath, X)) {
        state.SkipWithError("cannot write the peer's input");
        return;
    }
    const QString outPath = dir.filePath("scores.bin");
    double seconds = 0.0;
    QStringList args{xPath, QString::number(n), QString::number(p), QString::number(PcaBatchSeconds)};
    if (compareScores)
        args << outPath;
    if (const char *why = runTimedPeer(script, args, &seconds)) {
        state.SkipWithError(why);
        return;
    }
    if (compareScores && !sameAsScikitLearn(state, X, outPath))
        return;
    for (auto _ : state)
        state.SetIterationTime(seconds);
}

// numpy.linalg.svd(full_matrices=False) of the same centred matrix.
static void BM_QuantitativePcaNumPyPeer(benchmark::State &state)
{
    runPcaPeer(state, pcaPeerScript, false);
}
BENCHMARK(BM_QuantitativePcaNumPyPeer)->Args({500, 0})->Args({1000, 0})->Args({1000, 1})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_QuantitativePcaScikitLearnPeer(benchmark::State &state)
{
    runPcaPeer(state, pcaScikitLearnScript, true);
}
BENCHMARK(BM_QuantitativePcaScikitLearnPeer)->Args({500, 0})->Args({1000, 0})->Args({1000, 1})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

namespace {
// A conversing peer's script: setup imports the peer and reads its inputs, call is one call of
// the peer, outputs (lines indented for the loop) writes its outputs to the path `argument`.
// It makes one untimed call, says "ready" and the OpenBLAS kernel its numpy runs, then answers
// every "batch <seconds>" line with its mean per call over a batch of at least that long (after
// one untimed call), and every "outputs <path>" line with "written".
QString peerServerScript(const char *setup, const char *call, const char *outputs)
{
    return QString::fromUtf8(QByteArray(R"PY(
import sys, time, warnings, numpy as np
warnings.simplefilter("ignore")
)PY") + setup + "\ndef call():\n    " + call + R"PY(
call()
kernel = "unknown"
try:
    from threadpoolctl import threadpool_info
    kernel = next(i["architecture"] for i in threadpool_info() if i.get("internal_api") == "openblas")
except Exception:
    pass
print("ready", kernel, flush=True)
for line in sys.stdin:
    command, argument = line.split()
    if command == "batch":
        call()
        count, start = 0, time.perf_counter()
        while count == 0 or time.perf_counter() - start < float(argument):
            call()
            count += 1
        print((time.perf_counter() - start) / count, flush=True)
    elif command == "outputs":
)PY" + outputs + R"PY(
        print("written", flush=True)
)PY");
}

// The paired PCA rows' peer: scikit-learn's PCA in one process for the whole row, which loads the
// matrix once; its outputs are the scores, loadings and singular values of the matrix.
const QString pcaScikitLearnServer = peerServerScript(R"PY(
from sklearn.decomposition import PCA
n, p = int(sys.argv[2]), int(sys.argv[3])
X = np.fromfile(sys.argv[1]).reshape(n, p)
)PY",
                                                      R"PY(PCA(svd_solver="full").fit_transform(X))PY",
                                                      R"PY(
        pca = PCA(svd_solver="full")
        scores = pca.fit_transform(X)
        np.concatenate([np.ravel(scores.T), np.ravel(pca.components_), pca.singular_values_]).tofile(argument)
)PY");

// A Python peer that answers a line for each line it is sent.
class ConversingPeer
{
public:
    ConversingPeer(const QString &script, const QStringList &args)
    {
        python_.setProcessEnvironment(peerEnvironment());
        python_.start("/usr/bin/python3", QStringList{"-c", script} + args);
    }
    ~ConversingPeer()
    {
        python_.closeWriteChannel();
        if (!python_.waitForFinished(30000))
            python_.kill();
        python_.waitForFinished(30000);
    }

    // The peer's next line, or nothing when it ended or said nothing within ten minutes.
    QByteArray answer()
    {
        while (!python_.canReadLine())
            if (python_.state() == QProcess::NotRunning || !python_.waitForReadyRead(600000))
                return {};
        return python_.readLine().trimmed();
    }
    QByteArray ask(const QByteArray &line)
    {
        if (python_.write(line + '\n') < 0 || !python_.waitForBytesWritten(30000))
            return {};
        return answer();
    }

private:
    QProcess python_;
};

// The mean time of one of our calls over a batch of at least seconds, after one untimed call,
// timed as the peer times its own.
double ourBatch(const std::function<void()> &call, double seconds)
{
    using Clock = std::chrono::steady_clock;
    call();
    int count = 0;
    double elapsed = 0.0;
    const Clock::time_point start = Clock::now();
    while (count == 0 || elapsed < seconds) {
        call();
        ++count;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return elapsed / count;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

// How many pairs of batches a paired row times: TARVEX_BENCH_PCA_PAIRS, else 5.
int pcaPairs()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("TARVEX_BENCH_PCA_PAIRS", &ok);
    return ok && asked > 0 ? asked : 5;
}
} // namespace

namespace {
// Times our call against a conversing peer that answered "ready <its OpenBLAS kernel>", batch for
// batch (as the PCA rows below say); then asks it for its outputs into outPath and lets same judge
// them. The row's counters: "ratio" and "ratio_1", ..., "peer_seconds"; its time the median of ours.
void pairWithPeer(benchmark::State &state, ConversingPeer &peer, const std::function<void()> &call,
                  const QString &outPath, const std::function<bool()> &same)
{
    const QList<QByteArray> ready = peer.answer().split(' ');
    if (ready.value(0) != "ready") {
        state.SkipWithError("the Python peer did not run");
        return;
    }
    // Both sides call the same OpenBLAS: a row timed on two kernels compares the kernels.
    if (ready.value(1) != "unknown" && ready.value(1).compare(BlasThreads::kernelName(), Qt::CaseInsensitive) != 0) {
        state.SkipWithError(("the peer's OpenBLAS kernel (" + ready.value(1) + ") is not ours ("
                             + BlasThreads::kernelName() + ")").constData());
        return;
    }
    // Our first call pays for OpenBLAS's first buffers, as the peer's paid for its imports.
    call();
    const QByteArray batch = "batch " + QByteArray::number(PcaBatchSeconds);
    std::vector<double> ours, theirs, ratios;
    for (int pair = 0; pair < pcaPairs(); ++pair) {
        ours.push_back(ourBatch(call, PcaBatchSeconds));
        bool ok = false;
        theirs.push_back(peer.ask(batch).toDouble(&ok));
        if (!ok || !(theirs.back() > 0.0)) {
            state.SkipWithError("the Python peer printed no time");
            return;
        }
        ratios.push_back(ours.back() / theirs.back());
    }
    if (peer.ask("outputs " + outPath.toLocal8Bit()) != "written") {
        state.SkipWithError("the Python peer wrote no outputs");
        return;
    }
    if (!same())
        return;
    state.counters["peer_seconds"] = medianOf(theirs);
    state.counters["ratio"] = medianOf(ratios);
    for (size_t i = 0; i < ratios.size(); ++i)
        state.counters["ratio_" + std::to_string(i + 1)] = ratios[i];
    const double ourMedian = medianOf(ours);
    for (auto _ : state)
        state.SetIterationTime(ourMedian);
}
} // namespace

// Our analysis against scikit-learn's PCA, batch for batch: ours, then the peer's, then ours
// again, ..., pcaPairs() pairs, each batch at least PcaBatchSeconds after one untimed call, both
// processes on the same processors and only one of them working at a time. A pair's ratio is our
// batch's mean over the peer's next batch's, seconds apart, so a change of the shared machine's
// load that lasts longer than a pair moves both sides of it; the row's figure is the median
// ratio of its pairs ("ratio", each pair's in "ratio_1", ...). Its time is the median of our
// batches' means, "peer_seconds" the median of the peer's. The outputs are compared as in the
// peer's row, and a row whose outputs differ is skipped with an error.
static void BM_QuantitativePcaPairedScikitLearn(benchmark::State &state)
{
    const Eigen::Index n = state.range(0), p = 2048;
    const Eigen::MatrixXd X = pcaInput(state);
    QTemporaryDir dir;
    const QString xPath = dir.filePath("X.bin"), outPath = dir.filePath("outputs.bin");
    if (!writeDoubles(xPath, X)) {
        state.SkipWithError("cannot write the peer's input");
        return;
    }
    ConversingPeer peer(pcaScikitLearnServer, {xPath, QString::number(n), QString::number(p)});
    pairWithPeer(
        state, peer,
        [&] {
            PcaResult r = computePca(X);
            benchmark::DoNotOptimize(r.scores.data());
        },
        outPath, [&] { return sameAsScikitLearn(state, X, outPath); });
}
BENCHMARK(BM_QuantitativePcaPairedScikitLearn)
    ->ArgsProduct({{250, 500, 1000, 2000, 4000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

namespace {
// The paired PLS rows' peer: scikit-learn's PLSRegression (20 latent variables, no scaling) as
// the PLS peer above, in one process for the whole row, answering "batch" and "outputs" lines as
// the PCA server does; its outputs are those of the PLS peer above.
const QString plsScikitLearnServer = peerServerScript(R"PY(
from sklearn.cross_decomposition import PLSRegression
n, p = int(sys.argv[3]), int(sys.argv[4])
X = np.fromfile(sys.argv[1]).reshape(n, p)
y = np.fromfile(sys.argv[2])
)PY",
                                                      R"PY(PLSRegression(n_components=20, scale=False).fit(X, y))PY",
                                                      R"PY(
        pls = PLSRegression(n_components=20, scale=False, max_iter=500, tol=1e-12)
        pls.fit(np.vstack([X, -X]), np.concatenate([y, -y]))
        b = np.ravel(pls.coef_)
        np.concatenate([b, X @ b]).tofile(argument)
)PY");
} // namespace

// Our PLS fit (20 latent variables) against scikit-learn's, batch for batch as the paired PCA
// rows: args n spectra of 2,048 points, and 0 for uniform random records or 1 for spectra-like
// ones (the PCA rows' inputs). Goal: at most a quarter of the peer's time from 400 to 1,600.
static void BM_QuantitativePlsPairedScikitLearn(benchmark::State &state)
{
    const Eigen::Index n = state.range(0), p = 2048;
    const Eigen::MatrixXd X = pcaInput(state);
    const Eigen::VectorXd y = trainingConcentrations(n);
    QTemporaryDir dir;
    const QString xPath = dir.filePath("X.bin"), yPath = dir.filePath("y.bin"), outPath = dir.filePath("out.bin");
    if (!writeDoubles(xPath, X) || !writeDoubles(yPath, y)) {
        state.SkipWithError("cannot write the peer's input");
        return;
    }
    ConversingPeer peer(plsScikitLearnServer, {xPath, yPath, QString::number(n), QString::number(p)});
    const auto same = [&] { return samePlsAsScikitLearn(state, X, y, outPath); };
    pairWithPeer(
        state, peer,
        [&] {
            PlsModel m = fitPlsModel(X, y, 20);
            benchmark::DoNotOptimize(m.coefficients.data());
        },
        outPath, same);
}
BENCHMARK(BM_QuantitativePlsPairedScikitLearn)
    ->ArgsProduct({{400, 800, 1200, 1600}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
