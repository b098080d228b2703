/*
 * Answers a local client's request with the next radiometric result. onNewConnection makes the
 * newest socket the current client, and onReadyRead turns its request into a pending flag, an
 * expiry timer and a queued acquisition. sendRadiaResult later writes the reply and clears the
 * flag, unless expirePendingRequest has cleared it first. The flag belongs to the server and not
 * to a socket, so it outlives a client that disconnects.
 */
#include "colour/radiometry/RadiaResultServer.h"

#include "app/FixedWaits.h"

#include <QDebug>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <climits>

namespace {
// How much of a peer's data goes to the log.
constexpr int loggedBytes = 64;
}

RadiaResultServer::RadiaResultServer(QObject *parent)
    : QObject(parent)
{
    expiryTimer.setSingleShot(true);
    connect(&expiryTimer, &QTimer::timeout, this, [this] { expirePendingRequest(); });
}

RadiaResultServer::~RadiaResultServer()
{
    stop();
}

void RadiaResultServer::setRequestHost(RadiaRequestHost *host)
{
    requestHost = host;
}

// Falls back to a host with the default behaviour, so callers need no null check.
RadiaRequestHost &RadiaResultServer::requests() const
{
    static RadiaRequestHost none;
    return requestHost ? *requestHost : none;
}

QByteArray RadiaResultServer::requestBytes()
{
    return QByteArrayLiteral("getRadiaData");
}

// Six significant digits mean 555.123456 is sent as 555.123 and 1234567 as 1.23457e+06.
QByteArray RadiaResultServer::replyBytes(double peakWavelength, double luminousFlux)
{
    // A machine protocol: not translated, C-locale numbers.
    return QString("Peak Wavelength: %1; Luminous Flux: %2")
        .arg(peakWavelength, 0, 'g', 6)
        .arg(luminousFlux, 0, 'g', 6)
        .toUtf8();
}

bool RadiaResultServer::parsePort(const QString &text, quint16 *port)
{
    // At most five digits reach toUInt, so it cannot overflow; 70000 gets this far and fails the
    // range check. *port is written only on success.
    static const QRegularExpression digits("^[0-9]{1,5}$");
    if (!digits.match(text).hasMatch())
        return false;
    const uint value = text.toUInt();
    if (value > 65535)
        return false;
    *port = quint16(value);
    return true;
}

int RadiaResultServer::requestLifeMs(qint64 acquisitionSpanMs)
{
    const qint64 span = std::max<qint64>(0, acquisitionSpanMs);
    // The comparison comes before the multiplication so that 3 * span cannot overflow. A span of
    // 10 s gives the 60 s minimum, 30 s gives 90 s, both before FixedWaits.
    const qint64 nominal = span > INT_MAX / 3 ? qint64(INT_MAX) : std::max<qint64>(minimumRequestLifeMs, 3 * span);
    return FixedWaits::ms(int(nominal));
}

bool RadiaResultServer::start(quint16 port)
{
    // A running server keeps its port and the argument is ignored; call stop() first to change it.
    if (server)
        return true;
    server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, port)) {
        qWarning() << "Server could not start!" << server->errorString();
        delete server;
        server = nullptr;
        return false;
    }
    qInfo() << "Server started!";
    connect(server, &QTcpServer::newConnection, this, &RadiaResultServer::onNewConnection);
    return true;
}

void RadiaResultServer::detachSockets()
{
    if (!server)
        return;
    // Every connection belongs to the server; none may call back while it goes.
    for (QTcpSocket *socket : server->findChildren<QTcpSocket *>())
        disconnect(socket, nullptr, this, nullptr);
}

void RadiaResultServer::stop()
{
    if (clientSocket) {
        clientSocket->deleteLater();
        clientSocket = nullptr;
    }
    if (!server)
        return;
    // Must come before the close and delete, which can make sockets emit disconnected. Clients
    // dropped here are therefore not counted in closedConnections.
    detachSockets();
    server->close();
    delete server;
    server = nullptr;
}

bool RadiaResultServer::isListening() const
{
    return server && server->isListening();
}

quint16 RadiaResultServer::listeningPort() const
{
    return isListening() ? server->serverPort() : 0;
}

bool RadiaResultServer::hasClient() const
{
    return clientSocket && clientSocket->state() == QAbstractSocket::ConnectedState;
}

void RadiaResultServer::onNewConnection()
{
    if (!server)
        return;
    // One signal can stand for several waiting connections, so the queue is emptied; the last one
    // taken becomes the current client.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        if (clientSocket) {
            // The older client stays connected but is no longer read: what it sends is discarded.
            QTcpSocket *older = clientSocket;
            // Only readyRead is detached. The disconnected signal stays connected, so
            // onDisconnected still deletes the older socket when it closes.
            disconnect(older, &QTcpSocket::readyRead, this, &RadiaResultServer::onReadyRead);
            connect(older, &QTcpSocket::readyRead, older, [older] { older->readAll(); });
        }
        clientSocket = socket;
        ++acceptedConnections;
        connect(socket, &QTcpSocket::readyRead, this, &RadiaResultServer::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &RadiaResultServer::onDisconnected);
        qInfo() << "New connection accepted!";
    }
}

void RadiaResultServer::onReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || socket != clientSocket)
        return;
    const QByteArray data = socket->readAll();
    bytesReceived += data.size();
    QString logText;
    const bool request = readRequest(data, &logText);
    qInfo().noquote() << "Data received:" << logText;
    if (!request)
        return;
    // Set before the acquisition is queued, so even an immediate result finds the request. A
    // second request while one is pending restarts the timer and queues another acquisition, but
    // the single flag still yields one reply.
    pendingRequest = true;
    expiryTimer.start(requestLifeMs(requests().acquisitionSpanMs()));
    QTimer::singleShot(0, this, [this] { requests().requestAcquisition(); });
}

bool RadiaResultServer::readRequest(const QByteArray &received, QString *logText)
{
    if (logText) {
        QString shown;
        // QDebug writes the bytes quoted and escaped, so control characters do not reach the log
        // raw.
        QDebug(&shown) << received.left(loggedBytes);
        if (received.size() > loggedBytes)
            shown += QStringLiteral("... (%1 bytes)").arg(received.size());
        *logText = shown;
    }
    // The whole read must match: "getRadiaData" followed by a newline is 13 bytes and is no
    // request.
    return received == requestBytes();
}

void RadiaResultServer::onDisconnected()
{
    qInfo() << "Client disconnected!";
    ++closedConnections;
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    // Deletion is deferred because the socket is still emitting the signal being handled here.
    socket->deleteLater();
    // An older client that leaves must not clear the newer one.
    if (socket == clientSocket)
        clientSocket = nullptr;
}

void RadiaResultServer::sendRadiaResult(double peakWavelength, double luminousFlux)
{
    if (!pendingRequest)
        return;
    // Returns with the flag and the timer untouched, so a client that connects before expiry can
    // receive a later result.
    if (!hasClient()) {
        qInfo() << "No client connected or client not ready!";
        return;
    }
    const QByteArray reply = replyBytes(peakWavelength, luminousFlux);
    clientSocket->write(reply);
    clientSocket->flush();
    qInfo() << "Message sent to client:" << reply;
    pendingRequest = false;
    expiryTimer.stop();
}

// Without this limit, a result measured much later for another purpose would be sent as the answer
// to an old request.
void RadiaResultServer::expirePendingRequest()
{
    if (!pendingRequest)
        return;
    pendingRequest = false;
    qInfo() << "The radiometric request expired without a result; later results are not sent for it.";
}
