// The analysis service's mixture answer as the search panel asks for it: one request of a
// 2,048-point spectrum against 50 stored substances (three feature peaks each), through the
// client, over loopback TCP, to the service the program ships. The counter scipy_nnls_ms is
// scipy.optimize.nnls alone on the full 2,048 × 50 matrix of the same features (timed by
// bench_analysis_service_scipy.py); the request should stay within twice that.
#include "BenchPaths.h"
#include "BenchTeardown.h"
#include "identification/service/PyMixtureDBHelper.h"
#include "identification/PythonProcess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <random>

namespace {

// Times mixture requests sent from this process to a service running as a child process. rig()
// does the setup once and keeps it for both benchmarks: it starts the service, waits until it
// accepts connections, fills the feature database with synthetic peaks, sums some of them into a
// noisy spectrum, and lets a Python script time its own solution of the same data. The benchmarks
// then only send that spectrum, one on a fixed axis, the other on an axis that shifts between
// requests. A failed start is kept as an error text, with which both skip.
const int points = 2048;
const int substanceCount = 50;

struct ServiceRig
{
    QTemporaryDir dir;
    QVector<double> x, y;
    // Stays at -1 when the Python peer cannot start or does not finish in its 120 seconds, so a
    // negative counter means no comparison was made.
    double scipyMs = -1.0;
    bool ready = false;
    QString error;
};

void writeColumn(const QString &path, const QVector<double> &v)
{
    // Seventeen significant digits bring a double back exactly when the text is read, so the peer
    // solves for the same numbers.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        for (double d : v)
            f.write(QByteArray::number(d, 'g', 17) + "\n");
}

ServiceRig &rig()
{
    static ServiceRig *made = [] {
        auto *r = new ServiceRig;
        const QString app = r->dir.path();
        qputenv("TARVEX_APP_DIR", app.toLocal8Bit());
        QDir().mkpath(app + "/PyService");
        const QString exe = app + "/PyService/socketService";
        QFile::copy(benchServiceProgram(), exe);
        // No port fixed: the service takes one of its own and says which.
        qunsetenv("TARVEX_ANALYSIS_PORT");
        PythonProcess::getInstance()->setPyExePath(exe);
        // The service creates the feature database and then listens.
        QElapsedTimer waited;
        waited.start();
        bool listening = false;
        while (!listening && waited.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QTcpSocket probe;
            const quint16 port = PythonProcess::getInstance()->servicePort();
            if (port != 0)
                probe.connectToHost(QHostAddress::LocalHost, port);
            // A port of 0 means none is known yet. The database file must exist as well, because
            // the inserts below rely on the service having created it.
            listening = port != 0 && probe.waitForConnected(200) && QFile::exists(PyMixtureDBHelper::featureDatabasePath());
            if (!listening)
                QThread::msleep(100);
        }
        if (!listening) {
            r->error = "the analysis service did not start";
            return r;
        }
        std::mt19937 generator{50};
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < points; ++i)
            r->x << 200.0 + i * (2800.0 / (points - 1));
        r->y = QVector<double>(points, 0.0);
        PyMixtureDBHelper::resetInstance();
        PyMixtureDBHelper *db = PyMixtureDBHelper::instance();
        for (int s = 0; s < substanceCount; ++s) {
            const int id = db->insertSubstance(QString("substance %1").arg(s));
            // Substances 0, 3, ... 48 are present, 17 of the 50; the others are stored but add
            // nothing to y. A number is drawn only for those 17, so changing the condition also
            // shifts the random peaks that follow.
            const double amount = s % 3 == 0 ? unit(generator) : 0.0;
            for (int k = 0; k < 3; ++k) {
                const double centre = 250.0 + unit(generator) * 2700.0, width = 3.0 + unit(generator) * 12.0;
                FeaturePeak f;
                f.startShift = centre - 4 * width;
                f.endShift = centre + 4 * width;
                // Samples the eight widths at about the axis step of 2800 / 2047 = 1.368: a width
                // of 10 gives int(80 / 1.3675) = 58 samples.
                const int n = int(8 * width / 1.3675);
                for (int j = 0; j < n; ++j) {
                    const double at = f.startShift + j * (f.endShift - f.startShift) / n;
                    f.data << 1000.0 * std::exp(-0.5 * std::pow((at - centre) / width, 2));
                }
                // The range is half-open like the stored samples, and parts beyond the axis drop
                // out: a peak centred near 250 with a width near 15 starts near 190, below the
                // first x of 200.
                for (int i = 0; i < points; ++i)
                    if (r->x[i] >= f.startShift && r->x[i] < f.endShift)
                        r->y[i] += amount * 1000.0 * std::exp(-0.5 * std::pow((r->x[i] - centre) / width, 2));
                db->insertFeatureCombination(id, db->insertFeaturePeak(3, 785, 500, f));
            }
        }
        for (int i = 0; i < points; ++i)
            r->y[i] += (unit(generator) - 0.5) * 5.0;
        writeColumn(app + "/x.txt", r->x);
        writeColumn(app + "/y.txt", r->y);
        QProcess peer;
        peer.start("/usr/bin/python3", {QString(benchSourceDir()) + "/bench/bench_analysis_service_scipy.py",
                                        PyMixtureDBHelper::featureDatabasePath(), app + "/x.txt", app + "/y.txt"});
        if (peer.waitForFinished(120000))
            r->scipyMs = peer.readAllStandardOutput().trimmed().toDouble();
        r->ready = true;
        atBenchTeardown([] {
            PythonProcess::getInstance()->stopPyExe();
            PythonProcess::resetInstance();
            PyMixtureDBHelper::resetInstance();
        });
        return r;
    }();
    return *made;
}

void BM_ServiceMixtureMatch(benchmark::State &state)
{
    ServiceRig &r = rig();
    if (!r.ready) {
        state.SkipWithError(r.error.toUtf8().constData());
        return;
    }
    int answered = 0;
    for (auto _ : state)
        answered = PythonProcess::getInstance()->mixtureMatch(3, 500, r.x, r.y).size();
    state.counters["substances_answered"] = answered;
    state.counters["scipy_nnls_ms"] = r.scipyMs;
}
BENCHMARK(BM_ServiceMixtureMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each request on an axis the service has not seen: the feature matrix is built afresh.
void BM_ServiceMixtureMatchNewAxis(benchmark::State &state)
{
    ServiceRig &r = rig();
    if (!r.ready) {
        state.SkipWithError(r.error.toUtf8().constData());
        return;
    }
    QVector<double> x = r.x;
    int round = 0;
    for (auto _ : state) {
        // The shift runs from 0.002 in round 1 to 0.1 in round 99, is 0.001 in round 100, and then
        // starts over. It only lowers the first x, so the axis stays ascending.
        x[0] = r.x[0] - 1e-3 * (++round % 100 + 1);
        benchmark::DoNotOptimize(PythonProcess::getInstance()->mixtureMatch(3, 500, x, r.y).size());
    }
    state.counters["scipy_nnls_ms"] = r.scipyMs;
}
BENCHMARK(BM_ServiceMixtureMatchNewAxis)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
