// The server's periodic heartbeat, between a TcpClient and a TcpServer on
// 127.0.0.1, with the 15 s period shortened (or lengthened) through the fixed waits.
#include "app/FixedWaits.h"
#include "remote/HeartBeatThread.h"
#include "ServerFixture.h"
#include "remote/TcpClient.h"
#include "veltraRemote.pb.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

// Scales every fixed wait for the life of the object.
struct WaitScale
{
    explicit WaitScale(double scale)
        : previous(FixedWaits::scale())
    {
        FixedWaits::setScale(scale);
    }
    ~WaitScale() { FixedWaits::setScale(previous); }
    double previous;
};

} // namespace

class HeartBeatTest : public ServerFixture
{
protected:
    std::unique_ptr<TcpClient> connectClient()
    {
        auto client = std::make_unique<TcpClient>("127.0.0.1", port);
        QObject::connect(client.get(), &TcpClient::serverRsp, [this](VELTRA_HEAD head, QByteArray payload) {
            if (head.commandId == 44)
                beats.append({clock.elapsed(), payload});
        });
        client->connectToServer();
        EXPECT_TRUE(RemoteTest::waitFor([&] { return client->isConnected() && server->isConnected(); }));
        return client;
    }
    bool threadEnded()
    {
        return RemoteTest::waitFor([&] { return server->heartBeatThread() && server->heartBeatThread()->isFinished(); });
    }

    QElapsedTimer clock;
    QList<QPair<qint64, QByteArray>> beats;
};

TEST_F(HeartBeatTest, WhileActiveABeatUnderId44ComesEveryPeriod)
{
    WaitScale scale(0.01);
    const int period = HeartBeatThread::periodMs();
    ASSERT_EQ(period, 150);
    auto client = connectClient();
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    clock.start();
    ASSERT_TRUE(client->sendHeartBeat(true));
    // The immediate answer, then four periodic beats.
    ASSERT_TRUE(RemoteTest::waitFor([&] { return beats.size() >= 5; }));
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // Each periodic beat waits a whole period after the one before, from the thread's start.
    EXPECT_GE(beats[4].first, 4 * period);
    for (const auto &beat : beats) {
        Veltra::HeartBeatRsp rsp;
        ASSERT_TRUE(rsp.ParseFromArray(beat.second.constData(), beat.second.size()));
        EXPECT_EQ(rsp.head().code(), 0);
        EXPECT_EQ(rsp.head().msg(), "success");
        EXPECT_GE(qint64(rsp.time()), before);
        EXPECT_LE(qint64(rsp.time()), after);
    }

    ASSERT_TRUE(client->sendHeartBeat(false));
    ASSERT_TRUE(threadEnded());
    // Anything the thread queued before it ended has been delivered once the events are processed.
    const int countAfterStop = [&] {
        RemoteTest::waitFor([&] { return false; }, 3 * period);
        return beats.size();
    }();
    RemoteTest::waitFor([&] { return false; }, 3 * period);
    EXPECT_EQ(beats.size(), countAfterStop) << "no beat after the thread ended";
}

TEST_F(HeartBeatTest, AClientThatLeavesEndsTheBeatAndALaterRequestStartsItAgain)
{
    WaitScale scale(0.01);
    auto first = connectClient();
    clock.start();
    ASSERT_TRUE(first->sendHeartBeat(true));
    ASSERT_TRUE(RemoteTest::waitFor([&] { return beats.size() >= 2; }));
    first->disconnectFromServer();
    ASSERT_TRUE(RemoteTest::waitFor([&] { return !server->isConnected(); }));
    EXPECT_TRUE(threadEnded());
    EXPECT_FALSE(server->heartBeatThread()->isRunning());
    first.reset();

    beats.clear();
    auto second = connectClient();
    ASSERT_TRUE(second->sendHeartBeat(true));
    ASSERT_TRUE(RemoteTest::waitFor([&] { return beats.size() >= 3; }));
    EXPECT_TRUE(server->heartBeatThread()->isRunning());
}

TEST_F(HeartBeatTest, StoppingAndDestructionReturnAtOnceEvenWithALongPeriod)
{
    // A period of 1,500 s: only a thread that wakes on the stop can end within the ceilings.
    WaitScale scale(100);
    auto client = connectClient();
    server->setHeartBeat(true);
    ASSERT_TRUE(server->heartBeatThread()->isRunning());
    server->setHeartBeat(false);
    EXPECT_TRUE(threadEnded());

    server->setHeartBeat(true);
    ASSERT_TRUE(server->heartBeatThread()->isRunning());
    client->disconnectFromServer();
    EXPECT_TRUE(threadEnded()) << "the client's leaving ends the thread";

    client = connectClient();
    server->setHeartBeat(true);
    ASSERT_TRUE(server->heartBeatThread()->isRunning());
    QElapsedTimer destruction;
    destruction.start();
    server.reset();
    EXPECT_LT(destruction.elapsed(), 30000);
}

TEST_F(HeartBeatTest, WithoutAClientTheThreadEndsAtOnceAndNothingIsSent)
{
    WaitScale scale(0.01);
    server->setHeartBeat(true);
    EXPECT_TRUE(threadEnded());
    server->replyHeartBeat(0, "success");
    EXPECT_FALSE(server->isConnected());
}
