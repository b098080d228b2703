// The server's single client slot against hostile and hasty Python peers on
// 127.0.0.1: a peer that sends nothing, one that trickles a byte a second and
// one that falls silent after a frame are dropped through the frame and idle
// bounds, so a well-behaved controller is served; a controller that reconnects
// right after a clean close is served on its first attempt. The tests shorten
// the bounds through the settings; they never time anything themselves.
#include "app/ConfigManager.h"
#include "ResidentMemory.h"
#include "ServerFixture.h"

#include <QFile>

#include <cstdio>

namespace {

QJsonObject peerBoundsStep(const QString &op, QJsonObject more = {})
{
    more.insert("op", op);
    return more;
}

} // namespace

class ServerPeerBoundsTest : public ServerFixture
{
protected:
    void TearDown() override
    {
        ServerFixture::TearDown();
        ConfigManager::getInstance()->setRemoteFrameTimeoutMs(30000);
        ConfigManager::getInstance()->setRemoteIdleTimeoutMs(600000);
    }
};

TEST_F(ServerPeerBoundsTest, DefaultsAreTensOfSecondsForAFrameAndLongerForSilence)
{
    ConfigManager *settings = ConfigManager::getInstance();
    EXPECT_GE(settings->getRemoteFrameTimeoutMs(), 10000);
    EXPECT_LE(settings->getRemoteFrameTimeoutMs(), 60000);
    EXPECT_GT(settings->getRemoteIdleTimeoutMs(), settings->getRemoteFrameTimeoutMs());
}

TEST_F(ServerPeerBoundsTest, AStalledOrSilentPeerIsDroppedAndTheNextControllerServed)
{
    struct HostileCase
    {
        const char *name;
        int frameMs;
        int idleMs;
        QJsonArray steps; // after "connect"; the last step reports the server closing
    };
    const HostileCase cases[] = {
        {"connects and sends nothing", 800, 600000, QJsonArray{peerBoundsStep("expect_close")}},
        {"one byte a second", 1500, 600000, QJsonArray{peerBoundsStep("trickle", {{"id", 17}, {"delay", 1.0}})}},
        // The first frame is whole; the silence after it is judged by the idle bound.
        {"a whole frame, then silence", 600000, 1200,
         QJsonArray{peerBoundsStep("send", {{"id", 17}}), peerBoundsStep("read"), peerBoundsStep("expect_close")}},
    };
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.name);
        ConfigManager::getInstance()->setRemoteFrameTimeoutMs(c.frameMs);
        ConfigManager::getInstance()->setRemoteIdleTimeoutMs(c.idleMs);
        requests.clear();
        states.clear();

        QJsonArray hostileSteps{peerBoundsStep("connect")};
        for (const QJsonValue &s : c.steps)
            hostileSteps.append(s);
        RemoteTest::PythonPeer hostile;
        ASSERT_TRUE(hostile.startClient(port, hostileSteps));
        // The hostile peer holds the slot before the controller tries.
        ASSERT_FALSE(hostile.waitEvent("connected").isEmpty());
        ASSERT_TRUE(RemoteTest::waitFor([&] { return server->isConnected(); }));

        // Refused while the slot is held, the controller retries (up to 2400
        // times, at least two minutes) until it is served.
        RemoteTest::PythonPeer controller;
        ASSERT_TRUE(controller.startClient(port, QJsonArray{peerBoundsStep("connect_served", {{"attempts", 2400}}),
                                                            peerBoundsStep("close")}));
        ASSERT_TRUE(hostile.finish()) << hostile.errors().toStdString();
        ASSERT_TRUE(controller.finish(300000)) << controller.errors().toStdString();

        EXPECT_EQ(hostile.eventsOf("closed").size(), 1);
        EXPECT_TRUE(hostile.eventsOf("never_closed").isEmpty());
        const QList<QJsonObject> served = controller.eventsOf("served");
        ASSERT_EQ(served.size(), 1);
        EXPECT_EQ(served[0].value("id").toInt(), 17);
        EXPECT_TRUE(controller.eventsOf("never_served").isEmpty());
        // The trickled bytes reached no handler: only whole frames did.
        const bool hostileSentAFrame = QByteArray(c.name).startsWith("a whole frame");
        EXPECT_EQ(requests.size(), hostileSentAFrame ? 2 : 1);
        for (const auto &r : requests)
            EXPECT_EQ(r.first.commandId, 17);
        EXPECT_TRUE(RemoteTest::waitFor([&] { return !server->isConnected(); }));
    }
}

