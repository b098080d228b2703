// The radiometry result server over real TCP on 127.0.0.1 (ephemeral ports): the request and
// reply bytes, requests that are not exactly the request, clients coming and going, stop and
// start, the port field and the expiry of an unanswered request.
#include "TcpServerRadiaProbe.h"
#include "app/FixedWaits.h"
#include "colour/radiometry/RadiaResultServer.h"
#include "ui/colour/TcpServerRadia.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <climits>
#include <memory>

namespace {

// Plays both ends of the result protocol: client sockets send requests to the widget's server, and
// the test supplies the measurement itself by calling sendRadiaResult, with acquisitions only
// counted. The usual path is listen, connectClient, send, a result, then a read on the client. The
// server's counters of accepted connections, closed connections and received bytes tell a test
// when the server has really processed a step. Because silence cannot be waited for, a test that
// expects no reply provokes one more known reply and checks that it comes first.
const QByteArray expectedReply("Peak Wavelength: 532.457; Luminous Flux: 1234.57");

class RadiaResultServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget = std::make_unique<TcpServerRadia>();
        // A borrowed pointer into the widget, never deleted here; it is invalid once TearDown has
        // reset the widget.
        server = widget->protocol();
        // The server is handed the address of a fixture member, so it must not outlive that
        // member.
        server->setRequestHost(&counting);
    }
    // The order is deliberate. Members are destroyed in reverse order of declaration, which would
    // take counting away before the widget whose server points to it, so the widget is reset by
    // hand while counting still exists.
    void TearDown() override
    {
        clients.clear();
        widget.reset();
        // The scale is static and would carry over into later tests. Resetting it here also covers
        // a test that a failed ASSERT leaves before its own reset.
        FixedWaits::setScale(1.0);
    }

    static bool waitFor(const std::function<bool()> &condition)
    {
        return TestSupport::waitFor(condition);
    }

    // Starts listening on a free port through the button.
    quint16 listen()
    {
        // Port 0 makes the system choose a free port, so the real number is known only after the
        // click and is read back from the server.
        TcpServerRadiaProbe::portEdit(*widget)->setText("0");
        // The button toggles, so this helper works only while the server is stopped; called while
        // listening it would stop the server.
        TcpServerRadiaProbe::connectButton(*widget)->click();
        return server->listeningPort();
    }

    // A connected client that the server has taken as its current one.
    QTcpSocket *connectClient(quint16 port)
    {
        auto socket = std::make_unique<QTcpSocket>();
        // Taken before connecting, because a client can already count itself connected while its
        // connection still waits in the system's queue. Only the step from, say, 1 to 2 shows that
        // the server has accepted this one.
        const int accepted = server->acceptedConnections;
        socket->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(waitFor([&] { return server->acceptedConnections == accepted + 1; }));
        // The vector holds pointers, so sockets returned earlier stay valid when it grows.
        clients.push_back(std::move(socket));
        return clients.back().get();
    }

    // Sends the bytes in one write and waits until the server has read them.
    void send(QTcpSocket *client, const QByteArray &bytes)
    {
        // bytesReceived is a running total over all clients, so the wait compares with the value
        // before this write. Every call returns only after its bytes were read, which keeps two
        // successive sends from merging into one read.
        const qint64 before = server->bytesReceived;
        client->write(bytes);
        client->flush();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(waitFor([&] { return server->bytesReceived >= before + bytes.size(); }));
        QCoreApplication::processEvents(); // the queued acquisition request
    }

    // Asks once more and answers with a marker result: what the client reads next must be the
    // marker's reply and nothing before it. Shows that nothing else was sent.
    void expectNothingElseSent(QTcpSocket *client)
    {
        // This request starts an acquisition of its own, so tests that check the count afterwards
        // include one for it.
        send(client, "getRadiaData");
        // TCP keeps the order of bytes, so a stray earlier reply would stand before the marker and
        // make the comparison fail. The marker's numbers differ from those the tests use for real
        // results.
        server->sendRadiaResult(1, 2);
        const QByteArray marker("Peak Wavelength: 1; Luminous Flux: 2");
        ASSERT_TRUE(waitFor([&] { return client->bytesAvailable() >= marker.size(); }));
        EXPECT_EQ(client->readAll(), marker);
    }

    std::unique_ptr<TcpServerRadia> widget;
    RadiaResultServer *server = nullptr;
    // Counts the acquisitions the requests start; the span stays the default (0).
    struct CountingHost : RadiaRequestHost
    {
        explicit CountingHost(int &count) : count(count) {}
        void requestAcquisition() override { ++count; }
        int &count;
    };
    // Must stay declared before counting, which binds a reference to it.
    int acquisitions = 0;
    CountingHost counting{acquisitions};
    std::vector<std::unique_ptr<QTcpSocket>> clients;
};

