/*
 * Adds network spectrometers in two ways: typed entries and entries built from UDP announcements.
 * Both kinds end in connectNetworkSpectrometer, which checks the input, tries a plain TCP
 * connection and then opens the device through the SDK. Each entry keeps the outcome of its last
 * attempt, and the dialog gathers these outcomes in probeResults. The entries, like the socket,
 * are child widgets or objects of the dialog, so the lists hold plain pointers that must be
 * dropped before an entry is deleted.
 */
#include "ui/devices/NetworkSpectrometerProbeDialog.h"
#include "measurement/SessionSpectrometers.h"

#include "devices/spectrometer/NetworkAnnouncement.h"
#include "devices/spectrometer/NetworkDeviceIndexCache.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QVBoxLayout>

namespace {
constexpr int kConnectWaitMs = 1000;

// A free function has no QObject::tr, so the dialog's context is named by hand. The member
// functions below use the tr of their own class instead, which means another translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("NetworkSpectrometerProbeDialog", text);
}
} // namespace

// Runs in the caller's thread and blocks it while probing and opening. Every return sets message,
// so callers can show it without a check. A failed attempt leaves sdkIndex as it was, so the index
// counts only together with a true result.
bool connectNetworkSpectrometer(SessionSpectrometers &spectrometers, const QString &model, const QString &address,
                                int port, QString &message, int &sdkIndex, const QString &)
{
    static const QRegularExpression ipv4(QRegularExpression::anchoredPattern(
        QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)")));
    if (!ipv4.match(address).hasMatch()) {
        message = tr("请输入正确的IP格式。");
        return false;
    }
    // Only 0 is refused here. The cast to quint16 below relies on callers staying within 65535:
    // the manual spin box is limited to that and announced devices use a constant.
    if (port == 0) {
        message = tr("请输入端口号。");
        return false;
    }
    {
        // The block ends the probe's life before the SDK is used. abort drops the connection at
        // once instead of closing it gradually, so the probe does not hold the device while open
        // runs.
        QTcpSocket probe;
        probe.connectToHost(address, quint16(port));
        const bool reached = probe.waitForConnected(kConnectWaitMs);
        probe.abort();
        if (!reached) {
            message = tr("网络连接超时。");
            return false;
        }
    }
    const int index = NetworkDeviceIndexCache::instance().indexOf(model, address, port);
    QStringList keys;
    const int code = spectrometers.connections().open(index, keys);
    if (code == 0) {
        message = tr("设备已连接");
        sdkIndex = index;
        return true;
    }
    message = SpectrometerConnections::isOpenTimeout(code) ? tr("设备打开超时") : tr("设备打开失败");
    return false;
}

AutoProbeItem::AutoProbeItem(SessionSpectrometers &spectrometers, const QString &model, const QString &serialNumber,
                             const QString &address, int port, QWidget *parent)
    : QGroupBox(parent), spectrometers(spectrometers), model(model), serialNumber(serialNumber),
      address(NetworkAnnouncement::deviceAddress(address)), port(port)
{
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    // this->address is the shortened member; the bare name would be the constructor's parameter.
    // The three-argument arg replaces all places in one pass, so a "%1" inside a text sent by the
    // device is not replaced again.
    row->addWidget(new QLabel(tr("型号:%1\n序列号:%2\nIP:%3").arg(model, serialNumber, this->address), this));
    row->addStretch();
    auto *button = new QPushButton(tr("连接"), this);
    row->addWidget(button);
    outer->addLayout(row);
    statusLabel = new QLabel(this);
    outer->addWidget(statusLabel);
    connect(button, &QPushButton::clicked, this, &AutoProbeItem::onNetworkBtnClicked);
}

// The values are matched to the fields by position. port and sdkIndex are both int, so swapping
// them would still compile.
NetworkProbeResult AutoProbeItem::probeResult() const
{
    return NetworkProbeResult{connected, port, sdkIndex, model, serialNumber, address};
}

void AutoProbeItem::onNetworkBtnClicked()
{
    QString message;
    connected = connectNetworkSpectrometer(spectrometers, model, address, port, message, sdkIndex, serialNumber);
    statusLabel->setText(message);
}

ManualInputItem::ManualInputItem(SessionSpectrometers &spectrometers, QWidget *parent)
    : QGroupBox(parent), spectrometers(spectrometers)
{
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    modelBox = new QComboBox(this);
    modelBox->setEditable(true);
    modelBox->addItem(QStringLiteral("LX8840"));
    serialField = new QLineEdit(this);
    addressField = new QLineEdit(this);
    portBox = new QSpinBox(this);
    portBox->setRange(0, 65535);
    portBox->setValue(8888);
    form->addRow(tr("型号"), modelBox);
    form->addRow(tr("序列号"), serialField);
    form->addRow(QStringLiteral("IP"), addressField);
    form->addRow(tr("端口"), portBox);
    outer->addLayout(form);
    statusLabel = new QLabel(this);
    outer->addWidget(statusLabel);
    auto *buttons = new QHBoxLayout;
    auto *deleteButton = new QPushButton(tr("删除"), this);
    auto *connectButton = new QPushButton(tr("连接"), this);
    buttons->addWidget(deleteButton);
    buttons->addWidget(connectButton);
    outer->addLayout(buttons);
    // The entry only forwards the click as its own signal. The dialog does the removal, because
    // its list also holds the entry.
    connect(deleteButton, &QPushButton::clicked, this, &ManualInputItem::deleteBtnClicked);
    connect(connectButton, &QPushButton::clicked, this, &ManualInputItem::onTestNetworkBtnClicked);
}

// The model, serial number, address and port are read from the fields at the time of the call;
// connected and sdkIndex come from the last connection attempt.
NetworkProbeResult ManualInputItem::probeResult() const
{
    return NetworkProbeResult{connected, portBox->value(), sdkIndex, modelBox->currentText(), serialField->text(),
                              addressField->text()};
}

void ManualInputItem::onTestNetworkBtnClicked()
{
    QString message;
    connected = connectNetworkSpectrometer(spectrometers, modelBox->currentText(), addressField->text(), portBox->value(), message,
                                           sdkIndex, serialField->text());
    statusLabel->setText(message);
}

NetworkSpectrometerProbeDialog::NetworkSpectrometerProbeDialog(SessionSpectrometers &spectrometers, QWidget *,
                                                               quint16 udpPort)
    : QDialog(nullptr), spectrometers(spectrometers)
{
    setWindowTitle(tr("添加网络光谱仪"));
    setMinimumWidth(240);
    auto *layout = new QVBoxLayout(this);
    auto *manualGroup = new QGroupBox(tr("手动添加"), this);
    manualBox = new QVBoxLayout(manualGroup);
    auto *addButton = new QPushButton(tr("新增"), manualGroup);
    manualBox->addWidget(addButton);
    layout->addWidget(manualGroup);
    auto *autoGroup = new QGroupBox(tr("自动搜索"), this);
    autoBox = new QVBoxLayout(autoGroup);
    layout->addWidget(autoGroup);
    layout->addStretch();

    socket = new QUdpSocket(this);
    socket->bind(QHostAddress::AnyIPv4, udpPort); // a port in use: only the manual entries work
    connect(socket, &QUdpSocket::readyRead, this, &NetworkSpectrometerProbeDialog::onUDPReadyRead);
    connect(addButton, &QPushButton::clicked, this, &NetworkSpectrometerProbeDialog::addManualInputItem);
}

// Closes the socket while the dialog's members still exist, so no datagram can reach the slot
// during destruction. The socket object itself is a child and is deleted later by the QObject
// base.
NetworkSpectrometerProbeDialog::~NetworkSpectrometerProbeDialog()
{
    socket->abort();
}

void NetworkSpectrometerProbeDialog::onUDPReadyRead()
{
    if (!socket->hasPendingDatagrams() || socket->pendingDatagramSize() <= 0)
        return;
    const QNetworkDatagram datagram = socket->receiveDatagram(socket->pendingDatagramSize());
    const QString sender = datagram.senderAddress().toString();
    qDebug() << datagram.data() << sender << datagram.senderPort();
    if (!NetworkAnnouncement::hasTag(datagram.data())) {
        qDebug().noquote() << QStringLiteral("格式错误");
        return;
    }
    // Senders are told apart by address alone, without the port, so a device that keeps announcing
    // itself gets one entry at most.
    if (handledSenders.contains(sender))
        return;
    handledSenders.insert(sender);
    addAutoProbeItem(NetworkAnnouncement::body(datagram.data()), sender);
}

void NetworkSpectrometerProbeDialog::addAutoProbeItem(const QString &body, const QString &sender)
{
    NetworkAnnouncement::Items items;
    if (!NetworkAnnouncement::parseItems(body, &items))
        return;
    // The TCP port of the entry is the constant 8888 even when the dialog listens on another UDP
    // port. The check for repeated senders is in onUDPReadyRead, so a direct call can add a second
    // entry for one address.
    auto *entry = new AutoProbeItem(spectrometers, items.model, items.serial, sender, kAnnouncementPort, this);
    autoBox->addWidget(entry);
    autoEntries.append(entry);
}

void NetworkSpectrometerProbeDialog::addManualInputItem()
{
    auto *entry = new ManualInputItem(spectrometers, this);
    manualBox->addWidget(entry);
    manualEntries.append(entry);
    connect(entry, &ManualInputItem::deleteBtnClicked, this, [this, entry] {
        manualBox->removeWidget(entry);
        // Must leave the list before the deletion, or probeResults would read a deleted entry.
        manualEntries.removeOne(entry);
        entry->deleteLater(); // the click that asked is still running in it
        adjustSize();
        update();
    });
}

// Entries never tried or failed are included too, so callers must look at connected before using a
// result.
QVector<NetworkProbeResult> NetworkSpectrometerProbeDialog::probeResults() const
{
    QVector<NetworkProbeResult> results;
    for (const ManualInputItem *entry : manualEntries)
        results.append(entry->probeResult());
    for (const AutoProbeItem *entry : autoEntries)
        results.append(entry->probeResult());
    return results;
}
