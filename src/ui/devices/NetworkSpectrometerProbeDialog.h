#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

class SessionSpectrometers;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QUdpSocket;
class QVBoxLayout;

// The outcome of one entry of the probe dialog.
struct NetworkProbeResult
{
    bool connected = false;
    int port = -1;
    int sdkIndex = -1;
    QString model;
    QString serialNumber;
    QString address;
};

// Checks the address (four decimal numbers 0-255), the port (not 0), that a TCP
// connection to the device comes up within 1000 ms, then adds the device to the
// SDK (once per address and port) and opens it. message receives the outcome;
// sdkIndex receives the index only when the device opened. The serial number is
// not used.
bool connectNetworkSpectrometer(SessionSpectrometers &spectrometers, const QString &model, const QString &address,
                                int port, QString &message, int &sdkIndex, const QString &serialNumber);

// An entry for a device that announced itself.
class AutoProbeItem : public QGroupBox
{
    Q_OBJECT
public:
    // An address in IPv6-mapped form keeps only the part after its last ':'.
    AutoProbeItem(SessionSpectrometers &spectrometers, const QString &model, const QString &serialNumber,
                  const QString &address, int port, QWidget *parent = nullptr);
    NetworkProbeResult probeResult() const;

public slots:
    void onNetworkBtnClicked();

private:
    SessionSpectrometers &spectrometers;
    QLabel *statusLabel = nullptr;
    QString model;
    QString serialNumber;
    QString address;
    int port = 0;
    int sdkIndex = -1;
    bool connected = false;
};

// An entry typed by the operator.
class ManualInputItem : public QGroupBox
{
    Q_OBJECT
public:
    explicit ManualInputItem(SessionSpectrometers &spectrometers, QWidget *parent = nullptr);
    NetworkProbeResult probeResult() const;

signals:
    void deleteBtnClicked();

public slots:
    void onTestNetworkBtnClicked();

private:
    SessionSpectrometers &spectrometers;
    QComboBox *modelBox = nullptr;
    QLineEdit *serialField = nullptr;
    QLineEdit *addressField = nullptr;
    QSpinBox *portBox = nullptr;
    QLabel *statusLabel = nullptr;
    int sdkIndex = -1;
    bool connected = false;
};

// "添加网络光谱仪": network spectrometers added by hand or picked from their
// announcements on UDP port 8888.
class NetworkSpectrometerProbeDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr quint16 kAnnouncementPort = 8888;

    // The parent is not passed on: the dialog stands alone. Tests give another UDP port.
    NetworkSpectrometerProbeDialog(SessionSpectrometers &spectrometers, QWidget *parent = nullptr, quint16 udpPort = kAnnouncementPort);
    ~NetworkSpectrometerProbeDialog() override;

    void addManualInputItem();
    void addAutoProbeItem(const QString &body, const QString &sender);
    // Manual entries first, then automatic ones, each in creation order.
    QVector<NetworkProbeResult> probeResults() const;
    QList<ManualInputItem *> manualItems() const { return manualEntries; }
    QList<AutoProbeItem *> autoItems() const { return autoEntries; }

public slots:
    void onUDPReadyRead();

private:
    QVBoxLayout *manualBox = nullptr;
    QVBoxLayout *autoBox = nullptr;
    QList<ManualInputItem *> manualEntries;
    QList<AutoProbeItem *> autoEntries;
    QUdpSocket *socket = nullptr;
    QSet<QString> handledSenders;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
