/*
 * Serves one remote-control client at a time over TCP. startListen opens the port,
 * onTcpNewConnection decides who gets the slot, and acceptClient wires the chosen socket up.
 * Received bytes pass through the codec and leave as newClientCommand signals, while replies are
 * framed, queued in outgoing and moved to the socket in slices by pumpOutgoing as it drains. The
 * close, error, time-out and overflow paths meet in dropClient, which resets the codec, queue,
 * deadline and heartbeat together. Socket calls and emitted signals can re-enter this object and
 * drop the client, so several methods keep a local socket pointer and compare it with client
 * before going on.
 */
#include "remote/TcpServer.h"

#include "app/ConfigManager.h"
#include "remote/FrameSocketReader.h"
#include "remote/HeartBeatThread.h"
#include "veltraRemote.pb.h"

#include <QDateTime>
#include "remote/RemoteLog.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <poll.h>

namespace {

// Small enough to stay in the cache between our copy and the kernel's.
constexpr qint64 Slice = 256 * 1024;

void setHead(Veltra::VeltraRspHead *head, int code, const QString &msg)
{
    head->set_code(code);
    const QByteArray text = msg.toUtf8();
    // The length is that of the UTF-8 bytes, not of the QString: a Chinese character counts once
    // in the string but takes three bytes here.
    head->set_msg(text.constData(), size_t(text.size()));
}

// Appends to the field and reserves the room first, so a long spectrum does not make the field
// grow step by step.
template <typename Field>
void copyValues(Field *field, const QVector<double> &values)
{
    field->Reserve(values.size());
    for (double v : values)
        field->Add(v);
}

// A template because the two spectrum replies are separate generated classes that share these
// accessor names. The three lists are copied independently, and an empty one simply leaves its
// field empty.
template <typename Reply>
void fillSpectra(Reply *reply, int code, const QString &msg, const QVector<double> &wavelength,
                 const QVector<double> &dark, const QVector<double> &light)
{
    setHead(reply->mutable_head(), code, msg);
    copyValues(reply->mutable_wavelength(), wavelength);
    copyValues(reply->mutable_darkspectrum(), dark);
    copyValues(reply->mutable_lightspectrum(), light);
}

// Whether the peer of a connected socket has closed its sending side, whether
// or not bytes it sent before are still unread (POLLRDHUP sees past them).
bool remotePeerHungUp(qintptr descriptor)
{
    // A socket without a native handle reports -1, which poll would merely skip.
    if (descriptor < 0)
        return false;
    pollfd entry{};
    entry.fd = int(descriptor);
    entry.events = POLLIN | POLLRDHUP;
    // A zero time-out makes this a pure query that does not block. Nothing to report (0) and a
    // failed call (-1) both count as "not hung up", so the client is kept in doubt.
    if (::poll(&entry, 1, 0) <= 0)
        return false;
    // POLLIN alone means only unread data and is no sign of a hang-up. POLLHUP and POLLERR are
    // reported by poll even though they were not asked for.
    return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// A peer seen through an IPv6 listener may arrive as ::ffff:a.b.c.d.
QHostAddress plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    // Rebuilding the address from its 32-bit value gives the mapped and the plain form one
    // representation, so that they compare equal in the allowed list.
    return isV4 ? QHostAddress(v4) : address;
}

} // namespace

TcpServer::TcpServer(int port, QObject *parent)
    : QObject(parent)
    , port(port)
{
    registerRemoteMetaTypes();
    peerDeadline = new QTimer(this);
    // Each arming yields at most one time-out; armPeerDeadline starts it anew for the next frame
    // or pause.
    peerDeadline->setSingleShot(true);
    connect(peerDeadline, &QTimer::timeout, this, &TcpServer::onPeerDeadline);
}

TcpServer::~TcpServer()
{
    if (client) {
        // Cut the signals first, so that closing the socket cannot call slots of an object being
        // destroyed; no connectStateChange is emitted on this path. disconnectFromHost may wait
        // for unsent bytes, hence the abort when the socket is not unconnected yet.
        client->disconnect(this);
        client->disconnectFromHost();
        if (client->state() != QAbstractSocket::UnconnectedState)
            client->abort();
    }
    clientConnected.store(false);
    if (listener) {
        listener->close();
        listener->deleteLater();
    }
    if (heartBeat) {
        // The order matters: a QThread must not be destroyed while it runs, so the stop is
        // requested, then awaited without a time limit, and only then is the object deleted.
        heartBeat->requestStop();
        heartBeat->wait();
        delete heartBeat;
        heartBeat = nullptr;
    }
}

