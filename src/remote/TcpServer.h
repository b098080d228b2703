#pragma once

#include "remote/FrameCodec.h"
#include "remote/RemoteProtocol.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <atomic>

class HeartBeatThread;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace Veltra {
class DatabaseCategoryInfo;
class DatabaseSpectrumData;
}

// The network end of the server role: listens for one remote-control client,
// cuts its byte stream into request frames (newClientCommand) and sends every
// reply message. One client at a time; further connections are closed at once.
// So that one stalled or silent peer cannot hold that slot, the client is
// dropped when it leaves a frame unfinished longer than [Remote]
// "frame_timeout_ms" (counted from its connection or from a frame's first byte)
// or sends nothing for [Remote] "idle_timeout_ms" after a whole frame. A client
// that has already hung up is let go before a newcomer is judged, so a
// controller reconnecting right after a clean close is served. A held client
// that has sent nothing for YieldAfterSilentMs (5 s) gives the slot up to the
// next controller that connects; until then newcomers are closed at once, so a
// controller that retries is served at most that long after the held one fell
// silent.
//
// The server listens on the soft.ini [Remote] "listen_address" (default
// 127.0.0.1) and accepts a peer only when it is a loopback address or listed in
// [Remote] "allowed_peers": the protocol carries no credentials, and a peer can
// switch lasers and move the stage.
class TcpServer : public QObject
{
    Q_OBJECT
public:
    explicit TcpServer(int port, QObject *parent = nullptr);
    ~TcpServer() override;

Q_SIGNALS:
    void newClientCommand(VELTRA_HEAD head, QByteArray payload);
    void connectStateChange(ERemoteType role, QAbstractSocket::SocketState state);

public Q_SLOTS:
    void onTcpNewConnection();
    void onTcpReadyRead();
    void onTcpDisconnected();
    void onTcpError(QAbstractSocket::SocketError error);
    void onPeerDeadline();

public:
    // Head {0, "success"} whatever the arguments, and the current UNIX time; only while a client is held.
    Q_INVOKABLE void replyHeartBeat(int code, QString msg);

    // Starts listening unless already listening. False (with listenError) when
    // the address is not valid or the port cannot be taken.
    bool startListen();
    void stopListen();
    bool isListening() const;
    QString listenError() const { return listenErrorText; }
    // The port actually listened on (the chosen one when constructed with 0).
    quint16 serverPort() const;

    bool isConnected() const;
    void disconnectClient();
    QString peerAddress() const { return peerAddressText; }
    quint16 peerPort() const { return peerPortNumber; }

    // Starts (true) or stops (false) the periodic heartbeat.
    void setHeartBeat(bool active);
    // The heartbeat thread, or none before the first setHeartBeat.
    HeartBeatThread *heartBeatThread() const { return heartBeat; }
    // Whether a client is connected, as the heartbeat thread sees it.
    bool clientConnectedFlag() const { return clientConnected.load(); }

    // The largest payload a request may announce (default 256 MiB).
    void setMaxPayload(qint64 bytes) { codec.setMaxPayload(bytes); }

    // Reply bytes the held client has not taken yet: queued here and in the socket's buffer.
    qint64 heldReplyBytes() const;
    // Past this many held bytes the client is dropped: a peer that never reads cannot grow
    // the program. Twice the largest reply held (so one large reply, an image or a spectrum
    // block, always gets through), and never less than HeldReplyFloor.
    qint64 heldReplyLimit() const;
    static constexpr qint64 HeldReplyFloor = 16 << 20;
    // How long a held client may stay silent before another controller takes the slot from it.
    static constexpr int YieldAfterSilentMs = 5000;

    void sendReply(const google::protobuf::MessageLite &message, const int &commandId);
    // A reply whose frame the caller built (FrameCodec), header included.
    void sendFrame(const QByteArray &frame, int commandId);
    void replyHeadOnly(const int &commandId, int code, QString msg);

