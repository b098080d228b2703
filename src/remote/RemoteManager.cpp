/*
 * Runs remote control in both roles over one link object each. As a client it forwards settings
 * and starts to the peer, and turns the answers into signals or calls on the neighbours. As a
 * server it takes a controller's requests by command number, carries them out on the neighbours
 * and answers, at once or when the workbench reports the work done. Both roles share the role
 * itself, the stored axes, the background and the stage flag. A link is dropped by cutting its
 * signals before deleting it, and neighbours are replaced through setHosts, which keeps each
 * pointer usable.
 */
#include "remote/RemoteManager.h"

#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "remote/RemoteHosts.h"
#include "remote/RemoteLog.h"
#include "remote/RemoteRequestParsing.h"
#include "remote/TcpClient.h"
#include "remote/TcpServer.h"
#include "app/WorkbenchCodes.h"
#include "veltraRemote.pb.h"

#include <QBuffer>
#include <QImageWriter>
#include <QThread>

#include <cmath>
#include <cstdlib>

RemoteWindowHost::~RemoteWindowHost() = default;

// The absent host is built on the first call and lives until the program ends. Callers all share
// it and must not delete it. The none() of the other hosts works the same way.
RemoteWindowHost *RemoteWindowHost::none()
{
    static RemoteWindowHost absent;
    return &absent;
}

RemoteAcquisitionHost::~RemoteAcquisitionHost() = default;

RemoteAcquisitionHost *RemoteAcquisitionHost::none()
{
    static RemoteAcquisitionHost absent;
    return &absent;
}

RemoteDevicePanelHost::~RemoteDevicePanelHost() = default;

RemoteDevicePanelHost *RemoteDevicePanelHost::none()
{
    static RemoteDevicePanelHost absent;
    return &absent;
}

RemoteSettingsHost::~RemoteSettingsHost() = default;

RemoteSettingsHost *RemoteSettingsHost::none()
{
    static RemoteSettingsHost absent;
    return &absent;
}

RemoteRecordHost::~RemoteRecordHost() = default;

RemoteRecordHost *RemoteRecordHost::none()
{
    static RemoteRecordHost absent;
    return &absent;
}

// This is the class's one virtual function defined outside its header, which on many compilers
// makes this the place where its virtual table is emitted.
RemoteIdentificationHost::~RemoteIdentificationHost() = default;

// The absent page does not start an identification, so handleDetectionSpectrum answers with an
// empty result when this host is installed.
RemoteIdentificationHost *RemoteIdentificationHost::none()
{
    static RemoteIdentificationHost absent;
    return &absent;
}

RemoteStageHost::~RemoteStageHost() = default;

RemoteStageHost *RemoteStageHost::none()
{
    static RemoteStageHost absent;
    return &absent;
}

RemoteLinkProbe::~RemoteLinkProbe() = default;

namespace {

// Gives a refusal without a text the general failure text, so the controller never gets an empty
// reason.
QString orFailed(const QString &text)
{
    return text.isEmpty() ? RemoteAnswer::failed() : text;
}

} // namespace

RemoteManager::RemoteManager()
{
    // Done before either link exists: Qt can queue a signal between threads only when the types it
    // carries are registered, and both links send their own types through signals.
    registerRemoteMetaTypes();
}

RemoteManager::~RemoteManager()
{
    // Both links are cut off and deleted while the manager is still whole, so a state change
    // during closing cannot call into a half-destroyed object.
    dropClient();
    dropServer();
}

// Replaces all neighbours at once. A null entry becomes that neighbour's absent host, which is why
// the rest of the code uses the pointers without a check. The hosts stay the caller's and must
// outlive their use here.
void RemoteManager::setHosts(const RemoteHosts &hosts)
{
    // A default-constructed set holds the absent host in each place, ready to stand in.
    const RemoteHosts absent;
    neighbours.window = hosts.window ? hosts.window : absent.window;
    neighbours.acquisition = hosts.acquisition ? hosts.acquisition : absent.acquisition;
    neighbours.device = hosts.device ? hosts.device : absent.device;
    neighbours.settings = hosts.settings ? hosts.settings : absent.settings;
    neighbours.records = hosts.records ? hosts.records : absent.records;
    neighbours.identification = hosts.identification ? hosts.identification : absent.identification;
    neighbours.stage = hosts.stage ? hosts.stage : absent.stage;
}

// Null before a successful startListen and after dropServer.
TcpServer *RemoteManager::tcpServer() const
{
    return server.data();
}

TcpClient *RemoteManager::tcpClient() const
{
    return client.data();
}

// Tells the current role, not whether a server object exists: losing the controller sets the role
// to none while the object stays.
bool RemoteManager::isServer() const
{
    return remoteRole == RemoteRoleServer;
}

bool RemoteManager::isClient() const
{
    return remoteRole == RemoteRoleClient;
}

// A simulated peer counts as connected before any real link is looked at. Otherwise the link of
// the current role decides, so a leftover object of the other role is not asked.
bool RemoteManager::isConnected() const
{
    if (simulatedRole != RemoteRoleNone)
        return true;
    if (remoteRole == RemoteRoleServer)
        return server && server->isConnected();
    if (remoteRole == RemoteRoleClient)
        return client && client->isConnected();
    return false;
}

// Unlike isConnected this takes no account of a simulated peer: it needs a real server to send
// through. The methods that serve a simulation therefore ask the probe first.
bool RemoteManager::servingController() const
{
    return remoteRole == RemoteRoleServer && server && server->isConnected();
}

// Puts a role and an optional probe in place of a real link; the methods below report to the probe
// what they would have forwarded or answered. The probe is not owned. Passing the role "none" ends
// the simulation and lets go of the probe.
void RemoteManager::simulateConnectedPeer(ERemoteType role, RemoteLinkProbe *linkProbe)
{
    simulatedRole = role;
    probe = role == RemoteRoleNone ? nullptr : linkProbe;
    remoteRole = role;
}

// ---- starting and ending the link ---------------------------------------------------------

