// The library synchronisation: mode 0 over 3,000 generated spectra of 2,048
// points from the fake library server on 127.0.0.1 into a fresh file, with the
// time of a Python peer doing the same sequential downloads and batched inserts;
// and storing 3,000 downloaded spectra alone.
#include "BenchPaths.h"
#include "library/DbManager.h"
#include "library/DbNetworkHelper.h"
#include "library/DbSQLiteHelper.h"
#include "ScriptedPrompter.h"
#include "library/SynNetworkDbThread.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

// Two timings share one setup: a throwaway application folder holding a new library file. The
// first starts a local Python server, runs the whole sync thread against it and then times a
// Python peer against the same server. The second places ready-made records in the client's
// download list and calls the storing step directly, so no download is included. The folder is
// passed through a process-wide environment variable, so it must be set before the library object
// is made.
const int spectraCount = 3000;
const int syncPoints = 2048;

QString sourceDir()
{
    return QString::fromUtf8(benchSourceDir());
}

// The fake library server with a generated library of spectraCount spectra.
struct GeneratedServer
{
    QTemporaryDir dir;
    QProcess process;
    // Stays 0 unless the server announces its port, which is how the benchmark detects a failed
    // start.
    int port = 0;

    GeneratedServer()
    {
        const QJsonObject ok{{"json", QJsonObject{{"resultCode", 1}, {"data", "tok"}}}};
        const QJsonObject none{{"json", QJsonObject{{"resultCode", 1}, {"data", QJsonArray()}}}};
        const QJsonObject scenario{
            {"version", 1},
            {"paths", QJsonObject{{"/api/login", QJsonArray{ok}}, {"/api/categorysync", QJsonArray{none}}}},
            {"library", QJsonObject{{"spectra", spectraCount}, {"records", 0}, {"points", syncPoints}, {"seed", 3}}}};
        // The scenario must be committed before the server starts, because the server is given
        // only this folder.
        QSaveFile file(dir.path() + "/scenario.json");
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(scenario).toJson());
        file.commit();
        process.setStandardErrorFile(dir.path() + "/errors.log");
        process.start("/usr/bin/python3", {sourceDir() + "/tests/library/fake_library_server.py", dir.path()});
        process.waitForStarted(10000);
        QByteArray line;
        // Reads until a full line has arrived, and gives up when ten seconds pass without output
        // or the process ends. "PORT 40123" and its newline give 40123 after the first five
        // characters are cut and the rest trimmed.
        while (!line.contains('\n') && process.waitForReadyRead(10000))
            line += process.readLine();
        if (line.startsWith("PORT "))
            port = line.mid(5).trimmed().toInt();
    }
    ~GeneratedServer()
    {
        // The server gets five seconds to end after its input closes and is killed only if it has
        // not. The process is finished before the member folder holding its log is removed.
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    QString address() const { return QString("127.0.0.1:%1").arg(port); }
};

// A fresh application folder with an empty library file, logged in to the server.
struct FreshLibrary
{
    QTemporaryDir dir;
    // Declared after the folder, so it is destroyed first and the database goes before its
    // directory is deleted.
    std::unique_ptr<DbManager> library;

    explicit FreshLibrary(const QString &server)
    {
        qputenv("TARVEX_APP_DIR", dir.path().toLocal8Bit());
        library = std::make_unique<DbManager>("speclib.db");
        library->open(1);
        library->login(QString(), QString(), QString());
        // An empty address skips the server login and leaves a purely local library. Both paths
        // end with mode 1 opened last.
        if (!server.isEmpty()) {
            library->open(2);
            library->login(server, "u", "p");
            library->getAllSpectra();
            library->open(1);
        }
    }
    QString file() const { return library->localStore()->filePath(); }
};