bool TcpServer::startListen()
{
    // While a listener exists the settings are not read again; a changed address or peer list
    // takes effect after stopListen and a new startListen.
    if (listener)
        return listener->isListening();
    ConfigManager *settings = ConfigManager::getInstance();
    const QString addressText = settings->getRemoteListenAddress().trimmed();
    allowedPeers.clear();
    // Entries are comma separated and may have spaces around them. QHostAddress parses literal
    // addresses only, so a host name is logged and skipped, and the remaining entries still count.
    for (const QString &peer : settings->getRemoteAllowedPeers().split(',', Qt::SkipEmptyParts)) {
        const QHostAddress address(peer.trimmed());
        if (address.isNull())
            qCWarning(remoteLog) << "remote control: ignoring allowed peer that is not an address:" << peer;
        else
            allowedPeers.append(plainAddress(address));
    }
    listener = new QTcpServer(this);
    connect(listener.data(), &QTcpServer::newConnection, this, &TcpServer::onTcpNewConnection);
    const QHostAddress address(addressText);
    // A text that does not parse never reaches listen(), so a mistyped setting fails with a
    // message instead of opening some other interface.
    if (address.isNull()) {
        listenErrorText = tr("The listen address \"%1\" is not a valid address.").arg(addressText);
    } else if (!listener->listen(address, quint16(port))) {
        // Copied now, because the listener that holds the error is discarded below.
        listenErrorText = listener->errorString();
    } else {
        listenErrorText.clear();
        return true;
    }
    qCWarning(remoteLog).noquote() << "remote control: cannot listen on" << addressText << "port" << port << ":"
                         << listenErrorText;
    // Dropped, so a later startListen tries again.
    listener->deleteLater();
    listener = nullptr;
    return false;
}

void TcpServer::stopListen()
{
    if (!listener)
        return;
    listener->close();
    // QTcpServer is the parent of the sockets it hands out, so a client still held is destroyed
    // along with the listener once the event loop runs this deletion.
    listener->deleteLater();
    listener = nullptr;
}

bool TcpServer::isListening() const
{
    return listener && listener->isListening();
}

quint16 TcpServer::serverPort() const
{
    return listener ? listener->serverPort() : 0;
}

bool TcpServer::isConnected() const
{
    // A socket that is still closing is held but not connected, so this can be false while the
    // slot is taken.
    return client && client->state() == QAbstractSocket::ConnectedState;
}