bool RemoteManager::startListen(int port)
{
    // Any earlier message about a link is cleared, as it would be about the link being replaced.
    neighbours.window->showRemoteStatus(QString());
    // The old server goes before the new one is made, since it could still hold the same port and
    // make the new attempt fail.
    dropServer();
    server = new TcpServer(port);
    // Connected before listening starts, so that the first controller's state change and request
    // are not missed.
    connect(server.data(), &TcpServer::newClientCommand, this, &RemoteManager::onNewClientCommand);
    connect(server.data(), &TcpServer::connectStateChange, this, &RemoteManager::onConnectStateChange);
    remoteRole = RemoteRoleServer;
    if (server->startListen()) {
        listenError.clear();
        return true;
    }
    // Nothing listens: the instance is not a server, and a later attempt may start one.
    listenError = server->listenError();
    // The error text had to be copied first, since it is asked from the object deleted here.
    dropServer();
    remoteRole = RemoteRoleNone;
    return false;
}

// Only starts the attempt. The outcome arrives in onConnectStateChange, which sets the client role
// when the link is up and clears it on failure.
void RemoteManager::connectToServer(const QString &ip, int port)
{
    neighbours.window->showRemoteStatus(QString());
    // A second attempt replaces the first; the dropped client can no longer report its own state.
    dropClient();
    client = new TcpClient(ip, ushort(port));
    connect(client.data(), &TcpClient::serverRsp, this, &RemoteManager::onServerRsp);
    connect(client.data(), &TcpClient::connectStateChange, this, &RemoteManager::onConnectStateChange);
    client->connectToServer();
}

void RemoteManager::dropServer()
{
    if (!server)
        return;
    TcpServer *gone = server;
    // The order matters. The signals are cut first and the member is cleared next, so that nothing
    // the server does while being deleted reaches this object or finds a dying server through it.
    disconnect(gone, nullptr, this, nullptr);
    server = nullptr;
    delete gone;
}

// Ends the client link at the operator's wish. It does nothing for a server, whose status message
// must stay.
void RemoteManager::disconnectFromServer()
{
    // A simulated client has the role but no client object; it passes this check, and its role is
    // cleared below.
    if (!client && remoteRole != RemoteRoleClient)
        return;
    // The transport goes without its state signal, which would tell a failed connection.
    dropClient();
    remoteRole = RemoteRoleNone;
    // The operator ended the connection: nothing was lost, the connection's message goes.
    neighbours.window->showRemoteStatus(QString());
}

void RemoteManager::dropClient()
{
    if (!client)
        return;
    // Same order as in dropServer: cut the signals, clear the member, then delete.
    TcpClient *gone = client;
    disconnect(gone, nullptr, this, nullptr);
    client = nullptr;
    delete gone;
}

// Both links report here, and the type tells which one. The role follows the link: set when it
// comes up, none when it goes down.
void RemoteManager::onConnectStateChange(ERemoteType type, QAbstractSocket::SocketState state)
{
    // Only UnconnectedState counts as down; any other state takes the connected path.
    const bool unconnected = state == QAbstractSocket::UnconnectedState;
    if (type == RemoteRoleClient) {
        remoteRole = RemoteRoleClient;
        if (!unconnected) {
            // The client is tested because a report queued earlier could be handled after the
            // client was dropped.
            const QString address = client ? client->serverAddress() : QString();
            const int port = client ? client->serverPort() : 0;
            neighbours.window->showRemoteStatus(tr("连接成功:") + address + ":" + QString::number(port));
            // The opening requests go out before the stage starts its own set-up, so the question
            // about the motors is already on its way by then.
            onClientConnected();
            neighbours.stage->startStageInit();
        } else {
            // The role is cleared before the signal and the message box, so a slot that asks
            // isClient already gets false.
            remoteRole = RemoteRoleNone;
            neighbours.window->showRemoteStatus(tr("连接失败"));
            Q_EMIT connectServerFiald();
            neighbours.window->showCritical(tr("错误"), tr("连接失败"));
        }
        qCDebug(remoteLog).noquote() << QString("客户端连接状态:%1").arg(int(state));
    } else if (type == RemoteRoleServer) {
        remoteRole = RemoteRoleServer;
        if (!unconnected) {
            const QString address = server ? server->peerAddress() : QString();
            const int port = server ? server->peerPort() : 0;
            neighbours.window->showRemoteStatus(tr("连接成功:") + address + ":" + QString::number(port));
        } else {
            // Only the role goes. The server object stays, and the next controller's connection
            // sets the role again above.
            remoteRole = RemoteRoleNone;
            neighbours.window->showRemoteStatus(tr("连接中断"));
        }
        qCDebug(remoteLog).noquote() << QString("服务器连接状态:%1").arg(int(state));
    } else {
        qCDebug(remoteLog).noquote() << "未知的类型";
    }
}

// ---- the client role --------------------------------------------------------------------------