void syncStandardLibrary(benchmark::State &state)
{
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    GeneratedServer server;
    if (server.port <= 0) {
        state.SkipWithError("the fake library server did not start");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshLibrary fresh(server.address());
        SynNetworkDbThread thread;
        thread.setLibrary(fresh.library.get());
        thread.setMode(0);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        thread.start(QThread::InheritPriority);
        // Waiting in 20 ms slices lets this thread deliver queued events while the sync runs; one
        // unbroken wait would hold them up until the end.
        while (!thread.wait(20))
            QCoreApplication::processEvents();
        seconds = clock.elapsed() / 1000.0;
        state.PauseTiming();
        state.counters["stored"] = fresh.library->countRows("spectra");
        state.ResumeTiming();
    }
    // The peer: the same downloads and inserts by Python's urllib and sqlite3.
    FreshLibrary peerFile{QString()};
    const QString peerPath = peerFile.file();
    // Closed so that the peer process writes the file without this connection open on it.
    peerFile.library->closeDatabase();
    QProcess peer;
    peer.start("/usr/bin/python3", {sourceDir() + "/bench/library_sync_peer.py", server.address(), peerPath});
    peer.waitForFinished(1800000);
    // Missing or non-numeric output converts to 0, and the ratio is then reported as 0 instead of
    // dividing by it. A ratio of 0.5 means half the peer's time.
    const double peerSeconds = peer.readAllStandardOutput().trimmed().toDouble();
    state.counters["seconds"] = seconds;
    state.counters["python_peer_seconds"] = peerSeconds;
    state.counters["ratio_to_peer"] = peerSeconds > 0 ? seconds / peerSeconds : 0.0;
    Prompter::setInstance(nullptr);
}

// Values depend only on the index, so every run stores the same data. For i = 1 and k = 2, x is
// 100.5 and y is 74 + 11 = 85; y wraps to stay below 60,000.
QVariantMap downloadedSpectrum(int i)
{
    QVector<double> x(syncPoints), y(syncPoints);
    for (int k = 0; k < syncPoints; ++k) {
        x[k] = 100.0 + k / 4.0;
        y[k] = (k * 37 + i * 11) % 60000;
    }
    // The byte array copies the 16,384 bytes, so the record outlives the local vectors.
    const QByteArray xs(reinterpret_cast<const char *>(x.constData()), syncPoints * 8);
    const QByteArray ys(reinterpret_cast<const char *>(y.constData()), syncPoints * 8);
    const QVector<qint32> peaks{10, 200, 900, 1500, 2000};
    QVariantMap r;
    r["uuid"] = QString("uuid-%1").arg(i);
    r["name"] = QString("spectrum %1").arg(i);
    r["cateid"] = 1 + i % 3;
    r["orglength"] = syncPoints;
    r["prelength"] = syncPoints;
    r["orgwavelength"] = xs;
    r["orgintensity"] = ys;
    r["prewavelength"] = xs;
    r["preintensity"] = ys;
    // The peak arrays are simply the first five values, not those at the listed indices; only
    // their lengths agree, 40 bytes of doubles for 20 bytes of indices.
    r["peakshift"] = QByteArray(xs.constData(), 5 * 8);
    r["peakintensity"] = QByteArray(ys.constData(), 5 * 8);
    r["peakrshitidx"] = QByteArray(reinterpret_cast<const char *>(peaks.constData()), 5 * 4);
    return r;
}

void storeDownloadedSpectra(benchmark::State &state)
{
    QList<QVariantMap> prepared;
    for (int i = 0; i < spectraCount; ++i)
        prepared << downloadedSpectrum(i);
    for (auto _ : state) {
        state.PauseTiming();
        FreshLibrary fresh{QString()};
        fresh.library->open(2); // makes the client; nothing is requested
        fresh.library->open(1);
        DbNetworkHelper *client = fresh.library->networkClient();
        {
            // The inner scope releases the mutex before the storing step runs on this same thread.
            QMutexLocker lock(&DbNetworkHelper::networkSyncMutex);
            client->downloadList = prepared;
        }
        SynNetworkDbThread thread;
        thread.setLibrary(fresh.library.get());
        // Dropping Qt messages keeps log output out of the timing. The handler is process-wide, so
        // the default one is put back after the store.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        state.ResumeTiming();
        // Called directly, so it runs on the benchmark's thread; the thread object is never
        // started.
        thread.storeSpectra();
        state.PauseTiming();
        qInstallMessageHandler(nullptr);
        state.counters["stored"] = fresh.library->countRows("spectra");
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(syncStandardLibrary)->Name("library/sync_standard_library")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(storeDownloadedSpectra)->Name("library/store_downloaded_spectra")->Iterations(3)->Unit(benchmark::kSecond);
