#pragma once

#include "remote/FrameCodec.h"
#include "remote/RemoteProtocol.h"
#include "veltraRemote.pb.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QTcpSocket;
class QTimer;

// The ten values of a hyperspectral map request, in the message's field order.
struct HyperspectralImgRequest
{
    Veltra::EHyperspectralImgType imgType = Veltra::e_PNG;
    Veltra::EHyperspectralCalcMode calcMode = Veltra::e_peakIntensity;
    int startPos = 0;
    int endPos = 0;
    Veltra::EHyperspectralColor colorRange = Veltra::e_multicolour;
    Veltra::EHyperspectralDisplayMode display = Veltra::e_auto;
    uint customMinColorValue = 0;
    uint customMaxColorValue = 0;
    uint smoothRange = 0;
    uint smoothLevel = 0;
};

// The network end of the client role: connects to a remote-control server,
// sends one request frame per sender and hands every reply frame on through
// serverRsp. A sender returns false only while no socket exists (before the
// first connectToServer); once it exists, a frame written while connecting goes
// out when the connection is up, and one written after it closed is lost.
// A connection attempt that is not up after 10 s (a fixed wait) is abandoned
// like an unreachable server.
class TcpClient : public QObject
{
    Q_OBJECT
public:
    TcpClient(QString ip, ushort port, QObject *parent = nullptr);
    ~TcpClient() override;

Q_SIGNALS:
    void serverRsp(VELTRA_HEAD head, QByteArray payload);
    void connectStateChange(ERemoteType role, QAbstractSocket::SocketState state);

public Q_SLOTS:
    void onTcpReadyRead();
    void onTcpConnected();
    void onTcpDisconnected();
    void onTcpError(QAbstractSocket::SocketError error);

public:
    void setServerAddress(QString ip, ushort port);
    QString serverAddress() const { return ip; }
    ushort serverPort() const { return port; }

    // Nothing happens unless the socket is unconnected.
    void connectToServer();
    void disconnectFromServer();
    bool isConnected() const;
    void disconnectSocketSignals();
    // The state of the socket (unconnected before one exists).
    QAbstractSocket::SocketState socketState() const;
    // The largest payload a reply may announce (default 256 MiB).
    void setMaxPayload(qint64 bytes) { codec.setMaxPayload(bytes); }

    void sendRequest(const google::protobuf::MessageLite &message, const int &commandId);

    bool sendSetIntegralTime(quint64 time);
    bool sendSetLaserPower(int power);
    bool sendSetLaserMode(Veltra::ELaserMode mode);
    bool sendSetHardAverageCount(int avg);
    bool sendSetSoftAverageCount(int avg);
    bool sendCollectSpectrum();
    bool sendSetBoxcar(int boxcar);
    bool sendSetRunMode(Veltra::ERunningMode mode);
    bool sendSaveDarkSpectrum();
    bool sendSaveLightSpectrum();
    bool sendDatabaseAddLastCollectedSpectrum(const Veltra::DatabaseSpectrumInfo &spectrumInfo);
    bool sendDatabaseDeleteSpectrum(const QVector<int> &spectrumID);
    bool sendDatabaseModifySpectrumInfo(int spectrumID, const Veltra::DatabaseSpectrumInfo &newInfo);
    bool sendDatabaseSearchSpectrum(uint pagesize, uint pageindex);
    bool sendGetLaserChannel();
    bool sendSwitchedLaserChannel(int laserIndex);
    bool sendGetSpectrumPixel();
    bool sendGetSpectrumStatus();
    bool sendGetLaserStatus(int laserIndex);
    bool sendMotorResetToZero(Veltra::EMotorPlatform platform, Veltra::EMotorAxis operatingAxis);
    bool sendMotorStop(Veltra::EMotorPlatform platform, Veltra::EMotorAxis operatingAxis);
    bool sendGetMotorPosition(Veltra::EMotorPlatform platform, Veltra::EMotorAxis operatingAxis);
    bool sendMotorMoveToPosition(Veltra::EMotorPlatform platform, Veltra::EMotorAxis operatingAxis,
                                 int absolutePosition);
    bool sendMotorMoveDistance(Veltra::EMotorPlatform platform, Veltra::EMotorAxis operatingAxis, int distance);
    bool sendGetPhotoSwitchStatus();
    bool sendGetMotorStatus(Veltra::EMotorPlatform platform);
    bool sendSetPrehandling(bool interpEnable, int interpBegin, int interpEnd, bool baselineEnable,
                            int baselineLamda, double baselineOrder, bool smoothEnable, int smoothLamda,
                            double smoothOrder);
    bool sendCollectWavelengths();
    bool sendCollectRamanShift();
    // The four identification senders set only their algorithm's fields.
    bool sendDetectionSpectrumHQI(uint thresholdValue, uint maxResultCount);
    bool sendDetectionSpectrumReverse(uint toleranceRange, uint maxResultCount);
    bool sendDetectionSpectrumMixture(uint mixtureCount);
    bool sendDetectionSpectrumCNN(uint thresholdValue);
    bool sendContinueCollectSpectrum();
    bool sendStopContinueCollectSpectrum();
    bool sendHyperspectralCollect(float scanAreaX, float scanAreaY, uint scanPointX, uint scanPointY);
    bool sendStopHyperspectralCollect();
    bool sendGetHyperspectralImg(const HyperspectralImgRequest &request);
    bool sendDatabaseAddCategory(QString categoryName, QString categoryDescribe);
    bool sendDatabaseDeleteCategory(const QVector<int> &categoryID);
    bool sendDatabaseModifyCategory(int categoryID, QString newName, QString newDescribe);
    bool sendDatabaseSearchCategory(uint pagesize, uint pageindex);
    bool sendSetLampSwitch(bool open);
    bool sendHeartBeat(bool active);
    bool sendSubsectionIntegral(bool open, uint max_slice_us);
    bool sendGetTheProcessedSpectrum();

private:
    // Sends the message under the id when a socket exists; false (nothing sent) otherwise.
    bool sendIfSocket(const google::protobuf::MessageLite &message, RemoteCommandId id);
    void onConnectTimeout();
    void endConnection();

    QString ip;
    ushort port;
    QPointer<QTcpSocket> socket;
    QTimer *connectTimer = nullptr;
    FrameCodec codec;
};
