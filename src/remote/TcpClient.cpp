/*
 * Client end of the remote-control link: it owns one socket, turns typed calls into framed
 * requests and hands the frames it receives on through serverRsp. A send method fills a protobuf
 * message and passes it with its command id through sendIfSocket to sendRequest, which writes the
 * frame; answers arrive asynchronously in onTcpReadyRead, where the shared codec cuts the byte
 * stream into frames. The socket is made by the first connectToServer and reused, while its
 * signals are connected for each attempt and undone when the attempt or connection ends.
 * Connection changes are reported through connectStateChange.
 */
#include "remote/TcpClient.h"

#include "app/FixedWaits.h"
#include "remote/FrameSocketReader.h"

#include "remote/RemoteLog.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The size is passed along with the pointer, so a NUL inside the text does not cut it short.
std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Appends the values to a repeated protobuf field, in order and with duplicates kept; an empty
// vector leaves the field as it was. A template because it needs no more of the field type than
// Reserve and Add.
template <typename Field>
void copyInts(Field *field, const QVector<int> &values)
{
    field->Reserve(values.size());
    for (int v : values)
        field->Add(v);
}

} // namespace

// Stores the address without connecting. Until connectToServer creates the socket, the send
// methods return false.
TcpClient::TcpClient(QString ip, ushort port, QObject *parent)
    : QObject(parent)
    , ip(std::move(ip))
    , port(port)
{
    // Done before any signal can be emitted, because a queued connection can carry only registered
    // argument types.
    registerRemoteMetaTypes();
}

TcpClient::~TcpClient()
{
    // The signals go first: disconnectFromHost can emit disconnected at once, which would run
    // onTcpDisconnected and report a state change from an object being destroyed. The socket is a
    // child of this object and is deleted with it.
    if (socket) {
        disconnectSocketSignals();
        socket->disconnectFromHost();
    }
}

// Takes effect at the next connectToServer that starts an attempt; a connection already open or
// under way keeps its old address.
void TcpClient::setServerAddress(QString newIp, ushort newPort)
{
    ip = std::move(newIp);
    port = newPort;
}

// Starts an attempt and returns at once. The outcome comes later as connectStateChange: from
// onTcpConnected on success, from onTcpError or onConnectTimeout on failure.
void TcpClient::connectToServer()
{
    if (!socket)
        socket = new QTcpSocket(this);
    // A second call while connecting or connected must stop here. Going on would connect the
    // signals twice, so each slot would run twice per signal, and would clear a codec that may
    // hold half a frame.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        return;
    // Bytes of an unfinished frame from an earlier connection would be read as the start of the
    // new stream and put it out of step.
    codec.clear();
    connect(socket.data(), &QTcpSocket::readyRead, this, &TcpClient::onTcpReadyRead);
    connect(socket.data(), &QTcpSocket::connected, this, &TcpClient::onTcpConnected);
    connect(socket.data(), &QTcpSocket::disconnected, this, &TcpClient::onTcpDisconnected);
    connect(socket.data(), &QAbstractSocket::errorOccurred, this, &TcpClient::onTcpError);
    // Created once and reused; start() on the same timer restarts it for each attempt.
    if (!connectTimer) {
        connectTimer = new QTimer(this);
        connectTimer->setSingleShot(true);
        connect(connectTimer, &QTimer::timeout, this, &TcpClient::onConnectTimeout);
    }
    // Started before connectToHost, so that a failure reported from inside that call finds a
    // running timer to stop.
    connectTimer->start(FixedWaits::ms(10000));
    // QHostAddress parses a numeric address and looks up no names, so ip must not be a host name.
    socket->connectToHost(QHostAddress(ip), port, QIODevice::ReadWrite);
}

// An orderly close: Qt first writes out what is still buffered. The signals stay connected, so
// that onTcpDisconnected does the clean-up and reports the end.
void TcpClient::disconnectFromServer()
{
    if (socket)
        socket->disconnectFromHost();
}

bool TcpClient::isConnected() const
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

