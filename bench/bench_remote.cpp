// Remote control: request/reply round trips over loopback, reassembly of one
// large frame and of many small frames, and the library searches a controller asks for.
#include "library/DbManager.h"
#include "remote/FrameCodec.h"
#include "remote/RemoteHosts.h"
#include "remote/RemoteManager.h"
#include "remote/TcpClient.h"
#include "remote/TcpServer.h"
#include "veltraRemote.pb.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

namespace {

void quietRemoteLog()
{
    // Turns off only the debug level of this category; the call replaces filter rules set earlier
    // through the same function.
    QLoggingCategory::setFilterRules(QStringLiteral("tarvex.remote.debug=false"));
}

QVector<double> ramp(int n, double start, double step)
{
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = start + step * i;
    return v;
}

} // namespace

// CollectSpectrumReq -> CollectSpectrumRsp of 3 x 2,048 doubles between TcpClient and TcpServer.
static void BM_RemoteCollectSpectrumRoundTrip(benchmark::State &state)
{
    quietRemoteLog();
    // Port 0 lets the system pick a free port, so serverPort() is read only after listening has
    // started.
    TcpServer server(0);
    if (!server.startListen()) {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    const QVector<double> wavelength = ramp(2048, 200.0, 0.4), dark = ramp(2048, 980.0, 0.0),
                          light = ramp(2048, 1000.0, 0.5);
    // The server side answers from this handler: command 6 gets the three arrays back, other
    // commands get no reply here.
    QObject::connect(&server, &TcpServer::newClientCommand, [&](VELTRA_HEAD head, QByteArray) {
        if (head.commandId == 6)
            server.replyCollectSpectrum(0, "success", wavelength, dark, light);
    });
    TcpClient client("127.0.0.1", server.serverPort());
    qint64 replies = 0;
    QObject::connect(&client, &TcpClient::serverRsp, [&](VELTRA_HEAD, QByteArray payload) {
        replies += 1;
        benchmark::DoNotOptimize(payload.size());
    });
    client.connectToServer();
    // Both ends must report the link, since the client can be connected before the server has
    // taken the connection.
    while (!(client.isConnected() && server.isConnected()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    for (auto _ : state) {
        // Client and server share this thread, so the waiting loop also runs the server's handler.
        // The count taken before sending tells this round's reply from earlier ones.
        const qint64 before = replies;
        client.sendCollectSpectrum();
        while (replies == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    state.SetItemsProcessed(state.iterations());
    client.disconnectFromServer();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_RemoteCollectSpectrumRoundTrip)->UseRealTime();

// One 50 MiB frame fed in pieces of range(0) bytes.
static void BM_RemoteReassembleLargeFrame(benchmark::State &state)
{
    const int payloadSize = 50 * 1024 * 1024;
    const QByteArray frame = FrameCodec::buildFrame(QByteArray(payloadSize, 'x'), 38);
    const int piece = int(state.range(0));
    for (auto _ : state) {
        FrameCodec codec;
        VELTRA_HEAD head;
        QByteArray payload;
        int taken = 0;
        // At 1024 bytes a piece the frame takes just over 51,200 appends, at 64 KiB just over 800.
        // takeFrame is tried after each one, so the cost of asking about an incomplete frame is
        // timed as well.
        for (int at = 0; at < frame.size(); at += piece) {
            codec.append(frame.constData() + at, qMin(piece, frame.size() - at));
            while (codec.takeFrame(&head, &payload) == FrameCodec::FrameTaken)
                ++taken;
        }
        if (taken != 1 || payload.size() != payloadSize)
            state.SkipWithError("the frame was not reassembled");
    }
    state.SetBytesProcessed(state.iterations() * qint64(frame.size()));
}
BENCHMARK(BM_RemoteReassembleLargeFrame)->Arg(1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond);

// 100,000 SetIntegralTimeReq frames in one buffer.
static void BM_RemoteReassembleManyFrames(benchmark::State &state)
{
    const int count = 100000;
    QByteArray stream;
    for (int i = 0; i < count; ++i) {
        Veltra::SetIntegralTimeReq req;
        req.set_time(quint64(1000 + i));
        stream += FrameCodec::buildFrame(req, 1);
    }
    for (auto _ : state) {
        FrameCodec codec;
        // The whole stream arrives in one append, so a codec that moved the remaining bytes at
        // each takeFrame would show time growing with the square of the count.
        codec.append(stream);
        VELTRA_HEAD head;
        QByteArray payload;
        int taken = 0;
        while (codec.takeFrame(&head, &payload) == FrameCodec::FrameTaken)
            ++taken;
        if (taken != count)
            state.SkipWithError("frames were lost");
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * qint64(stream.size()));
}
BENCHMARK(BM_RemoteReassembleManyFrames)->Unit(benchmark::kMillisecond);

// The floor for the large frame: copying 50 MiB into freshly allocated memory.
static void BM_RemoteFreshCopyBaseline(benchmark::State &state)
{
    const QByteArray source(50 * 1024 * 1024, 'x');
    for (auto _ : state) {
        // Built from pointer and size so that the bytes are really copied; copying the QByteArray
        // itself would only share its data.
        QByteArray copy(source.constData(), source.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * qint64(source.size()));
}
BENCHMARK(BM_RemoteFreshCopyBaseline)->Unit(benchmark::kMillisecond);

namespace {

// A library of 10,000 spectra of 2,048 points in 1,000 categories, made once in a folder of its
// own, and the records neighbour that hands it to the remote manager.
class BenchLibraryHost : public RemoteRecordHost
{
public:
    DbManager *library = nullptr;
    DbManager *runningModeLibrary() override { return library; }
};

// The controller runs on a thread of its own, as a separate program would: what is timed is the
// reply as the controller receives it, with the workbench's side and the controller's side of
// the transfer overlapping as they do between two processes.
struct RemoteLibraryRig
{
    // Declared before the library and so destroyed after it: the folder has to outlast the manager
    // working in it.
    QTemporaryDir folder;
    std::unique_ptr<DbManager> library;
    BenchLibraryHost host;
    QThread controllerThread;
    TcpClient *client = nullptr;
    // Written on the controller's thread and read on the benchmark's, hence atomic; the same holds
    // for connected.
    std::atomic<qint64> lastSize{0};
    std::atomic<bool> connected{false};
    // Set only at the end of the constructor; an early return on failure leaves it false, and the
    // benchmarks then skip.
    bool ready = false;

    RemoteLibraryRig()
    {
        quietRemoteLog();
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        qputenv("TARVEX_APP_DIR", QDir(folder.path()).absolutePath().toLocal8Bit());
        library = std::make_unique<DbManager>("speclib.db");
        library->open(1);
        if (!library->login("", "", ""))
            return;
        // One transaction holds all 11,000 inserts; otherwise each would be committed by itself.
        library->execSql("BEGIN TRANSACTION");
        for (int c = 1; c <= 1000; ++c)
            library->insertCategory({{"id", c}, {"name", QString("category %1").arg(c)}, {"desc", "d"},
                                     {"modifydate", "2024-03-05 10:20:30 Tue"}, {"createdate", "2024-03-05 10:20:30 Tue"}});
        QVector<double> values(2048);
        for (int i = 0; i < values.size(); ++i)
            values[i] = 1000.0 + i * 0.5;
        // Each spectrum is stored as 2048 big-endian doubles, 16,384 bytes. The first value,
        // 1000.0, becomes 40 8F 40 followed by five zero bytes. memcpy takes the bit pattern
        // without breaking the aliasing rules.
        QByteArray blob(values.size() * 8, '\0');
        for (int i = 0; i < values.size(); ++i) {
            quint64 bits;
            std::memcpy(&bits, &values[i], 8);
            qToBigEndian(bits, blob.data() + 8 * i);
        }
        // The modulo spreads the spectra evenly, 10 to a category: n = 0, 1000 and so on up to
        // 9000 fall in category 1.
        for (int n = 0; n < 10000; ++n)
            library->insertSpectrum({{"name", QString("spectrum %1").arg(n)}, {"cateid", 1 + n % 1000},
                                     {"intgrtime", 1000}, {"laserlevel", 350}, {"prelength", 2048},
                                     {"preintensity", blob}, {"createdate", "2023-11-14 22:13:20"},
                                     {"modifydate", "2023-11-14 22:13:20"}});
        library->execSql("COMMIT");
        // The results of the inserts are not looked at one by one; the row count checks them
        // together.
        if (library->countRows("spectra") != 10000)
            return;
        host.library = library.get();
        // The rig's own link, kept to the end of the process like the rig itself.
        RemoteManager *manager = new RemoteManager;
        RemoteHosts hosts;
        hosts.records = &host;
        manager->setHosts(hosts);
        if (!manager->startListen(0))
            return;
        client = new TcpClient("127.0.0.1", manager->tcpServer()->serverPort());
        // From here the client belongs to the controller's thread, so its socket calls go through
        // invokeMethod to run there. It is deleted when that thread finishes.
        client->moveToThread(&controllerThread);
        QObject::connect(&controllerThread, &QThread::finished, client, &QObject::deleteLater);
        // The direct connection runs the lambda on the emitting thread. It is connected before the
        // quit in roundTrip, so the size is stored before the waiting side is told to go on.
        QObject::connect(client, &TcpClient::serverRsp, client, [this](VELTRA_HEAD, QByteArray payload) {
            lastSize = payload.size();
        }, Qt::DirectConnection);
        QObject::connect(client, &TcpClient::connectStateChange, client, [this](ERemoteType, QAbstractSocket::SocketState state) {
            connected = state == QAbstractSocket::ConnectedState;
        }, Qt::DirectConnection);
        controllerThread.start();
        QMetaObject::invokeMethod(client, [this] { client->connectToServer(); });
        // The manager lives on this thread, so its side of the connection advances only while
        // events are processed here.
        while (!(connected && manager->isConnected()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        ready = true;
    }
    ~RemoteLibraryRig()
    {
        // quit() ends the thread's event loop and wait() lets it finish; destroying a QThread that
        // still runs would abort the program.
        controllerThread.quit();
        controllerThread.wait();
    }
    // Sends the request from the controller's thread and serves it here until the controller
    // has the whole answer.
    void roundTrip(const std::function<void(TcpClient *)> &request)
    {
        QEventLoop serving;
        // Connected before the request is sent so that no answer is missed. The quit is queued to
        // this thread, so even an answer arriving before exec() starts still ends the loop once it
        // runs.
        const QMetaObject::Connection answered =
            QObject::connect(client, &TcpClient::serverRsp, &serving, &QEventLoop::quit, Qt::QueuedConnection);
        QMetaObject::invokeMethod(client, [this, request] { request(client); });
        serving.exec();
        QObject::disconnect(answered);
    }
};

// Built at the first call and then shared, so both search benchmarks use one library and one link,
// and the costly set-up stays outside their timed loops.
RemoteLibraryRig &libraryRig()
{
    static RemoteLibraryRig rig;
    return rig;
}

} // namespace

// DatabaseSearchSpectrumReq over 10,000 spectra of 2,048 points: pagesize range(0) (0: all).
static void BM_RemoteSpectrumSearchReply(benchmark::State &state)
{
    RemoteLibraryRig &rig = libraryRig();
    if (!rig.ready) {
        state.SkipWithError("the library or the link could not be made");
        return;
    }
    const uint pagesize = uint(state.range(0));
    for (auto _ : state)
        rig.roundTrip([pagesize](TcpClient *client) { client->sendDatabaseSearchSpectrum(pagesize, 0); });
    state.counters["reply_bytes"] = double(rig.lastSize);
}
// Wall time is used because this thread waits while the controller works; CPU time covers the
// whole process, the controller's thread included.
BENCHMARK(BM_RemoteSpectrumSearchReply)->Arg(0)->Arg(100)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// DatabaseSearchCategoryReq over 1,000 categories and 10,000 spectra, all rows.
static void BM_RemoteCategorySearchReply(benchmark::State &state)
{
    RemoteLibraryRig &rig = libraryRig();
    if (!rig.ready) {
        state.SkipWithError("the library or the link could not be made");
        return;
    }
    for (auto _ : state)
        rig.roundTrip([](TcpClient *client) { client->sendDatabaseSearchCategory(0, 0); });
    state.counters["reply_bytes"] = double(rig.lastSize);
}
BENCHMARK(BM_RemoteCategorySearchReply)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
