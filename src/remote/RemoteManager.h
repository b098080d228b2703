#pragma once

#include "remote/RemoteHosts.h"
#include "remote/RemoteProtocol.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <memory>

class TcpClient;
class TcpServer;

// What the window tests see of the link instead of a peer (RemoteManager::simulateConnectedPeer):
// the commands the client role would forward and the answers the server role would send.
class RemoteLinkProbe
{
public:
    virtual ~RemoteLinkProbe();
    virtual void runModeForwarded(int mode) { Q_UNUSED(mode); }
    virtual void collectForwarded() {}
    virtual void continueCollectForwarded() {}
    virtual void stopContinueCollectForwarded() {}
    virtual void backgroundForwarded(const QVector<double> &spectrum) { Q_UNUSED(spectrum); }
    virtual void darkSaveReplied(int code, const QString &text)
    {
        Q_UNUSED(code);
        Q_UNUSED(text);
    }
    virtual void lightSaveReplied(int code, const QString &text)
    {
        Q_UNUSED(code);
        Q_UNUSED(text);
    }
    virtual void spectrumForwarded(const QVector<double> &wavelengths, const QVector<double> &dark,
                                   const QVector<double> &spectrum)
    {
        Q_UNUSED(wavelengths);
        Q_UNUSED(dark);
        Q_UNUSED(spectrum);
    }
};

// The last value of each setting the client role sent to the controlled instance. Its start values
// stand for what an instance has before anyone set it (laser mode 2: automatic).
struct RemoteSentSettings
{
    quint64 integrationTimeUs = 0;
    int laserMode = 2;
    int laserPower = 0;
    int softwareAverage = 0;
    int hardwareAverage = 0;
    int boxcar = 0;
    RemotePrehandling prehandling;

    // The values the sources stand for now: texts read as decimal integers (0 when not one), the
    // laser mode from its buttons, the processing enables false while automatic processing is off.
    static RemoteSentSettings fromSources(const RemoteSettingSources &sources);
};

bool operator==(const RemotePrehandling &a, const RemotePrehandling &b);

// The owner of the remote-control link: the role of this workbench (none, server,
// client), the one TcpServer or TcpClient of that role, and what both roles share with the rest
// of the workbench. In the server role every request frame arrives at onNewClientCommand, which
// carries it out through the RemoteHosts (the operator's own entry points) and answers through the
// server's reply of the same id. In the client role it forwards the operator's acquisition,
// identification and scan commands, keeps the controlled instance's settings in step with this
// workbench's before each acquisition, and hands the answers on as if the local instrument had
// produced them.
//
// GUI thread only: the transports emit there, and the workbench calls in from there.
class RemoteManager : public QObject
{
    Q_OBJECT
public:
    // The window makes the one link of the workbench and hands it to the panels that reach it.
    RemoteManager();
    ~RemoteManager() override;

Q_SIGNALS:
    void remoteSingleCollectFinish(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum,
                                   int code);
    void continueCollectStoped();
    void hyperspectralCollectStoped();
    void connectServerFiald();
    void detectionSpecFinish(QList<QMap<QString, QVariant>> results);

public Q_SLOTS:
    // Client role: the replies of the controlled instance, each handled by its id alone.
    void onServerRsp(VELTRA_HEAD head, QByteArray payload);
    // Server role: one request of the controller.
    void onNewClientCommand(VELTRA_HEAD head, QByteArray payload);
    void onConnectStateChange(ERemoteType type, QAbstractSocket::SocketState state);

public:
    // A finished spectrum as the acquisition delivered it, for the served controller.
    Q_INVOKABLE void onSingleCollectFinish(QVector<double> x, QVector<double> dark, QVector<double> light);
    Q_INVOKABLE void hyperSpectrumCollectInterrupt();
    Q_INVOKABLE void hyperSpectrumCollectFinish();

    // The workbench the requests act on (none owned; a null neighbour: an absent one).
    void setHosts(const RemoteHosts &hosts);
    RemoteWindowHost &windowHost() const { return *neighbours.window; }

    bool isServer() const;
    bool isClient() const;
    bool isConnected() const;
    int role() const { return remoteRole; }

    // Listens for a controller on the port (0: one the system picks); the transport's result.
    // A listen that fails leaves no server and no role (its reason: lastListenError).
    bool startListen(int port);
    QString lastListenError() const { return listenError; }
    void connectToServer(const QString &ip, int port);
    // The operator ends the client's link: no role afterwards and no failure to report.
    void disconnectFromServer();
    void dropServer();
    void dropClient();
    TcpServer *tcpServer() const;
    TcpClient *tcpClient() const;

