/*
 * Runs a TcpServer inside the test process and answers the requests it emits. Each request is
 * recorded first, then answered from the test's queue or, when that is empty, by a built-in reply
 * chosen by command id. Connection changes are recorded as well, so tests can check what arrived
 * after driving a client against the port.
 */
#include "ServerFixture.h"

#include "app/ConfigManager.h"
#include "veltraRemote.pb.h"

void ServerFixture::SetUp()
{
    ConfigManager::getInstance()->setRemoteListenAddress("127.0.0.1");
    ConfigManager::getInstance()->setRemoteAllowedPeers(QString());
    ASSERT_TRUE(startServer()) << server->listenError().toStdString();
}

void ServerFixture::TearDown()
{
    server.reset();
    // ConfigManager is one instance for the whole program, so a changed setting would otherwise
    // carry over into the next test.
    ConfigManager::getInstance()->setRemoteListenAddress("127.0.0.1");
    ConfigManager::getInstance()->setRemoteAllowedPeers(QString());
}

bool ServerFixture::startServer()
{
    server.reset();
    // Port 0 lets the system choose a free port, so a restart may change it and port has to be
    // read again after listening.
    server = std::make_unique<TcpServer>(0);
    QObject::connect(server.get(), &TcpServer::newClientCommand,
                     [this](VELTRA_HEAD head, QByteArray payload) { onRequest(head, payload); });
    QObject::connect(server.get(), &TcpServer::connectStateChange,
                     [this](ERemoteType role, QAbstractSocket::SocketState state) {
                         EXPECT_EQ(role, RemoteRoleServer);
                         states.append(state);
                     });
    if (!server->startListen())
        return false;
    port = server->serverPort();
    return true;
}

QVector<double> testWavelengths(int n)
{
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = 200.0 + 0.4375 * i;
    return v;
}

QVector<double> testDark(int n)
{
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = 980.0 + (i % 13);
    return v;
}

QVector<double> testLight(int n)
{
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = 1000.0 + i * 0.5 + (i % 7) * 0.125;
    return v;
}

void ServerFixture::onRequest(const VELTRA_HEAD &head, const QByteArray &payload)
{
    requests.append({head, payload});
    if (!answers.empty()) {
        Answer next = answers.front();
        answers.pop_front();
        // A mismatch is only noted, and the queued reply still goes out; a test has to check
        // answerMismatches itself.
        if (next.requestId != head.commandId)
            answerMismatches.append(head.commandId);
        next.reply(*server);
        return;
    }
    const int id = head.commandId;
    if (!isKnownRemoteCommand(id)) {
        server->replyUndefinedCommand();
        return;
    }
    // Reserved commands get no reply at all, unlike unknown ids, which are answered as undefined.
    if (isReservedRemoteCommand(id))
        return;
    switch (RemoteCommandId(id)) {
    case RemoteCommandId::SetIntegralTime: {
        // A payload that does not parse is acted on all the same.
        Veltra::SetIntegralTimeReq req;
        req.ParseFromArray(payload.constData(), payload.size());
        server->replySetIntegralTime(0, "succsss");
        break;
    }
    case RemoteCommandId::CollectSpectrum:
        server->replyCollectSpectrum(0, "success", testWavelengths(), testDark(), testLight());
        break;
    case RemoteCommandId::GetSpectrumPixel:
        server->replyGetSpectrumPixel(2048);
        break;
    case RemoteCommandId::HeartBeat: {
        Veltra::HeartBeatReq req;
        // An empty payload parses as a message of defaults, so active is then false.
        req.ParseFromArray(payload.constData(), payload.size());
        server->setHeartBeat(req.active());
        server->replyHeartBeat(0, "success");
        break;
    }
    default:
        server->replyHeadOnly(id, 0, "success");
        break;
    }
}