// Before the first connectToServer there is no socket, which counts as unconnected.
QAbstractSocket::SocketState TcpClient::socketState() const
{
    return socket ? socket->state() : QAbstractSocket::UnconnectedState;
}

// Mirrors the four connects of connectToServer; a signal connected there must be undone here too,
// or it would pile up with each reconnection. Calling it again when nothing is connected does no
// harm.
void TcpClient::disconnectSocketSignals()
{
    if (!socket)
        return;
    disconnect(socket.data(), &QTcpSocket::readyRead, this, &TcpClient::onTcpReadyRead);
    disconnect(socket.data(), &QTcpSocket::connected, this, &TcpClient::onTcpConnected);
    disconnect(socket.data(), &QTcpSocket::disconnected, this, &TcpClient::onTcpDisconnected);
    disconnect(socket.data(), &QAbstractSocket::errorOccurred, this, &TcpClient::onTcpError);
}

void TcpClient::onTcpReadyRead()
{
    // sender() is null when the slot is called directly instead of by a signal; the current socket
    // is meant then.
    QTcpSocket *from = qobject_cast<QTcpSocket *>(sender());
    if (!from)
        from = socket;
    // Data of a socket that is no longer the current one must not enter the codec, which holds the
    // current stream.
    if (!from || from != socket)
        return;
    // A slot on serverRsp may disconnect or reconnect while it runs, so after each frame the
    // callback answers whether the same socket is still the current one and connected.
    const FrameCodec::Result result =
        readSocketFrames(from, codec, "TcpClient::onTcpReadyRead:", [this, from](const VELTRA_HEAD &head, const QByteArray &payload) {
            Q_EMIT serverRsp(head, payload);
            return socket == from && socket->state() == QAbstractSocket::ConnectedState;
        });
    // Once the framing is lost there is no telling where the next frame starts, so the connection
    // is given up. The socket is compared again because the callback's receivers may have changed
    // it. The error text is logged before endConnection clears the codec.
    if (result == FrameCodec::OutOfStep && socket == from) {
        qCWarning(remoteLog).noquote() << "remote control: disconnecting from the server," << codec.lastError();
        endConnection();
    }
}

void TcpClient::onTcpConnected()
{
    qCDebug(remoteLog) << "已连接到服务器";
    // Otherwise the timer would still fire during the live connection and rely on the state check
    // in onConnectTimeout.
    if (connectTimer)
        connectTimer->stop();
    // Requests are small; without this option TCP may hold one back to merge it with later data.
    // Both options are set here because Qt applies them to an existing native socket, which is
    // there once connected.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    Q_EMIT connectStateChange(RemoteRoleClient, QAbstractSocket::ConnectedState);
}

void TcpClient::onTcpDisconnected()
{
    qCDebug(remoteLog) << "与服务器断开连接";
    if (connectTimer)
        connectTimer->stop();
    // Clean-up comes before the report: a receiver may call connectToServer straight from
    // connectStateChange, and undoing the signals afterwards would cut the new attempt's
    // connections.
    disconnectSocketSignals();
    codec.clear();
    Q_EMIT connectStateChange(RemoteRoleClient, QAbstractSocket::UnconnectedState);
}

void TcpClient::onTcpError(QAbstractSocket::SocketError error)
{
    qCDebug(remoteLog).noquote() << QStringLiteral("服务器连接异常 %1").arg(int(error));
    if (connectTimer)
        connectTimer->stop();
    // When the peer closes, Qt emits errorOccurred and then disconnected. With the signals undone
    // here, the second one does not reach onTcpDisconnected, and the end is reported once.
    disconnectSocketSignals();
    codec.clear();
    Q_EMIT connectStateChange(RemoteRoleClient, QAbstractSocket::UnconnectedState);
}

void TcpClient::onConnectTimeout()
{
    // Nothing to do if the attempt has succeeded or has already ended. What remains is a socket
    // still looking up, connecting or closing.
    if (!socket || socket->state() == QAbstractSocket::ConnectedState
        || socket->state() == QAbstractSocket::UnconnectedState)
        return;
    qCWarning(remoteLog).noquote() << "remote control: no connection to" << ip << "port" << port << "within the time-out";
    endConnection();
}