// With the bounds as shipped (half a minute for a frame, ten minutes of silence), a peer that
// sends one frame and falls silent gives the slot up to the next controller that connects once
// it has been silent for the yield bound (5 s): a controller retrying meanwhile is served long
// before the idle bound, while a client that keeps talking keeps the slot until it closes.
TEST_F(ServerPeerBoundsTest, ASilentPeerGivesTheSlotUpToTheNextController)
{
    ASSERT_LT(TcpServer::YieldAfterSilentMs, 10000);
    ASSERT_GT(ConfigManager::getInstance()->getRemoteIdleTimeoutMs(), 60000);
    RemoteTest::PythonPeer silent;
    ASSERT_TRUE(silent.startClient(port, QJsonArray{peerBoundsStep("connect"), peerBoundsStep("send", {{"id", 17}}),
                                                    peerBoundsStep("read"), peerBoundsStep("expect_close")}));
    ASSERT_TRUE(RemoteTest::waitFor([&] { return requests.size() == 1; }));
    RemoteTest::PythonPeer controller;
    ASSERT_TRUE(controller.startClient(port, QJsonArray{peerBoundsStep("connect_served", {{"attempts", 2400}}),
                                                        peerBoundsStep("close")}));
    ASSERT_TRUE(controller.finish()) << controller.errors().toStdString();
    ASSERT_TRUE(silent.finish()) << silent.errors().toStdString();
    ASSERT_EQ(controller.eventsOf("served").size(), 1);
    EXPECT_EQ(silent.eventsOf("closed").size(), 1);
    EXPECT_TRUE(silent.eventsOf("timeout").isEmpty());
    EXPECT_EQ(requests.size(), 2);

    // A client that sends a frame every half second is never silent for the bound: a controller
    // retrying meanwhile is served only once it closes, after all its frames were answered.
    requests.clear();
    QJsonArray talking{peerBoundsStep("connect")};
    for (int i = 0; i < 12; ++i) {
        talking.append(peerBoundsStep("send", {{"id", 17}}));
        talking.append(peerBoundsStep("read"));
        talking.append(peerBoundsStep("sleep", {{"s", 0.5}}));
    }
    talking.append(peerBoundsStep("close"));
    RemoteTest::PythonPeer talker;
    ASSERT_TRUE(talker.startClient(port, talking));
    ASSERT_TRUE(RemoteTest::waitFor([&] { return requests.size() == 1; }));
    RemoteTest::PythonPeer patient;
    ASSERT_TRUE(patient.startClient(port, QJsonArray{peerBoundsStep("connect_served", {{"attempts", 2400}}),
                                                     peerBoundsStep("close")}));
    ASSERT_TRUE(talker.finish()) << talker.errors().toStdString();
    ASSERT_TRUE(patient.finish()) << patient.errors().toStdString();
    EXPECT_EQ(talker.eventsOf("frame").size(), 12);
    EXPECT_EQ(patient.eventsOf("served").size(), 1);
    EXPECT_EQ(requests.size(), 13);
}

TEST_F(ServerPeerBoundsTest, AControllerReconnectingRightAfterACleanCloseIsServedAtOnce)
{
    QJsonArray steps;
    const int rounds = 40;
    for (int i = 0; i < rounds; ++i) {
        // One attempt only: a refusal shows as "never_served".
        steps.append(peerBoundsStep("connect_served", {{"conn", "x"}, {"attempts", 1}}));
        steps.append(peerBoundsStep("close", {{"conn", "x"}}));
    }
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(port, steps));
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    EXPECT_EQ(peer.eventsOf("served").size(), rounds);
    EXPECT_TRUE(peer.eventsOf("never_served").isEmpty());
    EXPECT_EQ(requests.size(), rounds);
    EXPECT_EQ(states.count(QAbstractSocket::ConnectedState), rounds);
}