    void replySetIntegralTime(int code, QString msg);
    void replySetLaserPower(int code, QString msg);
    void replySetLaserMode(int code, QString msg);
    void replySetHardAverageCount(int code, QString msg);
    void replySetSoftAverageCount(int code, QString msg);
    void replyCollectSpectrum(int code, QString msg, const QVector<double> &wavelength, const QVector<double> &dark,
                              const QVector<double> &light);
    void replySetBoxcar(int code, QString msg);
    void replySetRunMode(int code, QString msg);
    void replySaveDarkSpectrum(int code, QString msg);
    void replySaveLightSpectrum(int code, QString msg);
    void replyDatabaseAddLastCollectedSpectrum(int code, QString msg);
    void replyDatabaseDeleteSpectrum(int code, QString msg);
    void replyDatabaseModifySpectrumInfo(int code, QString msg);
    void replyDatabaseSearchSpectrum(uint totalSize, const QVector<Veltra::DatabaseSpectrumData> &rows);
    void replyGetLaserChannel(int code, QString msg);
    void replySwitchedLaserChannel(int code, QString msg);
    void replyGetSpectrumPixel(uint pixel);
    // Head {0, "success"} when ready, else {1, "faild"}.
    void replyGetSpectrumStatus(bool ready);
    void replyGetLaserStatus(int code, QString msg);
    void replyMotorResetToZero(int code, QString msg);
    void replyMotorStop(int code, QString msg);
    void replyGetMotorPosition(int code, QString msg);
    void replyMotorMoveToPosition(int code, QString msg);
    void replyMotorMoveDistance(int code, QString msg);
    void replyGetPhotoSwitchStatus(int code, QString msg);
    void replyGetMotorStatus(bool ready);
    void replySetPrehandling(int code, QString msg);
    // Empty: head {1, "faild"} and no values; else {0, "success"} and the values.
    void replyCollectWavelengths(const QVector<double> &wavelengths);
    void replyCollectRamanShift(const QVector<double> &ramanshift);
    // One result per map ("name", "purity", "fcorr"); no head.
    void replyDetectionSpectrum(const QList<QVariantMap> &results);
    void replyContinueCollectSpectrum(int code, QString msg, const QVector<double> &wavelength,
                                      const QVector<double> &dark, const QVector<double> &light);
    void replyStopContinueCollectSpectrum(int code, QString msg);
    void replyHyperspectralCollectPoint(int indexX, int indexY, const QVector<double> &light,
                                        const QVector<double> &dark);
    void replyHyperspectralCollectFinished(bool isFinished);
    void replyStopHyperspectralCollect();
    void replyGetHyperspectralImg(uint width, uint height, const QByteArray &imgData);
    void replyDatabaseAddCategory(int code, QString msg);
    void replyDatabaseDeleteCategory(int code, QString msg);
    void replyDatabaseModifyCategory(int code, QString msg);
    void replyDatabaseSearchCategory(uint totalSize, const QVector<Veltra::DatabaseCategoryInfo> &rows);
    void replySetLampSwitch(int code, QString msg);
    void replySubsectionIntegral(int code, QString msg);
    // Empty: head {1, "不存在有效的图谱"}; else {0, "success"} and the values.
    void replyGetTheProcessedSpectrum(const QVector<double> &spectrum);
    // A bare head {404, "undefined command"} under id 0.
    void replyUndefinedCommand();

private:
    bool peerAccepted(const QHostAddress &peer) const;
    void refuse(QTcpSocket *socket, const char *why);
    // Forgets the client, empties the receive buffer, stops the heartbeat and reports the unconnected state once.
    void dropClient();
    void handleOutOfStep();
    // Hands the held client's last bytes on and drops it when its peer has hung up
    // (the disconnection may not have been processed yet).
    void settleHungUpClient();
    // Starts the frame bound (a frame is expected) or the idle bound (between frames).
    void armPeerDeadline(bool idle);
    // Moves queued replies into the client's write buffer while it holds less than a slice.
    void pumpOutgoing();
    // Drops the client when it holds more than heldReplyLimit; true when it did.
    bool dropWhenOverHeld();
    void clearOutgoing();
    // The socket becomes the client: connected, bounded, its early bytes read.
    void acceptClient(QTcpSocket *socket);

    int port;
    QPointer<QTcpServer> listener;
    QPointer<QTcpSocket> client;
    FrameCodec codec;
    // Replies not yet in the socket's write buffer, in order; the first has sent outgoingAt
    // bytes. A large reply enters the buffer a slice at a time as the socket drains, so the
    // buffer's memory is reused instead of a fresh copy of the whole reply.
    // Small replies share one entry up to a slice, so a burst of them costs its bytes and not
    // an allocation each.
    QList<QByteArray> outgoing;
    qint64 outgoingAt = 0;
    // The bytes of outgoing not yet written, and its largest single reply.
    qint64 outgoingBytes = 0;
    qint64 largestHeldReply = 0;
    QString peerAddressText;
    quint16 peerPortNumber = 0;
    QString listenErrorText;
    QList<QHostAddress> allowedPeers;
    std::atomic<bool> clientConnected{false};
    HeartBeatThread *heartBeat = nullptr;
    QTimer *peerDeadline = nullptr;
    // Since the held client's last bytes (or its connection).
    QElapsedTimer clientSilence;
    bool peerDeadlineIdle = false;
    int frameTimeoutMs = 0;
    int idleTimeoutMs = 0;
};