TEST_F(RadiaResultServerTest, TheControlsStartAndStopListening)
{
    EXPECT_EQ(TcpServerRadiaProbe::ipEdit(*widget)->text(), QString("127.0.0.1"));
    EXPECT_EQ(TcpServerRadiaProbe::portEdit(*widget)->text(), QString("52365"));
    EXPECT_EQ(TcpServerRadiaProbe::statusLabel(*widget)->text(), QString("未连接....."));
    EXPECT_EQ(TcpServerRadiaProbe::connectButton(*widget)->text(), QString("连接"));
    EXPECT_FALSE(server->isListening());

    const quint16 port = listen();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(server->isListening());
    // A successful start replaces the typed 0 with the port that was actually opened.
    EXPECT_EQ(TcpServerRadiaProbe::portEdit(*widget)->text(), QString::number(port));
    EXPECT_EQ(TcpServerRadiaProbe::statusLabel(*widget)->text(), QString("建立连接成功...."));
    EXPECT_EQ(TcpServerRadiaProbe::connectButton(*widget)->text(), QString("断开"));

    TcpServerRadiaProbe::connectButton(*widget)->click();
    EXPECT_FALSE(server->isListening());
    EXPECT_EQ(TcpServerRadiaProbe::statusLabel(*widget)->text(), QString("连接已经断开...."));
    EXPECT_EQ(TcpServerRadiaProbe::connectButton(*widget)->text(), QString("连接"));
    // A fresh socket on the old port shows that the port is really closed, and not merely that the
    // button and label changed.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(probe.waitForConnected(5000) && probe.state() == QAbstractSocket::ConnectedState);

    // Once more round: the button was rewired each way.
    TcpServerRadiaProbe::connectButton(*widget)->click();
    EXPECT_TRUE(server->isListening());
    EXPECT_EQ(TcpServerRadiaProbe::connectButton(*widget)->text(), QString("断开"));
}

TEST_F(RadiaResultServerTest, ItListensOnTheLoopbackAddressOnly)
{
    const quint16 port = listen();
    // Another address of this machine (here another loopback address) finds nobody there.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress("127.0.0.2"), port);
    ASSERT_TRUE(waitFor([&] { return probe.state() == QAbstractSocket::UnconnectedState; }));
    // The error tells an active refusal from a connection that merely timed out.
    EXPECT_EQ(probe.error(), QAbstractSocket::ConnectionRefusedError);
    EXPECT_EQ(server->acceptedConnections, 0);
}

TEST_F(RadiaResultServerTest, ARequestIsAnsweredOnceWithTheExactReply)
{
    QTcpSocket *client = connectClient(listen());
    send(client, "getRadiaData");
    EXPECT_EQ(acquisitions, 1);
    EXPECT_TRUE(server->hasPendingRequest());

    widget->sendRadiaResult(532.4567, 1234.5678);
    // The expected reply is 48 bytes long: each number is cut to six significant digits, so
    // 532.4567 becomes 532.457 and 1234.5678 becomes 1234.57. Waiting for the full length avoids
    // reading half a reply.
    ASSERT_TRUE(waitFor([&] { return client->bytesAvailable() >= 48; }));
    EXPECT_EQ(client->readAll(), expectedReply);
    EXPECT_FALSE(server->hasPendingRequest());
    // The reply does not end the connection; the same client asks again below.
    EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);

    // A second result finds nothing pending.
    widget->sendRadiaResult(600, 1);
    expectNothingElseSent(client);
    // One acquisition for the request above and one for the helper's marker request.
    EXPECT_EQ(acquisitions, 2);
}