void TcpServer::disconnectClient()
{
    if (!client)
        return;
    // disconnectFromHost can emit disconnected at once, which runs dropClient and clears client.
    // The local copy stays valid because dropClient deletes the socket only later, and the
    // comparison below keeps an already dropped socket from being aborted again. With unsent bytes
    // the socket would linger in its closing state; abort discards them.
    QTcpSocket *socket = client;
    socket->disconnectFromHost();
    if (client == socket && socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
}

bool TcpServer::peerAccepted(const QHostAddress &peer) const
{
    // Uses the same normal form as the entries stored by startListen. Loopback peers pass even
    // with an empty list.
    const QHostAddress plain = plainAddress(peer);
    return plain.isLoopback() || allowedPeers.contains(plain);
}

void TcpServer::refuse(QTcpSocket *socket, const char *why)
{
    // Logged before closing, since the socket forgets its peer address when it disconnects.
    qCWarning(remoteLog).noquote() << "remote control: closing connection from" << socket->peerAddress().toString() << why;
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    // None of this socket's signals were connected to the server, so its end does not touch the
    // held client.
    socket->deleteLater();
}

void TcpServer::onTcpNewConnection()
{
    if (!listener)
        return;
    // Takes all waiting connections, judging each against the slot as the previous one left it.
    while (listener->hasPendingConnections()) {
        QTcpSocket *socket = listener->nextPendingConnection();
        if (!socket)
            break;
        // Checked before anything touches the held client, so a peer that is not accepted cannot
        // push a silent client out of the slot.
        if (!peerAccepted(socket->peerAddress())) {
            refuse(socket, "(not an accepted peer)");
            continue;
        }
        // May empty the slot, which is why client is tested again below.
        if (client)
            settleHungUpClient();
        // For example, a client silent for 5200 ms is replaced by the newcomer, while one silent
        // for 3000 ms keeps the slot and the newcomer is refused.
        if (client && clientSilence.isValid() && clientSilence.elapsed() >= YieldAfterSilentMs) {
            // Another controller asks for the slot the held one has left silent: it is let go.
            qCWarning(remoteLog).noquote() << "remote control: dropping the client" << peerAddressText
                                           << ", it sent nothing for" << clientSilence.elapsed()
                                           << "ms and another controller asks for the slot";
            disconnectClient();
            // Does nothing when disconnectClient has already led to dropClient through the
            // socket's signals.
            dropClient();
        }
        if (client) {
            refuse(socket, "(a client is already connected)");
            continue;
        }
        acceptClient(socket);
    }
}

void TcpServer::acceptClient(QTcpSocket *socket)
{
    client = socket;
    // Whatever an earlier client left half-sent must not be glued to this one's first frame.
    codec.clear();
    clearOutgoing();
    // Turns off the delay TCP applies to small segments, so short replies leave at once.
    // Keep-alive lets the system notice a peer that vanished without closing.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // Kept as a copy because the socket loses these values when it closes. dropClient leaves them
    // alone, so they describe the last client until the next one is accepted.
    peerAddressText = plainAddress(socket->peerAddress()).toString();
    peerPortNumber = socket->peerPort();
    // These four connections are what dropClient undoes with disconnect(this); bytesWritten drives
    // the reply queue onward.
    connect(socket, &QTcpSocket::readyRead, this, &TcpServer::onTcpReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, &TcpServer::pumpOutgoing);
    connect(socket, &QTcpSocket::disconnected, this, &TcpServer::onTcpDisconnected);
    connect(socket, &QAbstractSocket::errorOccurred, this, &TcpServer::onTcpError);
    clientConnected.store(true);
    // Read per connection, so a changed setting applies to the next client.
    ConfigManager *settings = ConfigManager::getInstance();
    frameTimeoutMs = settings->getRemoteFrameTimeoutMs();
    idleTimeoutMs = settings->getRemoteIdleTimeoutMs();
    // The frame bound already runs from the connection, so a client that connects and sends
    // nothing is dropped after frameTimeoutMs, not after the idle time.
    armPeerDeadline(false);
    clientSilence.start();
    // Emitted after the signals, deadline and silence clock are set up, because a directly
    // connected receiver may reply or disconnect the client from inside it. Hence the check that
    // follows.
    Q_EMIT connectStateChange(RemoteRoleServer, QAbstractSocket::ConnectedState);
    // Bytes the client sent before we looked are read now.
    if (client == socket && socket->bytesAvailable() > 0)
        onTcpReadyRead();
}

void TcpServer::onTcpReadyRead()
{
    // When acceptClient calls this directly, the sender is the listener and not a socket; the cast
    // then gives null and the held client is used.
    QTcpSocket *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        socket = client;
    // A signal from a socket that no longer holds the slot must not feed the current client's
    // codec.
    if (!socket || socket != client)
        return;
    // Any bytes count as activity here, even part of a frame. This clock only decides whether a
    // newcomer may take the slot; peerDeadline is handled separately below.
    clientSilence.start();
    int framesTaken = 0;
    const FrameCodec::Result result = readSocketFrames(
        socket, codec, "TcpServer::onTcpReadyRead:", [this, socket, &framesTaken](const VELTRA_HEAD &head, const QByteArray &payload) {
            ++framesTaken;
            Q_EMIT newClientCommand(head, payload);
            // The handler may have dropped the client (or a new one may be held).
            return client == socket;
        });
    // The codec and the deadline may by now belong to another client, so nothing below may touch
    // them.
    if (client != socket)
        return;
    if (result == FrameCodec::OutOfStep) {
        handleOutOfStep();
        return;
    }
    // With nothing buffered after at least one whole frame, the client is between requests and
    // gets the idle bound. If a frame bound of 3000 ms is set and a frame begins at 0 ms, more
    // bytes at 2900 ms that do not complete it leave the drop at 3000 ms.
    if (codec.bufferedBytes() == 0) {
        if (framesTaken > 0)
            armPeerDeadline(true);
    } else if (framesTaken > 0 || peerDeadlineIdle) {
        // A new frame began in this read: its bound starts now. A frame still
        // unfinished from an earlier read keeps the bound it had, so trickling
        // bytes does not extend it.
        armPeerDeadline(false);
    }
}

// Starting the timer again replaces the bound that was running. A bound of zero or less switches
// that kind of deadline off.
void TcpServer::armPeerDeadline(bool idle)
{
    peerDeadlineIdle = idle;
    const int ms = idle ? idleTimeoutMs : frameTimeoutMs;
    if (ms > 0)
        peerDeadline->start(ms);
    else
        peerDeadline->stop();
}

void TcpServer::onPeerDeadline()
{
    if (!client)
        return;
    if (peerDeadlineIdle)
        qCWarning(remoteLog).noquote() << "remote control: dropping the client" << peerAddressText
                                       << ", it sent nothing for" << idleTimeoutMs << "ms";
    else
        qCWarning(remoteLog).noquote() << "remote control: dropping the client" << peerAddressText
                                       << ", it left a frame unfinished for" << frameTimeoutMs << "ms";
    // The reason is logged first, while the client is still held. dropClient then covers a close
    // that reported nothing through the signals.
    disconnectClient();
    dropClient();
}

void TcpServer::settleHungUpClient()
{
    // The caller has checked that a client is held. waitForReadyRead emits readyRead, so the
    // frames reach newClientCommand from inside this loop, and a handler may change the slot
    // meanwhile.
    QTcpSocket *socket = client;
    // Each pass reads what the peer left (frames are handed on as usual) and, at
    // its end, the hang-up, which drops the client. The bound only guards
    // against a socket that never reports its end.
    for (int pass = 0; pass < 8 && client == socket && socket->state() == QAbstractSocket::ConnectedState
                       && remotePeerHungUp(socket->socketDescriptor());
         ++pass) {
        // The socket is readable here, so this returns at once and without a time-out error.
        if (!socket->waitForReadyRead(0) && client == socket && socket->state() != QAbstractSocket::ConnectedState)
            break;
    }
    // Without this, a socket that left the connected state without a signal would keep the slot,
    // and the newcomer would be refused.
    if (client == socket && socket->state() != QAbstractSocket::ConnectedState)
        dropClient();
}

void TcpServer::handleOutOfStep()
{
    // Once the frame boundaries are lost the following bytes cannot be trusted to start a frame,
    // so the connection is ended rather than resynchronised.
    qCWarning(remoteLog).noquote() << "remote control: dropping the client," << codec.lastError();
    codec.clear();
    disconnectClient();
    // abort() reports the disconnection itself; this covers a socket that had already gone.
    dropClient();
}

void TcpServer::onTcpDisconnected()
{
    qCDebug(remoteLog) << "客户端断开连接";
    dropClient();
}

void TcpServer::onTcpError(QAbstractSocket::SocketError error)
{
    qCDebug(remoteLog).noquote() << QStringLiteral("客户端连接异常 %1").arg(int(error));
    // Qt reports a peer's ordinary close as an error as well, so a normal end can arrive here
    // before onTcpDisconnected. Whichever comes first does the work.
    dropClient();
}

void TcpServer::dropClient()
{
    QTcpSocket *socket = client;
    if (!socket)
        return;
    // Cleared before anything else, so that a nested or second call returns at once and the
    // unconnected state is emitted once per client.
    client = nullptr;
    clientConnected.store(false);
    codec.clear();
    clearOutgoing();
    peerDeadline->stop();
    // Must come before abort, which would otherwise emit disconnected back into this object.
    socket->disconnect(this);
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    // Deferred, because this often runs inside a signal of that very socket.
    socket->deleteLater();
    if (heartBeat) {
        // Only requested, not awaited, so dropping a client does not block on the thread;
        // setHeartBeat waits for it if a restart is wanted.
        heartBeat->requestStop();
    }
    // Comes last, so a receiver already finds the slot free and the buffers empty.
    Q_EMIT connectStateChange(RemoteRoleServer, QAbstractSocket::UnconnectedState);
}

void TcpServer::setHeartBeat(bool active)
{
    if (!heartBeat)
        heartBeat = new HeartBeatThread(this);
    if (active) {
        if (heartBeat->isRunning()) {
            // A running thread with no stop pending is already doing what is asked.
            if (!heartBeat->stopRequested())
                return;
            // Still winding down from a stop or from the last client: it returns at once.
            heartBeat->wait();
        }
        // The request from the previous stop must be cleared before the start, or the new run
        // would see it. start() has no effect on a running thread, which is why the old run was
        // awaited above.
        heartBeat->clearStop();
        heartBeat->start();
    } else if (heartBeat->isRunning()) {
        heartBeat->requestStop();
    }
}

// ---- sending ---------------------------------------------------------------------

void TcpServer::sendReply(const google::protobuf::MessageLite &message, const int &commandId)
{
    // Without a client the reply is discarded before the cost of encoding it.
    if (!client)
        return;
    sendFrame(FrameCodec::buildFrame(message, commandId), commandId);
}

// Small frames are merged up to Slice, 262144 bytes: after an entry of 200000 bytes, a frame of
// 50000 joins it, while one of 70000 would make 270000 and starts a new entry. A frame larger than
// a slice gets its own entry.
void TcpServer::sendFrame(const QByteArray &frame, int commandId)
{
    if (!client)
        return;
    // Appended to the last entry while both are small; the first entry may be partly written,
    // which appending leaves as it is.
    if (!outgoing.isEmpty() && outgoing.last().size() + frame.size() <= Slice)
        outgoing.last().append(frame);
    else
        outgoing.append(frame);
    outgoingBytes += frame.size();
    // Measures the single frame, not the merged entry, since heldReplyLimit is based on the
    // largest reply.
    largestHeldReply = qMax<qint64>(largestHeldReply, frame.size());
    pumpOutgoing();
    qCDebug(remoteLog).noquote() << QString::asprintf("reply 0x%x", commandId);
    // Checked after pumping, so bytes the kernel has just accepted do not count against the
    // client.
    dropWhenOverHeld();
}

qint64 TcpServer::heldReplyBytes() const
{
    // No byte is counted twice: pumpOutgoing takes it off outgoingBytes when it moves into the
    // socket's buffer.
    return outgoingBytes + (client ? client->bytesToWrite() : 0);
}

qint64 TcpServer::heldReplyLimit() const
{
    // With a largest reply of 5 MiB the doubled value is 10 MiB and the 16 MiB floor applies; with
    // 40 MiB the limit is 80 MiB. A single reply therefore cannot exceed the limit by itself.
    return qMax<qint64>(HeldReplyFloor, 2 * largestHeldReply);
}

bool TcpServer::dropWhenOverHeld()
{
    if (!client || heldReplyBytes() <= heldReplyLimit())
        return false;
    // Nothing more is read from it either: its requests would only add replies it does not take.
    qCWarning(remoteLog).noquote() << "remote control: dropping the client" << peerAddressText << ", it leaves"
                                   << heldReplyBytes() << "bytes of replies untaken (bound" << heldReplyLimit()
                                   << "bytes)";
    disconnectClient();
    dropClient();
    return true;
}

void TcpServer::clearOutgoing()
{
    // The queue and its three counters describe each other and must be reset together; a leftover
    // outgoingAt would skip the start of the next client's first reply.
    outgoing.clear();
    outgoingAt = 0;
    outgoingBytes = 0;
    largestHeldReply = 0;
}

void TcpServer::pumpOutgoing()
{
    // An entry of 614400 bytes goes out as 262144, 262144 and 90112. client is tested on every
    // pass because flush can report an error that drops it and empties the queue.
    while (client && !outgoing.isEmpty() && client->bytesToWrite() < Slice) {
        const QByteArray &first = outgoing.first();
        const qint64 size = qMin<qint64>(Slice, first.size() - outgoingAt);
        if (outgoingAt == 0 && size == first.size())
            client->write(first);
        else
            client->write(first.constData() + outgoingAt, size);
        // Position and counters are settled before flush, which can emit signals whose slots work
        // on the same queue. The reference first is not used after its entry is removed.
        outgoingAt += size;
        outgoingBytes -= size;
        if (outgoingAt >= first.size()) {
            outgoing.removeFirst();
            outgoingAt = 0;
        }
        // Hands the kernel what it takes now; the rest follows as bytesWritten reports room.
        if (!client->flush())
            break;
    }
    // Everything taken: the next burst is judged on its own replies.
    if (outgoing.isEmpty())
        largestHeldReply = 0;
}

// The command id travels in the frame, not in the message, so one message class can answer
// different commands.
void TcpServer::replyHeadOnly(const int &commandId, int code, QString msg)
{
    // Every head-only reply has the same wire form; one class encodes them all.
    Veltra::SetIntegralTimeRsp reply;
    setHead(reply.mutable_head(), code, msg);
    sendReply(reply, commandId);
}

// Each use needs three matching names: the message class Name##Rsp, the id RemoteCommandId::Name
// and a reply##Name declaration in the class. It expands to a whole function definition, so the
// uses take no semicolon.
#define TARVEX_HEAD_ONLY_REPLY(Name)                                           \
    void TcpServer::reply##Name(int code, QString msg)                         \
    {                                                                          \
        Veltra::Name##Rsp reply;                                               \
        setHead(reply.mutable_head(), code, msg);                              \
        sendReply(reply, commandNumber(RemoteCommandId::Name));                \
    }

TARVEX_HEAD_ONLY_REPLY(SetIntegralTime)
TARVEX_HEAD_ONLY_REPLY(SetLaserPower)
TARVEX_HEAD_ONLY_REPLY(SetLaserMode)
TARVEX_HEAD_ONLY_REPLY(SetHardAverageCount)
TARVEX_HEAD_ONLY_REPLY(SetSoftAverageCount)
TARVEX_HEAD_ONLY_REPLY(SetBoxcar)
TARVEX_HEAD_ONLY_REPLY(SetRunMode)
TARVEX_HEAD_ONLY_REPLY(DatabaseAddLastCollectedSpectrum)
TARVEX_HEAD_ONLY_REPLY(DatabaseDeleteSpectrum)
TARVEX_HEAD_ONLY_REPLY(DatabaseModifySpectrumInfo)
TARVEX_HEAD_ONLY_REPLY(GetLaserChannel)
TARVEX_HEAD_ONLY_REPLY(SwitchedLaserChannel)
TARVEX_HEAD_ONLY_REPLY(GetLaserStatus)
TARVEX_HEAD_ONLY_REPLY(MotorResetToZero)
TARVEX_HEAD_ONLY_REPLY(MotorStop)
TARVEX_HEAD_ONLY_REPLY(GetMotorPosition)
TARVEX_HEAD_ONLY_REPLY(MotorMoveToPosition)
TARVEX_HEAD_ONLY_REPLY(MotorMoveDistance)
TARVEX_HEAD_ONLY_REPLY(GetPhotoSwitchStatus)
TARVEX_HEAD_ONLY_REPLY(SetPrehandling)
TARVEX_HEAD_ONLY_REPLY(StopContinueCollectSpectrum)
TARVEX_HEAD_ONLY_REPLY(DatabaseAddCategory)
TARVEX_HEAD_ONLY_REPLY(DatabaseDeleteCategory)
TARVEX_HEAD_ONLY_REPLY(DatabaseModifyCategory)
TARVEX_HEAD_ONLY_REPLY(SetLampSwitch)

#undef TARVEX_HEAD_ONLY_REPLY

void TcpServer::replySaveDarkSpectrum(int code, QString msg)
{
    // Goes through the shared head-only reply, so no message class of its own is needed here; the
    // id alone tells the client what is answered.
    replyHeadOnly(commandNumber(RemoteCommandId::SaveDarkSpectrum), code, msg);
}

void TcpServer::replySaveLightSpectrum(int code, QString msg)
{
    replyHeadOnly(commandNumber(RemoteCommandId::SaveLightSpectrum), code, msg);
}

void TcpServer::replySubsectionIntegral(int code, QString msg)
{
    replyHeadOnly(commandNumber(RemoteCommandId::SubsectionIntegral), code, msg);
}

void TcpServer::replyCollectSpectrum(int code, QString msg, const QVector<double> &wavelength,
                                     const QVector<double> &dark, const QVector<double> &light)
{
    Veltra::CollectSpectrumRsp reply;
    fillSpectra(&reply, code, msg, wavelength, dark, light);
    sendReply(reply, commandNumber(RemoteCommandId::CollectSpectrum));
}

void TcpServer::replyContinueCollectSpectrum(int code, QString msg, const QVector<double> &wavelength,
                                             const QVector<double> &dark, const QVector<double> &light)
{
    Veltra::ContinueCollectSpectrumRsp reply;
    fillSpectra(&reply, code, msg, wavelength, dark, light);
    // The content is built like that of a single collection; the separate id lets the client tell
    // the two apart.
    sendReply(reply, commandNumber(RemoteCommandId::ContinueCollectSpectrum));
}

void TcpServer::replyDatabaseSearchSpectrum(uint totalSize, const QVector<Veltra::DatabaseSpectrumData> &rows)
{
    Veltra::DatabaseSearchSpectrumRsp reply;
    setHead(reply.mutable_head(), 0, QStringLiteral("success"));
    // Passed on independently of the number of rows: a page of 20 rows out of 135 matches can
    // carry 135 here.
    reply.set_totalsize(totalSize);
    for (const Veltra::DatabaseSpectrumData &row : rows)
        *reply.add_databasespectrumdatas() = row;
    sendReply(reply, commandNumber(RemoteCommandId::DatabaseSearchSpectrum));
}

void TcpServer::replyDatabaseSearchCategory(uint totalSize, const QVector<Veltra::DatabaseCategoryInfo> &rows)
{
    Veltra::DatabaseSearchCategoryRsp reply;
    setHead(reply.mutable_head(), 0, QStringLiteral("success"));
    reply.set_totalsize(totalSize);
    for (const Veltra::DatabaseCategoryInfo &row : rows)
        *reply.add_databasecategoryinfos() = row;
    sendReply(reply, commandNumber(RemoteCommandId::DatabaseSearchCategory));
}

void TcpServer::replyGetSpectrumPixel(uint pixel)
{
    Veltra::GetSpectrumPixelRsp reply;
    setHead(reply.mutable_head(), 0, QStringLiteral("success"));
    reply.set_pixel(pixel);
    sendReply(reply, commandNumber(RemoteCommandId::GetSpectrumPixel));
}

void TcpServer::replyGetSpectrumStatus(bool ready)
{
    Veltra::GetSpectrumStatusRsp reply;
    // Readiness is sent twice, as the head's code and as the ready field, and the two must agree.
    if (ready)
        setHead(reply.mutable_head(), 0, QStringLiteral("success"));
    else
        setHead(reply.mutable_head(), 1, QStringLiteral("faild"));
    reply.set_ready(ready);
    sendReply(reply, commandNumber(RemoteCommandId::GetSpectrumStatus));
}

void TcpServer::replyGetMotorStatus(bool ready)
{
    Veltra::GetMotorStatusRsp reply;
    // Unlike the spectrum status, the head reports success even when not ready; only the ready
    // field carries the answer.
    setHead(reply.mutable_head(), 0, QStringLiteral("success"));
    reply.set_ready(ready);
    sendReply(reply, commandNumber(RemoteCommandId::GetMotorStatus));
}

void TcpServer::replyCollectWavelengths(const QVector<double> &wavelengths)
{
    Veltra::CollectWavelengthsRsp reply;
    // An empty list is answered as a failure with code 1, so the client still gets a reply and
    // need not wait.
    if (wavelengths.isEmpty()) {
        setHead(reply.mutable_head(), 1, QStringLiteral("faild"));
    } else {
        setHead(reply.mutable_head(), 0, QStringLiteral("success"));
        copyValues(reply.mutable_wavelengths(), wavelengths);
    }
    sendReply(reply, commandNumber(RemoteCommandId::CollectWavelengths));
}

void TcpServer::replyCollectRamanShift(const QVector<double> &ramanshift)
{
    Veltra::CollectRamanShiftRsp reply;
    if (ramanshift.isEmpty()) {
        setHead(reply.mutable_head(), 1, QStringLiteral("faild"));
    } else {
        setHead(reply.mutable_head(), 0, QStringLiteral("success"));
        copyValues(reply.mutable_ramanshift(), ramanshift);
    }
    sendReply(reply, commandNumber(RemoteCommandId::CollectRamanShift));
}

void TcpServer::replyDetectionSpectrum(const QList<QVariantMap> &results)
{
    Veltra::DetectionSpectrumRsp reply;
    for (const QVariantMap &result : results) {
        Veltra::DetectionResult *hit = reply.add_results();
        // A key absent from the map gives an invalid QVariant, which turns into an empty name or 0
        // for the numbers. An empty result list still sends a reply, with no entries.
        const QByteArray name = result.value(QStringLiteral("name")).toString().toUtf8();
        hit->set_name(name.constData(), size_t(name.size()));
        hit->set_purity(result.value(QStringLiteral("purity")).toFloat());
        hit->set_fcorr(result.value(QStringLiteral("fcorr")).toFloat());
    }
    sendReply(reply, commandNumber(RemoteCommandId::DetectionSpectrum));
}

void TcpServer::replyHyperspectralCollectPoint(int indexX, int indexY, const QVector<double> &light,
                                               const QVector<double> &dark)
{
    Veltra::HyperspectralCollectRsp reply;
    // Point replies and the final notice share one message class and id, so this flag is what
    // separates them.
    reply.set_isfinished(false);
    reply.set_indexx(indexX);
    reply.set_indexy(indexY);
    copyValues(reply.mutable_lightspectrum(), light);
    copyValues(reply.mutable_darkspectrum(), dark);
    sendReply(reply, commandNumber(RemoteCommandId::HyperspectralCollect));
}

void TcpServer::replyHyperspectralCollectFinished(bool isFinished)
{
    Veltra::HyperspectralCollectRsp reply;
    // Indices and spectra are left unset and read as their defaults, so a client has to look at
    // the flag before using them.
    reply.set_isfinished(isFinished);
    sendReply(reply, commandNumber(RemoteCommandId::HyperspectralCollect));
}

void TcpServer::replyStopHyperspectralCollect()
{
    Veltra::StopHyperspectralCollectRsp reply;
    setHead(reply.mutable_head(), 0, QStringLiteral("success"));
    sendReply(reply, commandNumber(RemoteCommandId::StopHyperspectralCollect));
}

void TcpServer::replyGetHyperspectralImg(uint width, uint height, const QByteArray &imgData)
{
    Veltra::GetHyperspectralImgRsp reply;
    reply.set_width(width);
    reply.set_height(height);
    // Copied by explicit length, so zero bytes inside the image do not cut it short.
    reply.set_imgdata(imgData.constData(), size_t(imgData.size()));
    sendReply(reply, commandNumber(RemoteCommandId::GetHyperspectralImg));
}

void TcpServer::replyHeartBeat(int code, QString msg)
{
    Q_UNUSED(code);
    Q_UNUSED(msg);
    if (!client)
        return;
    Veltra::HeartBeatRsp reply;
    setHead(reply.mutable_head(), 0, QStringLiteral("success"));
    // Whole seconds, narrowed to an unsigned 32-bit value, not milliseconds.
    reply.set_time(quint32(QDateTime::currentSecsSinceEpoch()));
    sendReply(reply, commandNumber(RemoteCommandId::HeartBeat));
}

void TcpServer::replyGetTheProcessedSpectrum(const QVector<double> &spectrum)
{
    // sendReply would discard the message anyway; leaving here saves copying the spectrum.
    if (!client)
        return;
    Veltra::GetTheProcessedSpectrumRsp reply;
    if (spectrum.isEmpty()) {
        // This text goes through tr and can change with the installed translation, so a client
        // should decide by the code 1 and not by the words.
        setHead(reply.mutable_head(), 1, tr("不存在有效的图谱"));
    } else {
        setHead(reply.mutable_head(), 0, QStringLiteral("success"));
        copyValues(reply.mutable_spectrum(), spectrum);
    }
    sendReply(reply, commandNumber(RemoteCommandId::GetTheProcessedSpectrum));
}

void TcpServer::replyUndefinedCommand()
{
    // Here the head is the whole payload, not a field nested in a reply, so a client must parse it
    // as a VeltraRspHead directly.
    Veltra::VeltraRspHead head;
    setHead(&head, 404, QStringLiteral("undefined command"));
    sendReply(head, commandNumber(RemoteCommandId::UndefinedCommand));
}