TEST_F(ServerPeerBoundsTest, ABoundOfZeroKeepsAQuietClientHeld)
{
    ConfigManager::getInstance()->setRemoteFrameTimeoutMs(0);
    ConfigManager::getInstance()->setRemoteIdleTimeoutMs(0);
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(port, QJsonArray{peerBoundsStep("connect"), peerBoundsStep("sleep", {{"s", 1.5}}),
                                                  peerBoundsStep("send", {{"id", 17}}), peerBoundsStep("read"),
                                                  peerBoundsStep("close")}));
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    EXPECT_EQ(peer.eventsOf("frame").size(), 1);
    EXPECT_EQ(states.count(QAbstractSocket::ConnectedState), 1);
}


// A peer that sends requests as fast as it can and never reads a reply: past the bound on the
// replies it leaves untaken it is dropped (nothing more is read from it), the server's memory
// stays within a fixed bound, and the next controller is served.
TEST_F(ServerPeerBoundsTest, APeerThatNeverReadsItsRepliesIsDroppedAndTheNextControllerServed)
{
    // 2 Mi requests of 32 bytes; their replies would hold about 90 MB.
    const int requestCount = 2 << 20;
    const qint64 before = residentKiB();
    ASSERT_GT(before, 0);
    qint64 peakKiB = before;
    qint64 peakHeld = 0;
    auto sample = [&] {
        peakKiB = qMax(peakKiB, residentKiB());
        peakHeld = qMax(peakHeld, server->heldReplyBytes());
    };

    RemoteTest::PythonPeer flood;
    ASSERT_TRUE(flood.startClient(port, QJsonArray{peerBoundsStep("connect"),
                                                   peerBoundsStep("flood", {{"id", 17}, {"count", requestCount}})}));
    ASSERT_TRUE(RemoteTest::waitFor([&] {
        sample();
        return !flood.eventsOf("flooded").isEmpty() || flood.eventsOf("done").size() > 0;
    }, 300000)) << flood.errors().toStdString();
    ASSERT_TRUE(flood.finish()) << flood.errors().toStdString();
    const QList<QJsonObject> flooded = flood.eventsOf("flooded");
    ASSERT_EQ(flooded.size(), 1);
    EXPECT_TRUE(flooded[0].value("dropped").toBool()) << "all " << flooded[0].value("sent").toInt() << " sent";
    EXPECT_LT(requests.size(), requestCount);
    EXPECT_TRUE(RemoteTest::waitFor([&] { return !server->isConnected(); }));
    EXPECT_EQ(server->heldReplyBytes(), 0);

    // One reply more than the bound at most was held; the process grew by less than 64 MiB
    // (the kernel's socket buffers and the allocator's slack included).
    EXPECT_LE(peakHeld, TcpServer::HeldReplyFloor + 64 * 1024);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators keep what is freed: there the process's memory tells nothing.
    EXPECT_LT(peakKiB - before, 64 * 1024);
#endif
    std::printf("flood: %d requests taken of %d, held replies peaked at %lld bytes, resident memory "
                "%lld KiB before and %lld KiB at most\n",
                int(requests.size()), requestCount, static_cast<long long>(peakHeld),
                static_cast<long long>(before), static_cast<long long>(peakKiB));
    std::fflush(stdout);

    requests.clear();
    RemoteTest::PythonPeer controller;
    ASSERT_TRUE(controller.startClient(port, QJsonArray{peerBoundsStep("connect_served", {{"attempts", 2400}}),
                                                        peerBoundsStep("close")}));
    ASSERT_TRUE(controller.finish(300000)) << controller.errors().toStdString();
    const QList<QJsonObject> served = controller.eventsOf("served");
    ASSERT_EQ(served.size(), 1);
    EXPECT_EQ(served[0].value("id").toInt(), 17);
}
