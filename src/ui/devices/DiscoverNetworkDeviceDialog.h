#pragma once

#include "devices/spectrometer/NetworkCards.h"

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>

class SessionSpectrometers;
class QNetworkDatagram;
class QPushButton;
class QTableWidget;
class QUdpSocket;

// One network spectrometer heard by the discovery dialog.
struct DiscoveredNetworkDevice
{
    QString serialNumber;
    QString model;
    QString deviceKey;
    int port = 8888;
    qint64 lastHeard = 0; // ms since the epoch
    int state = 0;        // 0 not connected, 2 connected
};

// "网络光谱仪管理": listens for the announcements of network spectrometers on
// every IPv4 address of every active card, lists the devices heard, connects and
// disconnects them through SpectrometerManager, and offers to re-address a card
// that lies in another subnet than a device heard on it.
//
// Linux hands broadcast datagrams only to a socket bound to the any-address, so
// beside the per-card sockets one any-address socket listens on the same port;
// its datagrams are attributed to a card by their interface index.
class DiscoverNetworkDeviceDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr quint16 kAnnouncementPort = 8888;
    static constexpr qint64 kVisibleMs = 5000;
    using Clock = std::function<qint64()>;

    // Tests give another UDP port.
    DiscoverNetworkDeviceDialog(SessionSpectrometers &spectrometers, QWidget *parent = nullptr, quint16 udpPort = kAnnouncementPort);
    // Waits for connection tasks still running.
    ~DiscoverNetworkDeviceDialog() override;

    // Tests: the time behind "last heard" (ms since the epoch; called from pool threads too).
    void setClock(Clock clock);
    // Tests: the program run in place of the system's "ip" tool.
    void setAddressTool(const QString &program);

    void bindNetworkInterfaces();
    bool parseAnnouncement(const QString &body, const QString &deviceAddress);
    QString connectDevice(QString deviceAddress);
    QString disconnectDevice(QString deviceAddress);
    Q_INVOKABLE void updateDeviceInfo();
    Q_INVOKABLE bool changeIP(QString deviceAddress);

    // The subnet rule: a link-local card, or a device whose first octet differs
    // from the card's (a device address that is not IPv4 counts as octet 0).
    static bool isSubnetMismatch(const QString &cardAddress, const QString &deviceAddress);

    // Read-only views for tests and callers.
    QMap<QString, DiscoveredNetworkDevice> devices() const;
    QStringList cardKeys() const { return cardSockets.keys(); }
    // Device addresses marked as mismatched per card name.
    QMap<QString, QSet<QString>> mismatches() const;
    QTableWidget *table() const { return deviceTable; }

signals:
    void networkDeviceFound();
    void networkDeviceUnavailable();
    void networkDeviceConnected(const QStringList &keys);
    void networkDeviceDisconnected(const QStringList &keys);

public slots:
    void onUDPReadyRead();
    void onConnectBtnClicked(bool checked = false);
    void onAllConnectBtnClicked(bool checked = false);
    void onAllDisconnectBtnClicked(bool checked = false);
    void event_start_find_usb_device();
    void event_find_device_finish();

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct MismatchEntry
    {
        QString cardAddress;
        QSet<QString> devices;
    };

    void onAnyAddressReadyRead();
    void handleDatagram(const QNetworkDatagram &datagram, const QString &cardName, const QString &cardAddress);
    void addRow(const QString &address, const DiscoveredNetworkDevice &device);
    QPushButton *makeRowButton(const QString &address);
    void runAll(bool connecting);
    bool runAddressTool(const QStringList &arguments, int budgetMs, qint64 *spentMs);
    qint64 now() const;

    const quint16 udpPort;
    QMap<QString, QUdpSocket *> cardSockets;
    QUdpSocket *anySocket = nullptr;
    QList<NetworkCard> cards; // as of the last rescan
    std::map<QString, MismatchEntry, std::greater<QString>> mismatchMap; // GUI thread only
    bool changingAddress = false;
    mutable std::mutex deviceMutex;
    QMap<QString, DiscoveredNetworkDevice> deviceMap;
    bool paused = false;
    int refreshTimerId = 0;
    int rescanTimerId = 0;
    QTableWidget *deviceTable = nullptr;
    QPushButton *connectAllButton = nullptr;
    QPushButton *disconnectAllButton = nullptr;
    mutable std::mutex clockMutex;
    Clock clock;
    QString addressTool = QStringLiteral("/usr/sbin/ip");
    QList<QFuture<QString>> tasks;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
