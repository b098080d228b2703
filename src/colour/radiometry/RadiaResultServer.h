#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QTcpServer;
class QTcpSocket;

// What a client's request needs of the workbench: one acquisition started, and how long one
// takes. By default nothing is started and the span is 0 (a request lives the shortest time).
class RadiaRequestHost
{
public:
    virtual ~RadiaRequestHost() = default;
    // Starts one acquisition (the window's single acquisition); called after the request's slot
    // returned, so a refusal box does not run inside the socket's notification.
    virtual void requestAcquisition() {}
    // Integration time × hardware averaging of the device in ms: a pending request expires after
    // the longer of 60 s and three times this (through FixedWaits).
    virtual qint64 acquisitionSpanMs() const { return 0; }
};

// The radiometry result server: a program on this computer sends the 12 bytes "getRadiaData"
// (alone, in one piece, no terminator) and receives, for the first radiometric result after its
// request, "Peak Wavelength: %1; Luminous Flux: %2" (UTF-8, numbers with six significant digits,
// no terminator). The connection stays open for the next request. It listens on 127.0.0.1 only;
// one current client, a newer connection takes its place and the older one is no longer read.
// GUI thread only.
class RadiaResultServer : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 52365;
    // The shortest life of a request that no result answers, in ms (before FixedWaits scaling).
    static constexpr int minimumRequestLifeMs = 60000;

    explicit RadiaResultServer(QObject *parent = nullptr);
    ~RadiaResultServer() override;

    static QByteArray requestBytes();
    static QByteArray replyBytes(double peakWavelength, double luminousFlux);
    // What one read of the client's bytes means: true only for the whole request
    // alone; *logText, when given, gets the log's view of the bytes (at most 64 of them).
    static bool readRequest(const QByteArray &received, QString *logText = nullptr);
    // A port text: decimal digits only, 0 … 65535 (0: the system picks a free port).
    static bool parsePort(const QString &text, quint16 *port);
    // How long a request waits for its result: the longer of 60 s and three times the
    // acquisition span, through FixedWaits, at most INT_MAX ms.
    static int requestLifeMs(qint64 acquisitionSpanMs);

    // Starts listening on 127.0.0.1 at the port; false (and logged) when that fails.
    bool start(quint16 port);
    // Drops the current client, closes and deletes the server. A pending request stays.
    void stop();
    bool isListening() const;
    // The port listened on (0 while stopped).
    quint16 listeningPort() const;
    bool hasClient() const;
    bool hasPendingRequest() const { return pendingRequest; }

    // A radiometric result: answers the pending request when there is a connected client; with
    // none the request stays pending for the next client. Nothing pending: nothing sent.
    void sendRadiaResult(double peakWavelength, double luminousFlux);

    // Where a request goes (not owned; it outlives the server or is replaced first). nullptr
    // puts the defaults back.
    void setRequestHost(RadiaRequestHost *host);
    RadiaRequestHost *attachedRequestHost() const { return requestHost; }

    // What has happened on the line so far (for the log and the tests).
    qint64 bytesReceived = 0;      // from the current client
    int acceptedConnections = 0;
    int closedConnections = 0;

public Q_SLOTS:
    void onReadyRead();
    void onDisconnected();
    void onNewConnection();

private:
    void expirePendingRequest();
    void detachSockets();
    RadiaRequestHost &requests() const;

    RadiaRequestHost *requestHost = nullptr;
    QTcpServer *server = nullptr;
    QPointer<QTcpSocket> clientSocket;
    bool pendingRequest = false;
    QTimer expiryTimer;
};