TEST_F(RadiaResultServerTest, AnythingButTheExactRequestStartsNothing)
{
    QTcpSocket *client = connectClient(listen());
    // Near misses, one rule each: a trailing newline, wrong case, two requests in one read, a mere
    // prefix, a leading zero byte and a megabyte of filler. The zero byte needs the explicit
    // length 13 (1 + 12), since a plain C string would end at once and be empty.
    for (const QByteArray &bytes : {QByteArray("getRadiaData\n"), QByteArray("getradiadata"),
                                    QByteArray("getRadiaDatagetRadiaData"), QByteArray("getRadia"),
                                    QByteArray("\0getRadiaData", 13), QByteArray(1 << 20, 'x')}) {
        send(client, bytes);
        // Only the first 20 bytes go into the message, or the megabyte case would flood the
        // output.
        EXPECT_EQ(acquisitions, 0) << bytes.left(20).toStdString();
        EXPECT_FALSE(server->hasPendingRequest());
    }
    // Split over two writes, each read on its own.
    send(client, "getRa");
    // The first part has been read by now, so the server sees "getRa" and "diaData" separately. It
    // compares what each read delivers and does not join the pieces, although together they spell
    // the request.
    send(client, "diaData");
    EXPECT_EQ(acquisitions, 0);
    EXPECT_FALSE(server->hasPendingRequest());
    widget->sendRadiaResult(532.4567, 1234.5678);
    expectNothingElseSent(client);
}

// What is pending is a state and not a count: the second request starts another acquisition but
// adds no second reply, so the first result answers both and the second finds nothing to answer.
TEST_F(RadiaResultServerTest, TwoRequestsTwoAcquisitionsOneReply)
{
    QTcpSocket *client = connectClient(listen());
    send(client, "getRadiaData");
    send(client, "getRadiaData");
    EXPECT_EQ(acquisitions, 2);
    widget->sendRadiaResult(532.4567, 1234.5678);
    widget->sendRadiaResult(700, 9);
    ASSERT_TRUE(waitFor([&] { return client->bytesAvailable() >= 48; }));
    // Reads exactly one reply and leaves anything further in the socket, where the marker check
    // would find it.
    EXPECT_EQ(client->read(48), expectedReply);
    expectNothingElseSent(client);
}

TEST_F(RadiaResultServerTest, AResultWithNothingPendingSendsNothing)
{
    QTcpSocket *client = connectClient(listen());
    // A result that arrives before any request is dropped, not stored for the next one; otherwise
    // the marker request would be answered with 532.457.
    widget->sendRadiaResult(532.4567, 1234.5678);
    expectNothingElseSent(client);
    EXPECT_EQ(acquisitions, 1);
}

TEST_F(RadiaResultServerTest, TheRequestOutlivesItsClientAndTheNextClientIsAnswered)
{
    const quint16 port = listen();
    QTcpSocket *first = connectClient(port);
    send(first, "getRadiaData");
    first->disconnectFromHost();
    // Both conditions matter: the close has been counted and the server has let go of its current
    // client, so the next result really meets no client.
    ASSERT_TRUE(waitFor([&] { return server->closedConnections == 1 && !server->hasClient(); }));
    // With nobody to send to, the result is lost but the request stays pending.
    widget->sendRadiaResult(500, 10);
    EXPECT_TRUE(server->hasPendingRequest());

    QTcpSocket *second = connectClient(port);
    // The second client has sent nothing; it receives the answer to the first one's request, with
    // the newer numbers and not the 500 and 10 dropped above.
    widget->sendRadiaResult(532.4567, 1234.5678);
    ASSERT_TRUE(waitFor([&] { return second->bytesAvailable() >= 48; }));
    EXPECT_EQ(second->readAll(), expectedReply);
    EXPECT_EQ(acquisitions, 1);
}

TEST_F(RadiaResultServerTest, ANewerClientTakesOverAndTheOlderIsNoLongerRead)
{
    const quint16 port = listen();
    QTcpSocket *first = connectClient(port);
    QTcpSocket *second = connectClient(port);
    // The older client stays connected, but its request is not read.
    first->write("getRadiaData");
    // The helper send() cannot be used here: it waits for the received count to rise, and bytes
    // from the older client are not read.
    first->flush();
    first->disconnectFromHost();
    // The request was written before the close, so once the close is seen the request has had its
    // chance. Without this wait the zero below could just mean that it was checked too early.
    ASSERT_TRUE(waitFor([&] { return server->closedConnections == 1; }));
    EXPECT_EQ(acquisitions, 0);
    EXPECT_FALSE(server->hasPendingRequest());
    // Closing a replaced client must not clear the current one.
    EXPECT_TRUE(server->hasClient());

    // Its closing leaves the newer one served.
    send(second, "getRadiaData");
    EXPECT_EQ(acquisitions, 1);
    widget->sendRadiaResult(532.4567, 1234.5678);
    ASSERT_TRUE(waitFor([&] { return second->bytesAvailable() >= 48; }));
    EXPECT_EQ(second->readAll(), expectedReply);
}

