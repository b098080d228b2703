/*
 * A connection passes from accept() to readRequest(), which gathers bytes up to the terminator
 * and, when there is a secret, takes the handshake first; then answer() writes the reply and
 * finishConnection() closes. An entry in pending means the socket still owes its request, so
 * removing it makes later bytes ignored. The control file is read again at each stage, so a test
 * can change the script while the program runs.
 */
#include "AnalysisServiceStandIn.h"
#include "identification/ServiceHandshake.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace {

const quint16 defaultPort = 12345;
const QByteArray terminator("over");

quint16 listenPort()
{
    bool ok = false;
    // Unset, negative or non-numeric text leaves ok false and gives defaultPort, as does 70000; 0
    // passes through.
    const uint port = qEnvironmentVariable("TARVEX_ANALYSIS_PORT").toUInt(&ok);
    // "0": a free port, told on the output as the service tells it.
    return ok && port < 65536 ? quint16(port) : defaultPort;
}

} // namespace

AnalysisServiceStandIn::AnalysisServiceStandIn()
    : secret(qgetenv(ServiceHandshake::SecretVariable))
{
    // Comes after the member has its copy; child processes then do not inherit the secret.
    qunsetenv(ServiceHandshake::SecretVariable);
}

// A missing file, invalid JSON or a top-level array ends as an empty object, so callers fall back
// to their defaults.
QJsonObject AnalysisServiceStandIn::control() const
{
    const QString path = qEnvironmentVariable("TARVEX_ANALYSIS_CONTROL");
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool AnalysisServiceStandIn::start(int *exitCode)
{
    const QJsonObject script = control();
    if (script.contains("exitAtStart")) {
        *exitCode = script.value("exitAtStart").toInt();
        return false;
    }
    if (!script.value("listen").toBool(true)) {
        std::printf("analysis service stand-in not listening\n");
        // Piped output is buffered, so a test waiting for this line needs the flush.
        std::fflush(stdout);
        return true;
    }
    server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, listenPort())) {
        if (server->serverError() == QAbstractSocket::AddressInUseError) {
            std::fprintf(stderr, "port %u is in use by another program\n", unsigned(listenPort()));
            *exitCode = ServiceHandshake::PortInUseExitCode;
        } else {
            std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server->errorString()));
            *exitCode = 2;
        }
        return false;
    }
    connect(server, &QTcpServer::newConnection, this, &AnalysisServiceStandIn::accept);
    // With port 0 only the server knows which port the system picked, hence serverPort().
    std::printf("analysis service stand-in listening on port %u\n", unsigned(server->serverPort()));
    std::fflush(stdout);
    return true;
}

void AnalysisServiceStandIn::accept()
{
    // One signal may stand for several waiting connections.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        pending.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The hashes are keyed by pointer, and a later socket could get the same address, so
            // both entries go before the deletion.
            pending.remove(socket);
            greeted.remove(socket);
            socket->deleteLater();
        });
    }
}

void AnalysisServiceStandIn::readRequest(QTcpSocket *socket)
{
    if (!pending.contains(socket))
        return;
    QByteArray &buffer = pending[socket];
    buffer += socket->readAll();
    const int end = buffer.indexOf(terminator);
    if (end < 0)
        return;
    // A copy, since removing the pending entry ends the life of buffer.
    QByteArray request = buffer.left(end + terminator.size());
    if (!secret.isEmpty()) {
        if (!greeted.contains(socket)) {
            // The first message must be the hello; anything else is not the workbench.
            const QByteArray nonce = ServiceHandshake::helloNonce(request);
            if (nonce.isEmpty()) {
                pending.remove(socket);
                socket->disconnectFromHost();
                return;
            }
            // The request may have arrived together with the hello. What is left is handled by the
            // call below, because readyRead does not fire again for bytes already read.
            buffer.remove(0, end + terminator.size());
            const QByteArray ours = ServiceHandshake::newNonce();
            greeted.insert(socket, ours);
            const bool wrong = control().value("badGreeting").toBool(false);
            socket->write(ServiceHandshake::greeting(wrong ? ServiceHandshake::newSecret() : secret, nonce, ours));
            if (!buffer.isEmpty())
                readRequest(socket);
            return;
        }
        QByteArray plain;
        // The proof is checked against the nonce sent to this very connection.
        if (!ServiceHandshake::checkClientProof(secret, greeted.value(socket), request, &plain)) {
            pending.remove(socket);
            socket->disconnectFromHost();
            return;
        }
        request = plain;
    }
    pending.remove(socket);
    answer(socket, request);
}

void AnalysisServiceStandIn::answer(QTcpSocket *socket, const QByteArray &request)
{
    const QJsonObject script = control();
    const QString log = script.value("requestLog").toString();
    if (!log.isEmpty()) {
        QFile file(log);
        if (file.open(QIODevice::Append)) {
            file.write(request + "\n");
            file.close();
        }
    }
    // "plasticNIR,1,over" gives "plasticNIR"; without a comma the command is empty.
    const QByteArray command = request.left(request.indexOf(','));
    QByteArray reply;
    const QJsonObject replies = script.value("replies").toObject();
    if (replies.contains(QString::fromLatin1(command)))
        reply = replies.value(QString::fromLatin1(command)).toString().toUtf8();
    else if (command == "plasticNIR")
        reply = "500";

    const int delay = script.value("delayMs").toInt(0);
    // Two bytes are the least that fill both parts: "500" goes out as "5" and "00".
    const bool split = script.value("splitReply").toBool(false) && reply.size() > 1;
    const int pause = script.value("splitPauseMs").toInt(200);
    // With socket as context the timer is dropped if the client leaves and the socket is deleted
    // first.
    QTimer::singleShot(delay, socket, [this, socket, reply, split, pause] {
        if (!split) {
            socket->write(reply);
            finishConnection(socket);
            return;
        }
        socket->write(reply.left(reply.size() / 2));
        socket->flush();
        const QByteArray rest = reply.mid(reply.size() / 2);
        QTimer::singleShot(pause, socket, [this, socket, rest] {
            socket->write(rest);
            finishConnection(socket);
        });
    });
}

void AnalysisServiceStandIn::finishConnection(QTcpSocket *socket)
{
    socket->disconnectFromHost();
    ++answered;
    const QJsonObject script = control();
    const int exitAfter = script.value("exitAfterRequests").toInt(0);
    if (exitAfter > 0 && answered >= exitAfter) {
        // Leaving the event loop would lose reply bytes not yet sent, so the close is waited for,
        // up to one second.
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(1000);
        QCoreApplication::exit(script.value("exitCode").toInt(0));
    }
}
