// Remote control: request/reply round trips over loopback, and reassembly of
// one large frame and of many small frames.
#include "FrameCodec.h"
#include "TcpClient.h"
#include "TcpServer.h"
#include "veltraRemote.pb.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void quietRemoteLog()
{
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
    TcpServer server(0);
    if (!server.startListen()) {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    const QVector<double> wavelength = ramp(2048, 200.0, 0.4), dark = ramp(2048, 980.0, 0.0),
                          light = ramp(2048, 1000.0, 0.5);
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
    while (!(client.isConnected() && server.isConnected()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    for (auto _ : state) {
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
        QByteArray copy(source.constData(), source.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * qint64(source.size()));
}
BENCHMARK(BM_RemoteFreshCopyBaseline)->Unit(benchmark::kMillisecond);