TEST_F(RadiaResultServerTest, StopAndStartKeepThePendingRequest)
{
    QTcpSocket *client = connectClient(listen());
    send(client, "getRadiaData");
    TcpServerRadiaProbe::connectButton(*widget)->click(); // stop
    // Stopping closes the connected client too, not only the listening port.
    ASSERT_TRUE(waitFor([&] { return client->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(server->hasPendingRequest());
    widget->sendRadiaResult(500, 10); // no client: kept

    // The field holds the port of the first start, so 0 is typed again to get a free one.
    TcpServerRadiaProbe::portEdit(*widget)->setText("0");
    TcpServerRadiaProbe::connectButton(*widget)->click(); // start
    ASSERT_TRUE(server->isListening());
    QTcpSocket *next = connectClient(server->listeningPort());
    // Neither the restart nor the new connection clears the request.
    EXPECT_TRUE(server->hasPendingRequest());
    widget->sendRadiaResult(532.4567, 1234.5678);
    ASSERT_TRUE(waitFor([&] { return next->bytesAvailable() >= 48; }));
    EXPECT_EQ(next->readAll(), expectedReply);
}

TEST_F(RadiaResultServerTest, APortInUseOrABadPortTextRefuses)
{
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    // The first text is a valid port that is already taken; the others are no number, one above
    // the largest port 65535, a negative number and nothing at all. All of them must end in the
    // same failed state.
    for (const QString &text : {QString::number(occupant.serverPort()), QString("abc"), QString("65536"),
                                QString("-1"), QString("")}) {
        TcpServerRadiaProbe::portEdit(*widget)->setText(text);
        TcpServerRadiaProbe::connectButton(*widget)->click();
        EXPECT_FALSE(server->isListening()) << text.toStdString();
        EXPECT_EQ(TcpServerRadiaProbe::statusLabel(*widget)->text(), QString("建立连接失败....")) << text.toStdString();
        EXPECT_EQ(TcpServerRadiaProbe::connectButton(*widget)->text(), QString("连接"));
        // A failed start leaves the operator's text as typed, whereas a successful one overwrites
        // it.
        EXPECT_EQ(TcpServerRadiaProbe::portEdit(*widget)->text(), text);
    }
    // The operator can try again.
    EXPECT_NE(listen(), 0);
    EXPECT_EQ(TcpServerRadiaProbe::statusLabel(*widget)->text(), QString("建立连接成功...."));
}

TEST_F(RadiaResultServerTest, AnUnansweredRequestExpires)
{
    // Only the request's life is shortened: a minute becomes 60 ms.
    FixedWaits::setScale(0.001);
    ASSERT_EQ(counting.acquisitionSpanMs(), 0);
    QTcpSocket *client = connectClient(listen());
    send(client, "getRadiaData");
    ASSERT_TRUE(waitFor([&] { return !server->hasPendingRequest(); }));
    // Restored before the marker request is sent, or that request could expire after 60 ms, before
    // its result is supplied.
    FixedWaits::setScale(1.0);
    widget->sendRadiaResult(532.4567, 1234.5678);
    expectNothingElseSent(client);
}

TEST_F(RadiaResultServerTest, APythonClientGetsTheReply)
{
    const quint16 port = listen();
    QProcess python;
    python.start("/usr/bin/python3", {"-c", R"(
import socket, sys
s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=60)
s.sendall(b'getRadiaData')
data = b''
while len(data) < 48:
    chunk = s.recv(4096)
    if not chunk:
        break
    data += chunk
sys.stdout.write(data.decode('utf-8'))
)",
                                          QString::number(port)});
    // The client is another process, so send() cannot track its bytes. The acquisition count is
    // the sign that its request has arrived and a result can be answered.
    ASSERT_TRUE(waitFor([&] { return acquisitions == 1; }));
    widget->sendRadiaResult(532.4567, 1234.5678);
    ASSERT_TRUE(waitFor([&] { return python.state() == QProcess::NotRunning; }));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The script writes the received text without a newline, so its output can be compared byte
    // for byte.
    EXPECT_EQ(python.readAllStandardOutput(), expectedReply);
}

} // namespace