    // Server role: the identification results for the controller; false in every case.
    bool replyDetectionResult(const QList<QVariantMap> &results);
    // Server role: the answers to the reference saves (true when a controller was there to get them).
    bool replySaveDarkSpectrum(int code, const QString &text);
    bool replySaveLightSpectrum(int code, const QString &text);

    // Client role. Each answers false and sends nothing unless this is the client role with a
    // transport; otherwise the transport's answer.
    bool setRunMode(int mode);
    bool collectSpectrum();
    bool continueCollectSpectrum();
    bool stopContinueCollectSpectrum();
    // Algorithm 0 HQI, 1 reverse peak match, 2 mixture, 3 CNN; any other sends nothing.
    bool detectionSpectrum(uint algorithm, uint threshold, uint maxResults, uint tolerance, uint mixtureCount);
    bool hyperspectralCollect(float areaX, float areaY, uint pointsX, uint pointsY);
    // Sends each setting whose value differs from the one last sent, in the order the controlled
    // instance must apply them before an acquisition.
    void syncSettingsToServer();
    // The connection came up: the controlled instance's status, pixel count, running mode, axes
    // and stage status are asked for.
    void onClientConnected();
    // Keeps the spectrum the operator saved as background while connected as a client; it
    // stands in for a dark spectrum the controlled instance sends as absent.
    bool setBackgroundSpectrum(const QVector<double> &spectrum);
    const RemoteSentSettings &sentSettings() const { return sent; }
    int serverPixelCount() const { return int(peerPixelCount); }
    QVector<double> serverRamanShift() const { return ramanShift; }

    // ---- shared state --------------------------------------------------------------------------
    // Set by the stage panel once its stage is initialised; gates the stage requests.
    void setStageReady(bool ready) { stageReady = ready; }
    bool isStageReady() const { return stageReady; }
    bool isScanServing() const { return scanServing; }
    QVector<double> lastWavelengths() const { return wavelengths; }
    QVector<double> backgroundSpectrum() const { return background; }

    // Tests: stands for a connected peer of the role (RemoteRoleNone: back to the transports).
    // What would go to the peer goes to the probe (may be null) instead.
    void simulateConnectedPeer(ERemoteType role, RemoteLinkProbe *probe);

private:
    // The request handlers; each answers through the reply of the request's id.
    void handleDetectionSpectrum(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleGetHyperspectralImg(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleHeartBeat(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleHyperspectralCollect(const VELTRA_HEAD &head, const QByteArray &payload);
    // False when the axis is not one of the stage's.
    bool moveStageDistance(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleSetLampSwitch(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleSubsectionIntegral(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleStageAxis(const VELTRA_HEAD &head, const QByteArray &payload, bool home);
    void handleCollectStart(int commandId);
    void handleDatabaseAddLastCollectedSpectrum(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleDatabaseDeleteSpectrum(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleDatabaseModifySpectrumInfo(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleDatabaseSearchSpectrum(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleDatabaseAddCategory(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleDatabaseDeleteCategory(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleDatabaseModifyCategory(const VELTRA_HEAD &head, const QByteArray &payload);
    void handleDatabaseSearchCategory(const VELTRA_HEAD &head, const QByteArray &payload);
    // Request 31's axis: the current device's, the last spectrum's when the device gives none.
    QVector<double> currentWavelengths();
    // The server holds a connected controller.
    bool servingController() const;
    // Where the answers go while there is no server.
    TcpServer *unsentReplies();

    int remoteRole = RemoteRoleNone;
    QPointer<TcpServer> server;
    QPointer<TcpClient> client;
    RemoteHosts neighbours;
    bool stageReady = false;
    quint32 peerPixelCount = 0;
    bool scanServing = false;
    QVector<double> wavelengths;
    QVector<double> ramanShift;
    QVector<double> background;
    // The client role with a transport to send through.
    bool clientReady() const;
    // Replies 6 and 34: a spectrum, or the end of a refused acquisition.
    template <typename Reply>
    void handleSpectrumReply(const VELTRA_HEAD &head, const QByteArray &payload, int code);
    void handleHyperspectralReply(const VELTRA_HEAD &head, const QByteArray &payload);

    RemoteSentSettings sent;
    QString listenError;
    // simulateConnectedPeer
    ERemoteType simulatedRole = RemoteRoleNone;
    RemoteLinkProbe *probe = nullptr;
    std::unique_ptr<TcpServer> detached;
};