// Ends the connection as an error does: signals undone, socket aborted, unconnected reported once.
void TcpClient::endConnection()
{
    // Must precede abort(), which can emit disconnected at once; onTcpDisconnected would then
    // report the same end a second time.
    disconnectSocketSignals();
    codec.clear();
    if (connectTimer)
        connectTimer->stop();
    // abort() closes immediately and drops unsent data, unlike disconnectFromHost, which would
    // wait for it to be written.
    if (socket && socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    Q_EMIT connectStateChange(RemoteRoleClient, QAbstractSocket::UnconnectedState);
}

// ---- sending ---------------------------------------------------------------------

void TcpClient::sendRequest(const google::protobuf::MessageLite &message, const int &commandId)
{
    if (!socket)
        return;
    socket->write(FrameCodec::buildFrame(message, commandId));
    // While connecting the frame waits in the socket's buffer and goes out once
    // connected; flushing then would make the socket report a write error.
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->flush();
    // The id is logged in hexadecimal: GetLaserStatus, 19, appears as 0x13.
    qCDebug(remoteLog).noquote() << QString::asprintf("sendReq 0x%x", commandId);
}

// True means that a socket exists and the request was handed to it, not that it was delivered or
// carried out. The socket object is kept after a disconnection, so callers who need a live link
// ask isConnected. The answer comes through serverRsp under the same id.
bool TcpClient::sendIfSocket(const google::protobuf::MessageLite &message, RemoteCommandId id)
{
    if (!socket)
        return false;
    sendRequest(message, commandNumber(id));
    return true;
}

// Like the other send methods, passes its value on as given, without a range check or a unit
// conversion.
bool TcpClient::sendSetIntegralTime(quint64 time)
{
    Veltra::SetIntegralTimeReq request;
    request.set_time(time);
    return sendIfSocket(request, RemoteCommandId::SetIntegralTime);
}

bool TcpClient::sendSetLaserPower(int power)
{
    Veltra::SetLaserPowerReq request;
    request.set_power(power);
    return sendIfSocket(request, RemoteCommandId::SetLaserPower);
}

bool TcpClient::sendSetLaserMode(Veltra::ELaserMode mode)
{
    Veltra::SetLaserModeReq request;
    request.set_mode(mode);
    return sendIfSocket(request, RemoteCommandId::SetLaserMode);
}

bool TcpClient::sendSetHardAverageCount(int avg)
{
    Veltra::SetHardAverageCountReq request;
    request.set_avg(avg);
    return sendIfSocket(request, RemoteCommandId::SetHardAverageCount);
}

bool TcpClient::sendSetSoftAverageCount(int avg)
{
    Veltra::SetSoftAverageCountReq request;
    request.set_avg(avg);
    return sendIfSocket(request, RemoteCommandId::SetSoftAverageCount);
}

bool TcpClient::sendSetBoxcar(int boxcar)
{
    Veltra::SetBoxcarReq request;
    request.set_boxcar(boxcar);
    return sendIfSocket(request, RemoteCommandId::SetBoxcar);
}

bool TcpClient::sendSetRunMode(Veltra::ERunningMode mode)
{
    Veltra::SetRunModeReq request;
    request.set_mode(mode);
    return sendIfSocket(request, RemoteCommandId::SetRunMode);
}

// Defines a send method for a request without parameters. One name builds three: CollectSpectrum
// gives sendCollectSpectrum, Veltra::CollectSpectrumReq and RemoteCommandId::CollectSpectrum (6),
// so the spelling must agree in all three places or the code does not compile. No field is set, so
// the id alone tells the receiver what is wanted.
#define TARVEX_EMPTY_REQUEST(Name)                                          \
    bool TcpClient::send##Name()                                            \
    {                                                                       \
        return sendIfSocket(Veltra::Name##Req(), RemoteCommandId::Name);    \
    }

TARVEX_EMPTY_REQUEST(CollectSpectrum)
TARVEX_EMPTY_REQUEST(SaveDarkSpectrum)
TARVEX_EMPTY_REQUEST(SaveLightSpectrum)
TARVEX_EMPTY_REQUEST(GetLaserChannel)
TARVEX_EMPTY_REQUEST(GetSpectrumPixel)
TARVEX_EMPTY_REQUEST(GetSpectrumStatus)
TARVEX_EMPTY_REQUEST(GetPhotoSwitchStatus)
TARVEX_EMPTY_REQUEST(CollectWavelengths)
TARVEX_EMPTY_REQUEST(CollectRamanShift)
TARVEX_EMPTY_REQUEST(ContinueCollectSpectrum)
TARVEX_EMPTY_REQUEST(StopContinueCollectSpectrum)
TARVEX_EMPTY_REQUEST(StopHyperspectralCollect)
TARVEX_EMPTY_REQUEST(GetTheProcessedSpectrum)

#undef TARVEX_EMPTY_REQUEST

bool TcpClient::sendDatabaseAddLastCollectedSpectrum(const Veltra::DatabaseSpectrumInfo &spectrumInfo)
{
    // Carries the descriptive record; no measured values are added here.
    Veltra::DatabaseAddLastCollectedSpectrumReq request;
    *request.mutable_spectruminfo() = spectrumInfo;
    return sendIfSocket(request, RemoteCommandId::DatabaseAddLastCollectedSpectrum);
}

// One request takes the whole id list. An empty list is still sent, as a request without ids.
bool TcpClient::sendDatabaseDeleteSpectrum(const QVector<int> &spectrumID)
{
    Veltra::DatabaseDeleteSpectrumReq request;
    copyInts(request.mutable_spectrumid(), spectrumID);
    return sendIfSocket(request, RemoteCommandId::DatabaseDeleteSpectrum);
}

// The new info is copied whole, not as a difference from what is stored.
bool TcpClient::sendDatabaseModifySpectrumInfo(int spectrumID, const Veltra::DatabaseSpectrumInfo &newInfo)
{
    Veltra::DatabaseModifySpectrumInfoReq request;
    request.set_spectrumid(spectrumID);
    *request.mutable_newinfo() = newInfo;
    return sendIfSocket(request, RemoteCommandId::DatabaseModifySpectrumInfo);
}

// Asks for one page, so a longer result takes one call per page index.
bool TcpClient::sendDatabaseSearchSpectrum(uint pagesize, uint pageindex)
{
    Veltra::DatabaseSearchSpectrumReq request;
    request.set_pagesize(pagesize);
    request.set_pageindex(pageindex);
    return sendIfSocket(request, RemoteCommandId::DatabaseSearchSpectrum);
}

bool TcpClient::sendSwitchedLaserChannel(int laserIndex)
{
    Veltra::SwitchedLaserChannelReq request;
    request.set_laserindex(laserIndex);
    return sendIfSocket(request, RemoteCommandId::SwitchedLaserChannel);
}

bool TcpClient::sendGetLaserStatus(int laserIndex)
{
    Veltra::GetLaserStatusReq request;
    request.set_laserindex(laserIndex);
    return sendIfSocket(request, RemoteCommandId::GetLaserStatus);
}

// As above, for requests that address one axis of one platform: MotorStop gives sendMotorStop,
// Veltra::MotorStopReq and id 21. The request type must have both the platform and the axis field.
#define TARVEX_AXIS_REQUEST(Name)                                                                  \
    bool TcpClient::send##Name(Veltra::EMotorPlatform platform, Veltra::EMotorAxis operatingAxis)  \
    {                                                                                              \
        Veltra::Name##Req request;                                                                 \
        request.set_platform(platform);                                                            \
        request.set_operatingaxis(operatingAxis);                                                  \
        return sendIfSocket(request, RemoteCommandId::Name);                                       \
    }

TARVEX_AXIS_REQUEST(MotorResetToZero)
TARVEX_AXIS_REQUEST(MotorStop)
TARVEX_AXIS_REQUEST(GetMotorPosition)

#undef TARVEX_AXIS_REQUEST

bool TcpClient::sendMotorMoveToPosition(Veltra::EMotorPlatform platform, Veltra::EMotorAxis operatingAxis,
                                        int absolutePosition)
{
    Veltra::MotorMoveToPositionReq request;
    request.set_platform(platform);
    request.set_operatingaxis(operatingAxis);
    // A target position, where sendMotorMoveDistance takes a step; both are plain ints, so the
    // compiler does not notice a mix-up.
    request.set_absoluteposition(absolutePosition);
    return sendIfSocket(request, RemoteCommandId::MotorMoveToPosition);
}

// The sign of the distance is passed on unchanged.
bool TcpClient::sendMotorMoveDistance(Veltra::EMotorPlatform platform, Veltra::EMotorAxis operatingAxis, int distance)
{
    Veltra::MotorMoveDistanceReq request;
    request.set_platform(platform);
    request.set_operatingaxis(operatingAxis);
    request.set_distance(distance);
    return sendIfSocket(request, RemoteCommandId::MotorMoveDistance);
}

// Names a platform without an axis, unlike the position request.
bool TcpClient::sendGetMotorStatus(Veltra::EMotorPlatform platform)
{
    Veltra::GetMotorStatusReq request;
    request.set_platform(platform);
    return sendIfSocket(request, RemoteCommandId::GetMotorStatus);
}

bool TcpClient::sendSetPrehandling(bool interpEnable, int interpBegin, int interpEnd, bool baselineEnable,
                                   int baselineLamda, double baselineOrder, bool smoothEnable, int smoothLamda,
                                   double smoothOrder)
{
    // All nine values travel together, and the numbers of a group are sent even when its switch is
    // false. Neighbouring arguments convert silently into one another, so their order needs care
    // at the call.
    Veltra::SetPrehandlingReq request;
    request.set_interpenable(interpEnable);
    request.set_interpbegin(interpBegin);
    request.set_interpend(interpEnd);
    request.set_baselineenable(baselineEnable);
    request.set_baselinelamda(baselineLamda);
    request.set_baselineorder(baselineOrder);
    request.set_smoothenable(smoothEnable);
    request.set_smoothlamda(smoothLamda);
    request.set_smoothorder(smoothOrder);
    return sendIfSocket(request, RemoteCommandId::SetPrehandling);
}

// The four detection methods share one command id, 33, and differ in the algorithm field and in
// the parameters they set. A reply's header therefore does not tell which of them it answers.
bool TcpClient::sendDetectionSpectrumHQI(uint thresholdValue, uint maxResultCount)
{
    Veltra::DetectionSpectrumReq request;
    request.set_algorithm(Veltra::e_HQI);
    request.set_thresholdvalue(thresholdValue);
    request.set_maxresultcount(maxResultCount);
    return sendIfSocket(request, RemoteCommandId::DetectionSpectrum);
}

// Sets a tolerance range in place of the threshold; the threshold stays unset.
bool TcpClient::sendDetectionSpectrumReverse(uint toleranceRange, uint maxResultCount)
{
    Veltra::DetectionSpectrumReq request;
    request.set_algorithm(Veltra::e_Reverse);
    request.set_tolerancerange(toleranceRange);
    request.set_maxresultcount(maxResultCount);
    return sendIfSocket(request, RemoteCommandId::DetectionSpectrum);
}

// Sends the mixture count alone, with neither a threshold nor a result limit.
bool TcpClient::sendDetectionSpectrumMixture(uint mixtureCount)
{
    Veltra::DetectionSpectrumReq request;
    request.set_algorithm(Veltra::e_Mixture);
    request.set_mixturecount(mixtureCount);
    return sendIfSocket(request, RemoteCommandId::DetectionSpectrum);
}

// Takes a threshold as the HQI request does, but leaves the result limit unset.
bool TcpClient::sendDetectionSpectrumCNN(uint thresholdValue)
{
    Veltra::DetectionSpectrumReq request;
    request.set_algorithm(Veltra::e_CNN);
    request.set_thresholdvalue(thresholdValue);
    return sendIfSocket(request, RemoteCommandId::DetectionSpectrum);
}

// Area and point count are separate for X and Y; no step width is calculated here.
bool TcpClient::sendHyperspectralCollect(float scanAreaX, float scanAreaY, uint scanPointX, uint scanPointY)
{
    Veltra::HyperspectralCollectReq request;
    request.set_scanareax(scanAreaX);
    request.set_scanareay(scanAreaY);
    request.set_scanpointx(scanPointX);
    request.set_scanpointy(scanPointY);
    return sendIfSocket(request, RemoteCommandId::HyperspectralCollect);
}

// Takes a struct because ten loose numbers would be easy to swap. The custom colour limits are
// sent whatever colour range is chosen.
bool TcpClient::sendGetHyperspectralImg(const HyperspectralImgRequest &values)
{
    Veltra::GetHyperspectralImgReq request;
    request.set_imgtype(values.imgType);
    request.set_calcmode(values.calcMode);
    request.set_startpos(values.startPos);
    request.set_endpos(values.endPos);
    request.set_colorrange(values.colorRange);
    request.set_display(values.display);
    request.set_custommincolorvalue(values.customMinColorValue);
    request.set_custommaxcolorvalue(values.customMaxColorValue);
    request.set_smoothrange(values.smoothRange);
    request.set_smoothlevel(values.smoothLevel);
    return sendIfSocket(request, RemoteCommandId::GetHyperspectralImg);
}

bool TcpClient::sendDatabaseAddCategory(QString categoryName, QString categoryDescribe)
{
    Veltra::DatabaseAddCategoryReq request;
    // Protobuf string fields hold UTF-8, so Chinese names must be converted and not taken as local
    // 8-bit text.
    request.set_categoryname(utf8(categoryName));
    request.set_categorydescribe(utf8(categoryDescribe));
    return sendIfSocket(request, RemoteCommandId::DatabaseAddCategory);
}

bool TcpClient::sendDatabaseDeleteCategory(const QVector<int> &categoryID)
{
    Veltra::DatabaseDeleteCategoryReq request;
    copyInts(request.mutable_categoryid(), categoryID);
    return sendIfSocket(request, RemoteCommandId::DatabaseDeleteCategory);
}

// Name and description are both set on each call, even if just one of them changes.
bool TcpClient::sendDatabaseModifyCategory(int categoryID, QString newName, QString newDescribe)
{
    Veltra::DatabaseModifyCategoryReq request;
    request.set_categoryid(categoryID);
    request.set_newname(utf8(newName));
    request.set_newdescribe(utf8(newDescribe));
    return sendIfSocket(request, RemoteCommandId::DatabaseModifyCategory);
}

bool TcpClient::sendDatabaseSearchCategory(uint pagesize, uint pageindex)
{
    Veltra::DatabaseSearchCategoryReq request;
    request.set_pagesize(pagesize);
    request.set_pageindex(pageindex);
    return sendIfSocket(request, RemoteCommandId::DatabaseSearchCategory);
}

bool TcpClient::sendSetLampSwitch(bool open)
{
    Veltra::SetLampSwitchReq request;
    request.set_open(open);
    return sendIfSocket(request, RemoteCommandId::SetLampSwitch);
}

// Sends a single heartbeat; repeating it is up to the caller.
bool TcpClient::sendHeartBeat(bool active)
{
    Veltra::HeartBeatReq request;
    request.set_active(active);
    return sendIfSocket(request, RemoteCommandId::HeartBeat);
}

// The slice limit goes along even when open is false.
bool TcpClient::sendSubsectionIntegral(bool open, uint max_slice_us)
{
    Veltra::SubsectionIntegralReq request;
    request.set_open(open);
    request.set_max_slice_us(max_slice_us);
    return sendIfSocket(request, RemoteCommandId::SubsectionIntegral);
}