namespace {

// Reads a whole number in base 10 from a panel field. Blanks around it are allowed; anything else,
// such as an empty text, "12.5" or a number too large for an int, gives 0.
int integerText(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QVector<double> toVector(const google::protobuf::RepeatedField<double> &values)
{
    return QVector<double>(values.begin(), values.end());
}

} // namespace

// syncSettingsToServer relies on this to decide whether preprocessing is sent. A field added to
// the struct must be compared here too, or a change to it alone would never reach the peer.
bool operator==(const RemotePrehandling &a, const RemotePrehandling &b)
{
    // The doubles are compared exactly: any change the operator made is sent.
    return a.interpEnable == b.interpEnable && a.interpBegin == b.interpBegin && a.interpEnd == b.interpEnd
        && a.baselineEnable == b.baselineEnable && a.baselineLamda == b.baselineLamda
        && a.baselineOrder == b.baselineOrder && a.smoothEnable == b.smoothEnable
        && a.smoothLamda == b.smoothLamda && a.smoothOrder == b.smoothOrder;
}

// Turns the state of the panels, partly still text, into plain numbers that can be compared with
// those sent last. It changes nothing itself.
RemoteSentSettings RemoteSentSettings::fromSources(const RemoteSettingSources &sources)
{
    RemoteSentSettings now;
    now.integrationTimeUs = sources.integrationTimeUs;
    // Automatic wins over open: with both on the result is 2, with only open on 1, otherwise 0.
    // The server's SetLaserMode case reads the same numbers.
    now.laserMode = sources.laserAutoOn ? 2 : sources.laserOpenOn ? 1 : 0;
    now.laserPower = sources.laserPower;
    now.softwareAverage = integerText(sources.softwareAverageText);
    now.hardwareAverage = integerText(sources.hardwareAverageText);
    now.boxcar = integerText(sources.boxcarText);
    RemotePrehandling &p = now.prehandling;
    // Automatic processing is the master switch: when it is off, all three steps go out as
    // disabled whatever their groups say. Their numbers are still filled in, so changing one still
    // counts as a change.
    p.interpEnable = sources.autoProcessing && sources.interpGroupOn;
    p.interpBegin = integerText(sources.interpBeginText);
    p.interpEnd = integerText(sources.interpEndText);
    p.baselineEnable = sources.autoProcessing && sources.baselineGroupOn;
    p.baselineLamda = integerText(sources.baselineLambdaText);
    p.baselineOrder = sources.baselineOrder;
    p.smoothEnable = sources.autoProcessing && sources.smoothGroupOn;
    p.smoothLamda = integerText(sources.smoothLambdaText);
    p.smoothOrder = sources.smoothOrder;
    return now;
}

// The role alone is not enough: a simulated client has the role but no client object, and nothing
// may be sent then.
bool RemoteManager::clientReady() const
{
    return remoteRole == RemoteRoleClient && client;
}

// Asks the peer for what this side needs to show and process spectra. Nothing is waited for; each
// answer arrives separately in onServerRsp.
void RemoteManager::onClientConnected()
{
    if (!client)
        return;
    client->sendGetSpectrumStatus();
    neighbours.window->enablePeriodicCollectStart();
    client->sendGetSpectrumPixel();
    // Sent ahead of the two axis requests, so the peer switches its mode before it answers with
    // its axes.
    client->sendSetRunMode(Veltra::ERunningMode(neighbours.acquisition->runningMode()));
    client->sendCollectWavelengths();
    client->sendCollectRamanShift();
    client->sendGetMotorStatus(Veltra::e_microscopeScan);
}

// Sends only what differs from the values sent last, which are kept in "sent". If only the boxcar
// went from 3 to 5, one message goes out. The acquisition and scan starts call this first, so the
// peer measures with the settings shown here.
void RemoteManager::syncSettingsToServer()
{
    if (!clientReady())
        return;
    // Read once, so that all comparisons below work on the same state of the panels.
    const RemoteSentSettings now = RemoteSentSettings::fromSources(neighbours.settings->settingSources());
    if (now.integrationTimeUs != sent.integrationTimeUs) {
        sent.integrationTimeUs = now.integrationTimeUs;
        client->sendSetIntegralTime(now.integrationTimeUs);
    }
    if (now.laserMode != sent.laserMode) {
        sent.laserMode = now.laserMode;
        client->sendSetLaserMode(Veltra::ELaserMode(now.laserMode));
    }
    if (now.laserPower != sent.laserPower) {
        sent.laserPower = now.laserPower;
        client->sendSetLaserPower(now.laserPower);
    }
    if (now.softwareAverage != sent.softwareAverage) {
        sent.softwareAverage = now.softwareAverage;
        client->sendSetSoftAverageCount(now.softwareAverage);
    }
    if (now.hardwareAverage != sent.hardwareAverage) {
        sent.hardwareAverage = now.hardwareAverage;
        client->sendSetHardAverageCount(now.hardwareAverage);
    }
    if (now.boxcar != sent.boxcar) {
        sent.boxcar = now.boxcar;
        client->sendSetBoxcar(now.boxcar);
    }
    // The preprocessing values travel in one message, so a change to any of them sends them all.
    if (!(now.prehandling == sent.prehandling)) {
        sent.prehandling = now.prehandling;
        const RemotePrehandling &p = now.prehandling;
        client->sendSetPrehandling(p.interpEnable, p.interpBegin, p.interpEnd, p.baselineEnable, p.baselineLamda,
                                   p.baselineOrder, p.smoothEnable, p.smoothLamda, p.smoothOrder);
    }
}

// Serves both kinds of acquisition, as their replies have the same fields. The code tells them
// apart, 1 for a single and 2 for a continuous acquisition, and goes on to the receiver of the
// signal.
template <typename Reply>
void RemoteManager::handleSpectrumReply(const VELTRA_HEAD &head, const QByteArray &payload, int code)
{
    const auto rsp = parseRequest<Reply>(head, payload);
    const QVector<double> x = toVector(rsp.wavelength());
    QVector<double> dark = toVector(rsp.darkspectrum());
    const QVector<double> light = toVector(rsp.lightspectrum());
    // Both conditions are needed: an answer with a failure code that still brings light values
    // goes on as a spectrum.
    if (rsp.head().code() != 0 && light.isEmpty()) {
        // A refused acquisition brings no spectrum: the local acquisition it started ends here
        // rather than waiting for one, or taking an empty one as measured.
        const QString text = QString::fromUtf8(rsp.head().msg().data(), int(rsp.head().msg().size()));
        // A single acquisition is ended through its host, a continuous one through the signal that
        // its normal stop also sends.
        if (code == 1)
            neighbours.acquisition->collectFinished();
        else
            Q_EMIT continueCollectStoped();
        if (!text.isEmpty())
            neighbours.window->showToast(text);
        return;
    }
    // A dark spectrum starting with 0.0 counts as absent, as does an empty one: the background
    // saved here stands in. With none saved the hub takes an empty dark spectrum as zeros.
    if (!background.isEmpty() && (dark.isEmpty() || dark.first() == 0.0))
        dark = background;
    Q_EMIT remoteSingleCollectFinish(x, dark, light, code);
}

// Takes one message of a scan: either the closing mark, which carries no spectrum to handle, or
// one measured point.
void RemoteManager::handleHyperspectralReply(const VELTRA_HEAD &head, const QByteArray &payload)
{
    const auto rsp = parseRequest<Veltra::HyperspectralCollectRsp>(head, payload);
    if (rsp.isfinished()) {
        neighbours.stage->finishHyperCollect();
        return;
    }
    const QVector<double> dark = toVector(rsp.darkspectrum());
    const QVector<double> light = toVector(rsp.lightspectrum());
    // The position and the collect state are set before the signal goes out, so whoever receives
    // the spectrum can already tell that it is a scan point, and which one.
    neighbours.stage->scanPointCollected(rsp.indexx(), rsp.indexy());
    neighbours.acquisition->setCollectState(COLLECT_SCAN_POINT);
    // A scan point comes without its own axis, so the one stored last is used. The code is that of
    // a single acquisition.
    Q_EMIT remoteSingleCollectFinish(wavelengths, dark, light, 1);
}

// Takes each answer of the peer by its command number. Values asked for on connecting are stored,
// and acquisition results and stops go on as signals or calls on the neighbours.
void RemoteManager::onServerRsp(VELTRA_HEAD head, QByteArray payload)
{
    const int id = head.commandId;
    qCDebug(remoteLog).noquote() << QString::asprintf("onServerRsp enter 0x%x", id);
    switch (id) {
    case int(RemoteCommandId::CollectSpectrum):
        handleSpectrumReply<Veltra::CollectSpectrumRsp>(head, payload, 1);
        break;
    case int(RemoteCommandId::ContinueCollectSpectrum):
        handleSpectrumReply<Veltra::ContinueCollectSpectrumRsp>(head, payload, 2);
        break;
    case int(RemoteCommandId::GetSpectrumPixel):
        // Kept as the peer's own count; nothing else is changed by this answer.
        peerPixelCount = parseRequest<Veltra::GetSpectrumPixelRsp>(head, payload).pixel();
        break;
    case int(RemoteCommandId::GetSpectrumStatus):
        if (parseRequest<Veltra::GetSpectrumStatusRsp>(head, payload).ready())
            neighbours.window->enableRemoteAcquisition();
        else
            neighbours.window->showInformation(tr("问题"), tr("光谱仪未连接"));
        break;
    case int(RemoteCommandId::GetMotorStatus):
        // In the client role the flag stands for the peer's stage. The server's motor requests
        // test the same flag.
        stageReady = parseRequest<Veltra::GetMotorStatusRsp>(head, payload).ready();
        break;
    case int(RemoteCommandId::CollectWavelengths):
        wavelengths = toVector(parseRequest<Veltra::CollectWavelengthsRsp>(head, payload).wavelengths());
        break;
    case int(RemoteCommandId::CollectRamanShift):
        ramanShift = toVector(parseRequest<Veltra::CollectRamanShiftRsp>(head, payload).ramanshift());
        break;
    case int(RemoteCommandId::DetectionSpectrum): {
        const auto rsp = parseRequest<Veltra::DetectionSpectrumRsp>(head, payload);
        // Each result becomes a map with the keys "name", "purity" and "fcorr", in the order the
        // peer sent them.
        QList<QMap<QString, QVariant>> results;
        for (const Veltra::DetectionResult &r : rsp.results()) {
            QMap<QString, QVariant> item;
            item.insert("name", QString::fromUtf8(r.name().data(), int(r.name().size())));
            item.insert("purity", r.purity());
            item.insert("fcorr", r.fcorr());
            results.append(item);
        }
        Q_EMIT detectionSpecFinish(results);
        break;
    }
    case int(RemoteCommandId::StopContinueCollectSpectrum):
        // The same signal as for a refused continuous start, so a receiver handles both endings
        // alike.
        Q_EMIT continueCollectStoped();
        break;
    case int(RemoteCommandId::HyperspectralCollect):
        handleHyperspectralReply(head, payload);
        break;
    case int(RemoteCommandId::StopHyperspectralCollect):
        Q_EMIT hyperspectralCollectStoped();
        break;
    // Answers under these numbers need no action. They are listed so that the message below
    // appears only for numbers not known here.
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
    case 15: case 16: case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28:
    case 30: case 39: case 40: case 41: case 42:
        break;
    default:
        qCDebug(remoteLog).noquote() << "Undefined command";
        break;
    }
    qCDebug(remoteLog).noquote() << "onServerRsp leave";
}

// Forwards the mode to the peer. True needs a ready client whose send succeeded.
bool RemoteManager::setRunMode(int mode)
{
    // The probe is told before the client is checked, so a simulation sees the call although it
    // ends with false for want of a real client. The acquisition calls below do the same.
    if (probe)
        probe->runModeForwarded(mode);
    if (!clientReady())
        return false;
    return client->sendSetRunMode(Veltra::ERunningMode(mode));
}

// Asks the peer for one spectrum. True means only that the request was handed to the client; the
// spectrum or the refusal arrives later in handleSpectrumReply.
bool RemoteManager::collectSpectrum()
{
    if (probe)
        probe->collectForwarded();
    if (!clientReady())
        return false;
    // The settings go first on the same connection, so the peer has them before it starts
    // measuring.
    syncSettingsToServer();
    client->sendCollectSpectrum();
    return true;
}

// Asks for a running series; each spectrum of it arrives as its own answer in handleSpectrumReply.
bool RemoteManager::continueCollectSpectrum()
{
    if (probe)
        probe->continueCollectForwarded();
    if (!clientReady())
        return false;
    syncSettingsToServer();
    return client->sendContinueCollectSpectrum();
}

// A stop needs no settings, so nothing is synchronised first. The peer's answer becomes
// continueCollectStoped.
bool RemoteManager::stopContinueCollectSpectrum()
{
    if (probe)
        probe->stopContinueCollectForwarded();
    if (!clientReady())
        return false;
    return client->sendStopContinueCollectSpectrum();
}

// Sends the request that fits the algorithm, with just the arguments it uses; the rest are
// ignored. Algorithm 2, for example, sends mixtureCount and leaves out the threshold. A number
// above 3 sends nothing and gives false.
bool RemoteManager::detectionSpectrum(uint algorithm, uint threshold, uint maxResults, uint tolerance,
                                      uint mixtureCount)
{
    if (!clientReady())
        return false;
    switch (algorithm) {
    case 0:
        return client->sendDetectionSpectrumHQI(threshold, maxResults);
    case 1:
        return client->sendDetectionSpectrumReverse(tolerance, maxResults);
    case 2:
        return client->sendDetectionSpectrumMixture(mixtureCount);
    case 3:
        return client->sendDetectionSpectrumCNN(threshold);
    default:
        return false;
    }
}

// Starts a scan on the peer over the given area and number of points. The points and the closing
// mark come back through handleHyperspectralReply.
bool RemoteManager::hyperspectralCollect(float areaX, float areaY, uint pointsX, uint pointsY)
{
    if (!clientReady())
        return false;
    syncSettingsToServer();
    return client->sendHyperspectralCollect(areaX, areaY, pointsX, pointsY);
}

// Keeps the background on this side; it is not sent to the peer. handleSpectrumReply uses it for
// an answer that brings no dark spectrum. Without a probe or a ready client nothing is stored and
// the result is false.
bool RemoteManager::setBackgroundSpectrum(const QVector<double> &spectrum)
{
    if (probe) {
        background = spectrum;
        probe->backgroundForwarded(spectrum);
        return true;
    }
    if (!clientReady())
        return false;
    background = spectrum;
    return true;
}

// ---- answers the workbench gives when its work is done ---------------------------------------

bool RemoteManager::replySaveDarkSpectrum(int code, const QString &text)
{
    // A probe takes the answer in place of the server, so a simulation needs no controller.
    if (probe) {
        probe->darkSaveReplied(code, text);
        return true;
    }
    // False tells the caller that there was no controller to hear the outcome.
    if (!servingController())
        return false;
    server->replySaveDarkSpectrum(code, text);
    return true;
}

bool RemoteManager::replySaveLightSpectrum(int code, const QString &text)
{
    // Same path as for the dark spectrum: the probe first, then a connected controller, otherwise
    // false.
    if (probe) {
        probe->lightSaveReplied(code, text);
        return true;
    }
    if (!servingController())
        return false;
    server->replySaveLightSpectrum(code, text);
    return true;
}

bool RemoteManager::replyDetectionResult(const QList<QVariantMap> &results)
{
    if (server)
        server->replyDetectionSpectrum(results);
    return false;
}

// Takes each spectrum the workbench finishes and, while a controller is connected, sends it as the
// answer to the request that started it.
void RemoteManager::onSingleCollectFinish(QVector<double> x, QVector<double> dark, QVector<double> light)
{
    // Stored before any check, so the axis and the background stay current even with no
    // controller. currentWavelengths falls back on this axis when the device gives none.
    wavelengths = x;
    background = dark;
    if (probe) {
        probe->spectrumForwarded(x, dark, light);
        return;
    }
    if (!servingController())
        return;
    // The collect state is the link between spectrum and request: it decides which of three
    // answers the spectrum goes into. In any other state nothing is sent.
    switch (neighbours.acquisition->collectState()) {
    case COLLECT_SINGLE:
        server->replyCollectSpectrum(0, RemoteAnswer::success(), x, dark, light);
        break;
    case COLLECT_CONTINUOUS:
        server->replyContinueCollectSpectrum(0, RemoteAnswer::success(), x, dark, light);
        break;
    case COLLECT_SCAN_POINT: {
        int indexX = 0;
        int indexY = 0;
        neighbours.stage->scanPointIndices(&indexX, &indexY);
        // A point goes out without the axis, and with light before dark, the reverse of the two
        // answers above.
        server->replyHyperspectralCollectPoint(indexX, indexY, light, dark);
        break;
    }
    default:
        break;
    }
}

void RemoteManager::hyperSpectrumCollectFinish()
{
    // Cleared whether or not a controller is still there. Were it kept after a lost connection,
    // handleHyperspectralCollect would ignore every later scan request.
    scanServing = false;
    if (servingController())
        server->replyHyperspectralCollectFinished(true);
}

void RemoteManager::hyperSpectrumCollectInterrupt()
{
    // Cleared first for the same reason as after a completed scan.
    scanServing = false;
    if (servingController())
        server->replyStopHyperspectralCollect();
}

// ---- the server dispatch --------------------------------------------------------------------

void RemoteManager::onNewClientCommand(VELTRA_HEAD head, QByteArray payload)
{
    // Each case reads its request, acts on a neighbour and answers. Acquisitions, reference saves,
    // identifications and scans are answered later, when their outcome is known, unless they are
    // refused at once.
    const int id = head.commandId;
    qCDebug(remoteLog).noquote() << QString::asprintf("onNewClientCommand enter 0x%x", id);
    // Replies go through the server; a request from elsewhere (none here) is still acted on.
    TcpServer *reply = server ? server.data() : unsentReplies();
    RemoteAcquisitionHost &acquisition = *neighbours.acquisition;
    RemoteDevicePanelHost &device = *neighbours.device;
    RemoteSettingsHost &panels = *neighbours.settings;
    RemoteRecordHost &records = *neighbours.records;
    RemoteStageHost &stage = *neighbours.stage;

    switch (id) {
    case int(RemoteCommandId::SetIntegralTime): {
        const auto req = parseRequest<Veltra::SetIntegralTimeReq>(head, payload);
        // As in the other setting cases, code 0 says that the value was handed to the device
        // panel; no result from the instrument is waited for.
        device.setIntegrationTimeUs(req.time());
        qCDebug(remoteLog).noquote() << "设置积分时间 " << req.time();
        reply->replySetIntegralTime(0, RemoteAnswer::settingsApplied());
        break;
    }
    case int(RemoteCommandId::SetLaserPower): {
        const auto req = parseRequest<Veltra::SetLaserPowerReq>(head, payload);
        device.setLaserPower(req.power());
        qCDebug(remoteLog).noquote() << "设置激光功率 " << req.power();
        reply->replySetLaserPower(0, RemoteAnswer::settingsApplied());
        break;
    }
    case int(RemoteCommandId::SetLaserMode): {
        const auto req = parseRequest<Veltra::SetLaserModeReq>(head, payload);
        const int mode = int(req.mode());
        qCDebug(remoteLog).noquote() << (mode == 1 ? "激光开启" : mode == 2 ? "激光自动" : "激光关闭");
        // Any mode other than 1 or 2 presses "off": a mode of 7, for example, becomes 0.
        device.pressLaserButton(mode == 1 || mode == 2 ? mode : 0);
        reply->replySetLaserMode(0, RemoteAnswer::settingsApplied());
        break;
    }
    case int(RemoteCommandId::SetHardAverageCount): {
        const auto req = parseRequest<Veltra::SetHardAverageCountReq>(head, payload);
        device.setHardwareAverage(req.avg());
        qCDebug(remoteLog).noquote() << "硬件平均次数" << req.avg();
        reply->replySetHardAverageCount(0, RemoteAnswer::settingsApplied());
        break;
    }
    case int(RemoteCommandId::SetSoftAverageCount): {
        const auto req = parseRequest<Veltra::SetSoftAverageCountReq>(head, payload);
        device.setSoftwareAverage(req.avg());
        qCDebug(remoteLog).noquote() << "软件件平均次数" << req.avg();
        reply->replySetSoftAverageCount(0, RemoteAnswer::settingsApplied());
        break;
    }
    case int(RemoteCommandId::CollectSpectrum):
    case int(RemoteCommandId::ContinueCollectSpectrum):
        // No answer here: the handler refuses at once, or the finished spectrum answers through
        // onSingleCollectFinish.
        handleCollectStart(id);
        break;
    case int(RemoteCommandId::SetBoxcar): {
        const auto req = parseRequest<Veltra::SetBoxcarReq>(head, payload);
        device.setBoxcar(req.boxcar());
        qCDebug(remoteLog).noquote() << "平滑次数" << req.boxcar();
        reply->replySetBoxcar(0, RemoteAnswer::settingsApplied());
        break;
    }
    case int(RemoteCommandId::SetRunMode): {
        const auto req = parseRequest<Veltra::SetRunModeReq>(head, payload);
        acquisition.changeRunningMode(int(req.mode()));
        qCDebug(remoteLog).noquote() << "运行模式 " << int(req.mode());
        reply->replySetRunMode(0, RemoteAnswer::success());
        break;
    }
    case int(RemoteCommandId::SaveDarkSpectrum):
        // Shown, the window's save answers when it knows the outcome.
        if (acquisition.lightSaveShown())
            acquisition.saveDarkReference();
        else
            reply->replySaveDarkSpectrum(1, tr("当前模式不支持该操作。"));
        break;
    case int(RemoteCommandId::SaveLightSpectrum):
        if (acquisition.lightSaveShown())
            acquisition.saveLightReference();
        else
            reply->replySaveLightSpectrum(1, tr("当前模式不支持该操作。"));
        break;
    case int(RemoteCommandId::DatabaseAddLastCollectedSpectrum):
        handleDatabaseAddLastCollectedSpectrum(head, payload);
        break;
    case int(RemoteCommandId::DatabaseDeleteSpectrum):
        handleDatabaseDeleteSpectrum(head, payload);
        break;
    case int(RemoteCommandId::DatabaseModifySpectrumInfo):
        handleDatabaseModifySpectrumInfo(head, payload);
        break;
    case int(RemoteCommandId::DatabaseSearchSpectrum):
        handleDatabaseSearchSpectrum(head, payload);
        break;
    case int(RemoteCommandId::GetSpectrumPixel):
        // A negative count is raised to 0 before the cast, which would turn it into a huge number.
        reply->replyGetSpectrumPixel(uint(qMax(0, device.pixelCount())));
        break;
    case int(RemoteCommandId::GetSpectrumStatus):
        reply->replyGetSpectrumStatus(device.spectrometerReady());
        break;
    case int(RemoteCommandId::MotorResetToZero):
        handleStageAxis(head, payload, true);
        break;
    case int(RemoteCommandId::MotorStop):
        handleStageAxis(head, payload, false);
        break;
    case int(RemoteCommandId::MotorMoveDistance):
        // The flag is tested first, so a stage that is not ready gets neither a new distance nor a
        // button press.
        if (stageReady && moveStageDistance(head, payload))
            reply->replyMotorMoveDistance(0, RemoteAnswer::success());
        else
            reply->replyMotorMoveDistance(1, RemoteAnswer::failed());
        break;
    case int(RemoteCommandId::GetMotorStatus):
        reply->replyGetMotorStatus(stageReady);
        break;
    case int(RemoteCommandId::SetPrehandling): {
        const auto req = parseRequest<Veltra::SetPrehandlingReq>(head, payload);
        RemotePrehandling settings;
        settings.interpEnable = req.interpenable();
        settings.interpBegin = req.interpbegin();
        settings.interpEnd = req.interpend();
        settings.baselineEnable = req.baselineenable();
        settings.baselineLamda = req.baselinelamda();
        settings.baselineOrder = req.baselineorder();
        settings.smoothEnable = req.smoothenable();
        settings.smoothLamda = req.smoothlamda();
        settings.smoothOrder = req.smoothorder();
        panels.applyPrehandling(settings);
        reply->replySetPrehandling(0, RemoteAnswer::success());
        break;
    }
    case int(RemoteCommandId::CollectWavelengths):
        reply->replyCollectWavelengths(currentWavelengths());
        break;
    case int(RemoteCommandId::CollectRamanShift): {
        // Computed from the axis and the excitation in force at this request: a device or laser
        // change since the last one gives the new shift.
        bool ok = false;
        // The wavelength is read from the panel's text; an empty or unreadable one becomes 0 and
        // leads to an empty answer.
        double excitation = device.laserWavelengthText().trimmed().toDouble(&ok);
        if (!ok)
            excitation = 0.0;
        // Emptied before the check, so a missing excitation gives no axis rather than the one from
        // an earlier request.
        ramanShift.clear();
        if (excitation > 0.0) {
            const QVector<double> axis = currentWavelengths();
            ramanShift.reserve(axis.size());
            // The factor 1e7 turns nanometres into wavenumbers per centimetre. With an excitation
            // of 785 and a wavelength of 850 this gives about 12738.9 - 11764.7 = 974.1; at the
            // excitation itself it gives 0.
            for (double lambda : axis)
                ramanShift.append(1e7 / excitation - 1e7 / lambda);
        }
        reply->replyCollectRamanShift(ramanShift);
        break;
    }
    case int(RemoteCommandId::DetectionSpectrum):
        handleDetectionSpectrum(head, payload);
        break;
    case int(RemoteCommandId::StopContinueCollectSpectrum):
        // Only a running series is stopped and waited for; in any other state the answer goes out
        // at once. The wait holds up this thread, so the answer leaves after it and events of this
        // thread are handled later.
        if (acquisition.collectState() == COLLECT_CONTINUOUS) {
            acquisition.stopContinueCollect();
            QThread::msleep(ulong(FixedWaits::ms(500)));
        }
        reply->replyStopContinueCollectSpectrum(0, QString());
        break;
    case int(RemoteCommandId::HyperspectralCollect):
        handleHyperspectralCollect(head, payload);
        break;
    case int(RemoteCommandId::StopHyperspectralCollect):
        // The answer comes with hyperSpectrumCollectInterrupt once the scan has stopped.
        if (scanServing)
            stage.stopHyperScan();
        break;
    case int(RemoteCommandId::GetHyperspectralImg):
        handleGetHyperspectralImg(head, payload);
        break;
    case int(RemoteCommandId::DatabaseAddCategory):
        handleDatabaseAddCategory(head, payload);
        break;
    case int(RemoteCommandId::DatabaseDeleteCategory):
        handleDatabaseDeleteCategory(head, payload);
        break;
    case int(RemoteCommandId::DatabaseModifyCategory):
        handleDatabaseModifyCategory(head, payload);
        break;
    case int(RemoteCommandId::DatabaseSearchCategory):
        handleDatabaseSearchCategory(head, payload);
        break;
    case int(RemoteCommandId::SetLampSwitch):
        handleSetLampSwitch(head, payload);
        break;
    case int(RemoteCommandId::HeartBeat):
        handleHeartBeat(head, payload);
        break;
    case int(RemoteCommandId::SubsectionIntegral):
        handleSubsectionIntegral(head, payload);
        break;
    case int(RemoteCommandId::GetTheProcessedSpectrum):
        reply->replyGetTheProcessedSpectrum(records.lastProcessedSpectrum());
        break;
    // Known numbers that are accepted without an action or an answer, unlike the unknown ones
    // below, which are told so.
    case int(RemoteCommandId::GetLaserChannel):
    case int(RemoteCommandId::SwitchedLaserChannel):
    case int(RemoteCommandId::GetLaserStatus):
    case int(RemoteCommandId::GetMotorPosition):
    case int(RemoteCommandId::MotorMoveToPosition):
    case int(RemoteCommandId::Reserved25):
    case int(RemoteCommandId::Reserved26):
    case int(RemoteCommandId::Reserved27):
    case int(RemoteCommandId::GetPhotoSwitchStatus):
        break;
    default:
        reply->replyUndefinedCommand();
        break;
    }
    qCDebug(remoteLog).noquote() << "onNewClientCommand leave";
}

// Starts a single or a continuous acquisition, chosen by the command number, and answers only if
// it does not start.
void RemoteManager::handleCollectStart(int commandId)
{
    RemoteAcquisitionHost &acquisition = *neighbours.acquisition;
    const bool single = commandId == int(RemoteCommandId::CollectSpectrum);
    RemoteStart start;
    // A series may begin only from idle; otherwise nothing is called and the start counts as
    // refused. A single request is passed on in any state, and the host decides.
    if (single || acquisition.collectState() == COLLECT_IDLE)
        start = single ? acquisition.singleCollect() : acquisition.continueCollect();
    if (start.started || !server)
        return;
    // A refused start is answered now: no spectrum will come to answer it later.
    if (single)
        server->replyCollectSpectrum(1, orFailed(start.refusal), {}, {}, {});
    else
        server->replyContinueCollectSpectrum(1, orFailed(start.refusal), {}, {}, {});
}

// Gives the handlers something to answer through when there is no server. It is made on first use
// and then kept by the manager; listening is not started on it here.
TcpServer *RemoteManager::unsentReplies()
{
    // Holds no client, so what is sent through it goes nowhere.
    if (!detached)
        detached = std::make_unique<TcpServer>(0);
    return detached.get();
}

// Reads the axis from the device and stores it. If the device gives none, the last one known is
// returned, which may still be empty. Both axis requests use this, so they agree with each other.
QVector<double> RemoteManager::currentWavelengths()
{
    const QVector<double> axis = neighbours.device->readWavelengths();
    if (!axis.isEmpty())
        wavelengths = axis;
    return wavelengths;
}

void RemoteManager::handleStageAxis(const VELTRA_HEAD &head, const QByteArray &payload, bool home)
{
    // Both requests carry the platform and the axis in the same fields.
    const auto req = parseRequest<Veltra::MotorStopReq>(head, payload);
    // A stage that is not ready fails at once, and no axis is touched.
    bool ok = stageReady;
    if (ok && req.platform() == Veltra::e_microscopeScan) {
        // Requests count the axes from 1, the stage host from 0: axis 3 of a request is axis 2
        // there. A number outside 1 to 3 fails.
        const int axis = int(req.operatingaxis());
        if (axis >= 1 && axis <= 3)
            ok = home ? neighbours.stage->homeStageAxis(axis - 1) : neighbours.stage->stopStageAxis(axis - 1);
        else
            ok = false;
    }
    // Checked only after the action, so the stage homes or stops even when no server is there to
    // answer.
    if (!server)
        return;
    if (home)
        server->replyMotorResetToZero(ok ? 0 : 1, ok ? RemoteAnswer::success() : RemoteAnswer::failed());
    else
        server->replyMotorStop(ok ? 0 : 1, ok ? RemoteAnswer::success() : RemoteAnswer::failed());
}

// Carries out a signed move through the stage panel: the sign chooses the jog button, the amount
// goes into the fixed distance. Axis 1 with -250 sets 250 and presses "X右". The caller has already
// checked that the stage is ready.
bool RemoteManager::moveStageDistance(const VELTRA_HEAD &head, const QByteArray &payload)
{
    const auto req = parseRequest<Veltra::MotorMoveDistanceReq>(head, payload);
    // A request for another platform moves nothing and counts as done.
    if (req.platform() != Veltra::e_microscopeScan)
        return true;
    // Widened to 64 bits so that the amount of the smallest 32-bit number, 2147483648, still fits.
    const qint64 distance = req.distance();
    const QString button = [&]() -> QString {
        switch (int(req.operatingaxis())) {
        case 1:
            return distance > 0 ? QStringLiteral("X左") : QStringLiteral("X右");
        case 2:
            return distance > 0 ? QStringLiteral("Y前") : QStringLiteral("Y后");
        case 3:
            return distance > 0 ? QStringLiteral("Z上") : QStringLiteral("Z下");
        default:
            return QString();
        }
    }();
    // An unknown axis ends here, before the panel's fixed distance is changed.
    if (button.isEmpty())
        return false;
    // Set before the press, because the press itself names only a direction.
    neighbours.stage->setStageFixedDistance(QString::number(std::llabs(distance)));
    return neighbours.stage->pressStageJog(button);
}

// Prepares the identification page as an operator would and starts it. The plot must show the axis
// of the running mode: Raman shift for Raman, wavelength for reflection. Any other mode is
// answered with an empty result at once.
void RemoteManager::handleDetectionSpectrum(const VELTRA_HEAD &head, const QByteArray &payload)
{
    RemoteAcquisitionHost &acquisition = *neighbours.acquisition;
    RemoteRecordHost &records = *neighbours.records;
    RemoteIdentificationHost &identification = *neighbours.identification;
    const int unit = ConfigManager::getInstance()->getXAxisType();
    const int mode = acquisition.runningMode();
    if (mode == RUNNING_MODE_RAMAN) {
        // The axis is switched only when it differs, so a plot already in the right unit is left
        // alone.
        if (unit != 2)
            identification.switchPlotAxis(2);
    } else if (mode == RUNNING_MODE_REFLECTION) {
        if (unit != 1)
            identification.switchPlotAxis(1);
    } else {
        qCDebug(remoteLog).noquote() << "running mode error";
        if (server)
            server->replyDetectionSpectrum({});
        return;
    }
    const auto req = parseRequest<Veltra::DetectionSpectrumReq>(head, payload);
    RemoteDetectionParameters parameters;
    parameters.algorithm = int(req.algorithm());
    parameters.thresholdValue = req.thresholdvalue();
    parameters.maxResultCount = req.maxresultcount();
    parameters.toleranceRange = req.tolerancerange();
    parameters.mixtureCount = req.mixturecount();
    // startDetection takes no arguments, so the parameters, the selected record and the shown
    // spectra all have to be in place before it is called.
    identification.setDetectionParameters(parameters);
    records.selectFirstRecordOnly();
    identification.showProcessedSpectra();
    // The results come through replyDetectionResult; an identification that did not start
    // would leave the controller waiting, so it hears "no result" now.
    if (!identification.startDetection() && server)
        server->replyDetectionSpectrum({});
}

// Starts a scan for the controller. Points and the end are answered through onSingleCollectFinish
// and hyperSpectrumCollectFinish.
void RemoteManager::handleHyperspectralCollect(const VELTRA_HEAD &head, const QByteArray &payload)
{
    // One scan at a time: the flag is set by a successful start and cleared when the scan finishes
    // or is interrupted.
    if (scanServing)
        return;
    RemoteRecordHost &records = *neighbours.records;
    RemoteStageHost &stage = *neighbours.stage;
    const auto req = parseRequest<Veltra::HyperspectralCollectReq>(head, payload);
    // startHyperScan takes no arguments, so the area and the number of points have to be set
    // before it.
    stage.setHyperScanParams(req.scanareax(), req.scanareay(), req.scanpointx(), req.scanpointy());
    records.removeRecordsAsking();
    const RemoteStart start = stage.startHyperScan();
    if (start.started) {
        // From here on a stop request is passed to the stage; without the flag it would be
        // ignored.
        scanServing = true;
        return;
    }
    // The refusal goes out under the stop command with code 1, so the controller ends its scan
    // just as it does after an interruption.
    if (server)
        server->replyHeadOnly(commandNumber(RemoteCommandId::StopHyperspectralCollect), 1, orFailed(start.refusal));
}

// Renders the map of the newest scan with the controller's settings and sends it as an encoded
// picture.
void RemoteManager::handleGetHyperspectralImg(const VELTRA_HEAD &head, const QByteArray &payload)
{
    const auto req = parseRequest<Veltra::GetHyperspectralImgReq>(head, payload);
    RemoteRecordHost &records = *neighbours.records;
    RemoteStageHost &stage = *neighbours.stage;
    // The render request names no scan, so the newest one has to be made current beforehand.
    records.makeNewestScanCurrent();
    MapRenderRequest request;
    request.calcMode = int(req.calcmode());
    request.startPos = req.startpos();
    request.endPos = req.endpos();
    request.colorRange = int(req.colorrange());
    request.display = int(req.display());
    request.customMinColorValue = req.custommincolorvalue();
    request.customMaxColorValue = req.custommaxcolorvalue();
    request.smoothRange = req.smoothrange();
    request.smoothLevel = req.smoothlevel();
    const QImage image = stage.renderMap(request);
    QByteArray bytes;
    // A missing image leaves the bytes empty, which leads to the empty answer below.
    if (!image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // JPEG only when asked for by its own value; every other type gives PNG.
        QImageWriter writer(&buffer, req.imgtype() == Veltra::e_JPEG ? "JPG" : "PNG");
        // A failed write may leave part of a picture behind; it is thrown away so that it is not
        // sent as a whole one.
        if (!writer.write(image))
            bytes.clear();
    }
    if (server) {
        // A size of 0 by 0 with no bytes tells the controller that there is no picture.
        if (bytes.isEmpty())
            server->replyGetHyperspectralImg(0, 0, QByteArray());
        else
            server->replyGetHyperspectralImg(uint(image.width()), uint(image.height()), bytes);
    }
}

// Concerns the connection itself, so it goes to the server and to no neighbour; without a server
// nothing is done.
void RemoteManager::handleHeartBeat(const VELTRA_HEAD &head, const QByteArray &payload)
{
    const auto req = parseRequest<Veltra::HeartBeatReq>(head, payload);
    if (!server)
        return;
    server->setHeartBeat(req.active());
    server->replyHeartBeat(0, RemoteAnswer::success());
}

// Switches the lamp in reflection mode only. In any other mode the request is refused with code 1
// before it is even parsed.
void RemoteManager::handleSetLampSwitch(const VELTRA_HEAD &head, const QByteArray &payload)
{
    if (neighbours.acquisition->runningMode() != RUNNING_MODE_REFLECTION) {
        if (server)
            server->replySetLampSwitch(1, tr("仅支持反射模式"));
        return;
    }
    const auto req = parseRequest<Veltra::SetLampSwitchReq>(head, payload);
    // Acts first and answers afterwards, so the lamp follows the request even when there is no
    // server to reply through.
    neighbours.device->switchLamp(req.open());
    if (server)
        server->replySetLampSwitch(0, RemoteAnswer::success());
}

// Passes on the switch and the longest slice, in microseconds, together. The slice goes along even
// when the switch is off, and the answer is always a success.
void RemoteManager::handleSubsectionIntegral(const VELTRA_HEAD &head, const QByteArray &payload)
{
    const auto req = parseRequest<Veltra::SubsectionIntegralReq>(head, payload);
    neighbours.device->setSegmentedIntegration(req.open(), req.max_slice_us());
    if (server)
        server->replySubsectionIntegral(0, RemoteAnswer::success());
}
