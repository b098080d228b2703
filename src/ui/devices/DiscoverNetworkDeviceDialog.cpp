/*
 * Lists the network spectrometers that announce themselves over UDP and connects or disconnects
 * them on request. Datagrams arrive on one socket per card address and on an any-address socket.
 * Both paths end in handleDatagram, which parses the announcement into deviceMap and notes a card
 * lying in another subnet. updateDeviceInfo then rebuilds the table from a copy of that map.
 * Button clicks first pass through changeIP, then run connectDevice or disconnectDevice on a pool
 * thread while a nested event loop keeps the window alive. deviceMap is shared with those threads
 * under deviceMutex, whereas sockets, table and mismatchMap belong to the GUI thread.
 */
#include "ui/devices/DiscoverNetworkDeviceDialog.h"
#include "ui/widgets/DialogCloseButton.h"
#include "measurement/SessionSpectrometers.h"
#include "ui/widgets/ColumnTitles.h"

#include "app/FixedWaits.h"
#include "devices/spectrometer/NetworkAnnouncement.h"
#include "ui/widgets/Prompter.h"
#include "app/WaitProcessingEvents.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QNetworkDatagram>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimerEvent>
#include <QUdpSocket>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <atomic>
#include <memory>

namespace {
constexpr int kRescanMs = 2000;
constexpr int kRefreshMs = 1000;
// One budget for both address tool runs of a changeIP call together, not for each of them.
constexpr int kToolBudgetMs = 30000;
constexpr int kSettleMs = 1000;
const char *const kNetworkModel = "LX8840";

// Any value other than 1, 2 or 3 reads as not connected, so an unexpected state still gets a text.
QString stateText(int state)
{
    switch (state) {
    case 1: return QCoreApplication::translate("DiscoverNetworkDeviceDialog", "连接中...");
    case 2: return QCoreApplication::translate("DiscoverNetworkDeviceDialog", "已连接");
    case 3: return QCoreApplication::translate("DiscoverNetworkDeviceDialog", "断开连接中...");
    default: return QCoreApplication::translate("DiscoverNetworkDeviceDialog", "未连接");
    }
}

// Names the action a click would start, so state 2 gives "disconnect" here where stateText gives
// "connected".
QString buttonText(int state)
{
    switch (state) {
    case 1: return QCoreApplication::translate("DiscoverNetworkDeviceDialog", "连接中...");
    case 2: return QCoreApplication::translate("DiscoverNetworkDeviceDialog", "断开连接");
    case 3: return QCoreApplication::translate("DiscoverNetworkDeviceDialog", "断开连接中...");
    default: return QCoreApplication::translate("DiscoverNetworkDeviceDialog", "连接");
    }
}

int firstOctet(const QString &address)
{
    bool ok = false;
    const quint32 v = QHostAddress(address).toIPv4Address(&ok);
    return ok ? int(v >> 24) : 0;
}
} // namespace

// Both kinds of socket deliver only once the event loop runs, so the card list filled by
// bindNetworkInterfaces is in place before the first any-address datagram is matched against it.
DiscoverNetworkDeviceDialog::DiscoverNetworkDeviceDialog(SessionSpectrometers &spectrometers, QWidget *parent, quint16 udpPort)
    : QDialog(parent), udpPort(udpPort),
      spectrometers(spectrometers)
{
    setWindowTitle(tr("网络光谱仪管理"));
    setMinimumWidth(700);
    auto *layout = new QVBoxLayout(this);
    deviceTable = new QTableWidget(0, 6, this);
    deviceTable->setHorizontalHeaderLabels({tr("型号"), tr("序列号"), tr("设备IP"),
                                            tr("端口"), tr("状态"), QString()});
    deviceTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    deviceTable->setAlternatingRowColors(true);
    deviceTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    keepColumnTitlesWhole(deviceTable);
    layout->addWidget(deviceTable);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    connectAllButton = new QPushButton(tr("全部连接"), this);
    disconnectAllButton = new QPushButton(tr("全部断开"), this);
    buttons->addWidget(connectAllButton);
    buttons->addWidget(disconnectAllButton);
    layout->addLayout(buttons);

    // Broadcasts reach only a socket bound to the any-address.
    anySocket = new QUdpSocket(this);
    // Address sharing lets this socket and the per-card sockets hold the same port side by side. A
    // failed bind is only logged, and the per-card sockets go on without it.
    if (anySocket->bind(QHostAddress(QHostAddress::AnyIPv4), udpPort,
                        QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        connect(anySocket, &QUdpSocket::readyRead, this, &DiscoverNetworkDeviceDialog::onAnyAddressReadyRead);
    else
        qDebug().noquote() << QStringLiteral("绑定失败:") << QStringLiteral("0.0.0.0");

    bindNetworkInterfaces();
    rescanTimerId = startTimer(FixedWaits::ms(kRescanMs), Qt::CoarseTimer);
    connect(connectAllButton, &QPushButton::clicked, this, &DiscoverNetworkDeviceDialog::onAllConnectBtnClicked);
    connect(disconnectAllButton, &QPushButton::clicked, this, &DiscoverNetworkDeviceDialog::onAllDisconnectBtnClicked);
    addDialogCloseButton(this);
}

// Blocks until each recorded task has returned. Table updates the tasks have queued on this object
// by then are dropped with it.
DiscoverNetworkDeviceDialog::~DiscoverNetworkDeviceDialog()
{
    // The tasks read this dialog's device map.
    for (QFuture<QString> &task : tasks)
        task.waitForFinished();
}

void DiscoverNetworkDeviceDialog::setClock(Clock c)
{
    std::lock_guard<std::mutex> guard(clockMutex);
    clock = std::move(c);
}

void DiscoverNetworkDeviceDialog::setAddressTool(const QString &program)
{
    addressTool = program;
}

// The clock runs while clockMutex is held, and parseAnnouncement and disconnectDevice call this
// with deviceMutex held too. The lock order is therefore deviceMutex, then clockMutex; a clock
// that called devices() would deadlock there.
qint64 DiscoverNetworkDeviceDialog::now() const
{
    std::lock_guard<std::mutex> guard(clockMutex);
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

// Returns a copy, so callers can walk the devices without holding the lock while pool threads
// change the map.
QMap<QString, DiscoveredNetworkDevice> DiscoverNetworkDeviceDialog::devices() const
{
    std::lock_guard<std::mutex> guard(deviceMutex);
    return deviceMap;
}

QMap<QString, QSet<QString>> DiscoverNetworkDeviceDialog::mismatches() const
{
    QMap<QString, QSet<QString>> out;
    for (const auto &entry : mismatchMap)
        out.insert(entry.first, entry.second.devices);
    return out;
}

bool DiscoverNetworkDeviceDialog::isSubnetMismatch(const QString &cardAddress, const QString &deviceAddress)
{
    return cardAddress.startsWith(QLatin1String("169.254.")) || firstOctet(deviceAddress) != firstOctet(cardAddress);
}

// Brings the per-card sockets in line with the addresses present now: new ones are bound, known
// ones kept, vanished ones closed. Running it repeatedly is harmless, and the rescan timer relies
// on that to follow cards being plugged in, removed or re-addressed.
void DiscoverNetworkDeviceDialog::bindNetworkInterfaces()
{
    cards = NetworkCards::list();
    QSet<QString> seen;
    for (const NetworkCard &card : cards) {
        for (const QHostAddress &address : card.addresses) {
            if (address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            const QString text = address.toString();
            // Name and address together form the key, so a card with two addresses gets two
            // sockets, and a changed address counts as one key gone and another new.
            const QString key = card.name + "_" + text;
            seen.insert(key);
            if (cardSockets.contains(key))
                continue;
            auto *socket = new QUdpSocket(this);
            // Only a successful bind enters the map. An address that failed is therefore tried
            // again at the next rescan.
            if (socket->bind(address, udpPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
                cardSockets.insert(key, socket);
                // onUDPReadyRead serves all per-card sockets and learns from these two properties
                // which card heard the datagram.
                socket->setProperty("network_card_name", card.name);
                socket->setProperty("network_card_local_ip", text);
                qDebug().noquote() << QStringLiteral("绑定新网卡 socket:") << key;
                connect(socket, &QUdpSocket::readyRead, this, &DiscoverNetworkDeviceDialog::onUDPReadyRead);
            } else {
                qDebug().noquote() << QStringLiteral("绑定失败:") << text;
                socket->deleteLater();
            }
        }
    }
    // keys() returns a separate list, so taking entries out of the map inside the loop does not
    // disturb the iteration.
    for (const QString &key : cardSockets.keys()) {
        if (seen.contains(key))
            continue;
        qDebug().noquote() << QStringLiteral("接口已断开，移除 socket:") << key;
        QUdpSocket *socket = cardSockets.take(key);
        socket->close();
        socket->deleteLater();
    }
}

// Works only as a slot, because sender() identifies the socket; a direct call finds none and
// returns.
void DiscoverNetworkDeviceDialog::onUDPReadyRead()
{
    auto *socket = qobject_cast<QUdpSocket *>(sender());
    if (!socket || !socket->hasPendingDatagrams())
        return;
    // Read even while paused: a datagram left unread would silence the socket for good.
    const QNetworkDatagram datagram = socket->receiveDatagram();
    if (paused)
        return;
    handleDatagram(datagram, socket->property("network_card_name").toString(),
                   socket->property("network_card_local_ip").toString());
}

// Finds the receiving card by interface index, then picks one of its IPv4 addresses to stand for
// it. As in onUDPReadyRead, the datagram is taken off the socket before the pause is checked.
void DiscoverNetworkDeviceDialog::onAnyAddressReadyRead()
{
    if (!anySocket->hasPendingDatagrams())
        return;
    const QNetworkDatagram datagram = anySocket->receiveDatagram();
    if (paused)
        return;
    const QString device = NetworkAnnouncement::deviceAddress(datagram.senderAddress().toString());
    for (const NetworkCard &card : cards) {
        if (card.index != int(datagram.interfaceIndex()))
            continue;
        QString chosen;
        for (const QHostAddress &address : card.addresses) {
            if (address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (chosen.isEmpty())
                chosen = address.toString();
            if (!isSubnetMismatch(address.toString(), device)) {
                chosen = address.toString();
                break;
            }
        }
        if (!chosen.isEmpty()) {
            handleDatagram(datagram, card.name, chosen);
            return;
        }
    }
    qDebug() << "datagram on no listed card dropped:" << datagram.senderAddress().toString()
             << datagram.interfaceIndex();
}

// Common end of both receive paths. A datagram without the tag or with a malformed body stops
// here, so only a whole announcement can mark a card as mismatched.
void DiscoverNetworkDeviceDialog::handleDatagram(const QNetworkDatagram &datagram, const QString &cardName,
                                                 const QString &cardAddress)
{
    const QByteArray data = datagram.data();
    const QString sender = datagram.senderAddress().toString();
    qDebug() << data << sender << datagram.senderPort() << "network card name:" << cardName
             << " network card ip:" << cardAddress;
    if (!NetworkAnnouncement::hasTag(data)) {
        qDebug() << "Format error";
        return;
    }
    const QString device = NetworkAnnouncement::deviceAddress(sender);
    if (!parseAnnouncement(NetworkAnnouncement::body(data), device))
        return;
    // While a card is being re-addressed the check waits for the next announcement.
    if (changingAddress || !isSubnetMismatch(cardAddress, device))
        return;
    // One entry per card name: a card heard again keeps the address it was first
    // recorded with, and only the device of its latest mismatched announcement.
    auto entry = mismatchMap.find(cardName);
    if (entry == mismatchMap.end())
        entry = mismatchMap.emplace(cardName, MismatchEntry{cardAddress, {}}).first;
    entry->second.devices = QSet<QString>{device};
}

// Returns true only for a whole announcement. The device is keyed by its address, so repeated
// announcements update one entry instead of adding more.
bool DiscoverNetworkDeviceDialog::parseAnnouncement(const QString &body, const QString &deviceAddress)
{
    // The items before a malformed one are kept; only a whole announcement counts as heard.
    NetworkAnnouncement::Items items;
    const bool whole = NetworkAnnouncement::parseItems(body, &items);
    {
        std::lock_guard<std::mutex> guard(deviceMutex);
        // The announcement only decides whether a model is shown; the text itself is fixed.
        if (items.hasModel)
            deviceMap[deviceAddress].model = QStringLiteral("Rivo");
        if (items.hasSerial)
            deviceMap[deviceAddress].serialNumber = items.serial;
        // A device known only from a malformed announcement keeps lastHeard at 0. By wall-clock
        // time its age is then far beyond kVisibleMs, so it gets no row.
        if (!whole)
            return false;
        deviceMap[deviceAddress].lastHeard = now();
    }
    if (!isVisible())
        emit networkDeviceFound();
    // Runs at once on the GUI thread and is queued from any other. The lock must already be
    // released here, because updateDeviceInfo takes deviceMutex again through devices() and the
    // mutex is not recursive.
    QMetaObject::invokeMethod(this, [this] { updateDeviceInfo(); }, Qt::AutoConnection);
    return true;
}

// The address travels with the button, so a click finds its device even after sorting or removal
// has changed the row numbers. The button has no parent until setCellWidget hands it to the table.
QPushButton *DiscoverNetworkDeviceDialog::makeRowButton(const QString &address)
{
    auto *button = new QPushButton(tr("连接"));
    button->setProperty("ip", address);
    connect(button, &QPushButton::clicked, this, &DiscoverNetworkDeviceDialog::onConnectBtnClicked);
    return button;
}

// The row starts with the "not connected" text; a later updateDeviceInfo pass finds it by its
// address and sets status and button from the device state.
void DiscoverNetworkDeviceDialog::addRow(const QString &address, const DiscoveredNetworkDevice &device)
{
    const int row = deviceTable->rowCount();
    deviceTable->insertRow(row);
    deviceTable->setItem(row, 0, new QTableWidgetItem(device.model));
    deviceTable->setItem(row, 1, new QTableWidgetItem(device.serialNumber));
    deviceTable->setItem(row, 2, new QTableWidgetItem(address));
    deviceTable->setItem(row, 3, new QTableWidgetItem(QString::number(device.port)));
    deviceTable->setItem(row, 4, new QTableWidgetItem(stateText(0)));
    deviceTable->setCellWidget(row, 5, makeRowButton(address));
}

// Adds, updates and removes rows to match the device map. The refresh timer is stopped first and
// restarted only if rows remain, so an empty table ends the cycle until an announcement or a
// finished task calls this again.
void DiscoverNetworkDeviceDialog::updateDeviceInfo()
{
    if (refreshTimerId != 0) {
        killTimer(refreshTimerId);
        refreshTimerId = 0;
    }
    const QMap<QString, DiscoveredNetworkDevice> snapshot = devices();
    for (auto it = snapshot.constBegin(); it != snapshot.constEnd(); ++it) {
        const QString &address = it.key();
        const DiscoveredNetworkDevice &device = it.value();
        const qint64 age = now() - device.lastHeard;
        // A connected device stays listed however long it is silent. Others expire: last heard at
        // 10000, a device is shown at 14999 (age 4999) and gone at 15000 (age 5000). A negative
        // age, after the clock was set back, hides it too.
        const bool shown = device.state != 0 || (age >= 0 && age < kVisibleMs);
        const QList<QTableWidgetItem *> found = deviceTable->findItems(address, Qt::MatchExactly);
        if (found.isEmpty()) {
            if (shown) {
                addRow(address, device);
                deviceTable->viewport()->update();
            }
            continue;
        }
        const int row = found.first()->row();
        if (!shown) {
            // Only the row goes. The map keeps the entry, so the device is still among those
            // runAll handles.
            deviceTable->removeRow(row);
            continue;
        }
        if (QTableWidgetItem *status = deviceTable->item(row, 4))
            status->setText(stateText(device.state));
        auto *button = qobject_cast<QPushButton *>(deviceTable->cellWidget(row, 5));
        if (!button) {
            button = makeRowButton(address);
            deviceTable->setCellWidget(row, 5, button);
        }
        button->setText(buttonText(device.state));
        deviceTable->viewport()->update();
    }
    if (deviceTable->rowCount() == 0) {
        emit networkDeviceUnavailable();
    } else {
        refreshTimerId = startTimer(FixedWaits::ms(kRefreshMs), Qt::CoarseTimer);
        // Sorting by serial number moves rows, which is why each pass looks them up by address
        // again.
        deviceTable->sortItems(1, Qt::AscendingOrder);
    }
}

// Runs on a pool thread when started from the buttons, so it touches no widget and passes the
// table update to the GUI thread. The lock is dropped while the device opens, which keeps the
// table refresh from stalling. An empty result means success, an unknown address or a device
// already connected; other outcomes return a message for the operator.
QString DiscoverNetworkDeviceDialog::connectDevice(QString deviceAddress)
{
    int port = 0;
    {
        std::lock_guard<std::mutex> guard(deviceMutex);
        const auto found = deviceMap.constFind(deviceAddress);
        if (found == deviceMap.constEnd() || found->state == 2)
            return QString();
        port = found->port;
    }
    const int index = spectrometers.connections().addNetworkDevice(kNetworkModel, deviceAddress.toLocal8Bit().constData(), port);
    QStringList keys;
    const int code = spectrometers.connections().open(index, keys);
    QString message;
    // A zero code without keys is not a success: disconnectDevice later needs the first key to
    // close the device.
    if (code == 0 && !keys.isEmpty()) {
        {
            std::lock_guard<std::mutex> guard(deviceMutex);
            // If the map was cleared while the device was opening, this creates a fresh entry with
            // default values.
            DiscoveredNetworkDevice &device = deviceMap[deviceAddress];
            device.state = 2;
            device.deviceKey = keys.first();
        }
        emit networkDeviceConnected(keys);
    } else if (SpectrometerConnections::isOpenTimeout(code)) {
        message = tr("The timeout did not connect.");
    } else {
        message = QStringLiteral("%1[%2]").arg(tr("打开设备失败")).arg(code);
    }
    QMetaObject::invokeMethod(this, [this] { updateDeviceInfo(); }, Qt::AutoConnection);
    return message;
}

// Counterpart of connectDevice with the same threading, locking and return convention. If closing
// fails, state and key stay as they were, so the device remains listed as connected and can be
// tried again.
QString DiscoverNetworkDeviceDialog::disconnectDevice(QString deviceAddress)
{
    QString key;
    {
        std::lock_guard<std::mutex> guard(deviceMutex);
        const auto found = deviceMap.constFind(deviceAddress);
        if (found == deviceMap.constEnd() || found->state == 0)
            return QString();
        key = found->deviceKey;
    }
    const int code = spectrometers.connections().close(key).code;
    QString message;
    if (code != 0) {
        message = QStringLiteral("%1[%2]").arg(tr("关闭设备失败")).arg(code);
    } else {
        {
            std::lock_guard<std::mutex> guard(deviceMutex);
            DiscoveredNetworkDevice &device = deviceMap[deviceAddress];
            device.state = 0;
            // Restarts the visibility period. Without it, a device that was silent while connected
            // would lose its row as soon as its state became 0.
            device.lastHeard = now();
        }
        emit networkDeviceDisconnected(QStringList{key});
    }
    QMetaObject::invokeMethod(this, [this] { updateDeviceInfo(); }, Qt::AutoConnection);
    return message;
}

void DiscoverNetworkDeviceDialog::onConnectBtnClicked(bool)
{
    // The button can be deleted while changeIP or the loop below processes events, since both may
    // lead to its row being removed. The guarded pointer then turns null and is tested before each
    // later use.
    QPointer<QPushButton> button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    button->setEnabled(false);
    const QString address = button->property("ip").toString();
    int state = 0;
    {
        std::lock_guard<std::mutex> guard(deviceMutex);
        const auto found = deviceMap.constFind(address);
        if (found == deviceMap.constEnd())
            return;
        state = found->state;
    }
    // False means no task may start now: the operator declined, the change failed, or it succeeded
    // and the device has to be heard again first.
    if (!changeIP(address)) {
        if (button)
            button->setEnabled(true);
        return;
    }
    QFuture<QString> task = state != 0 ? QtConcurrent::run(this, &DiscoverNetworkDeviceDialog::disconnectDevice, address)
                                       : QtConcurrent::run(this, &DiscoverNetworkDeviceDialog::connectDevice, address);
    // Recorded so that the destructor can wait for the task if the dialog goes away while it runs.
    tasks.append(task);
    QEventLoop loop;
    QFutureWatcher<QString> watcher;
    connect(&watcher, &QFutureWatcher<QString>::finished, &loop, [&] {
        if (button)
            button->setEnabled(true);
        loop.quit();
    });
    watcher.setFuture(task);
    // The watcher reports through the event loop, so a task that ends between this check and
    // exec() still ends the loop. One already finished skips the loop, and the button is enabled
    // directly.
    if (!task.isFinished())
        loop.exec();
    else if (button)
        button->setEnabled(true);
    tasks.removeOne(task);
    const QString message = task.result();
    if (!message.isEmpty())
        Prompter::instance()->critical(this, tr("错误"), message);
}

void DiscoverNetworkDeviceDialog::onAllConnectBtnClicked(bool)
{
    runAll(true);
}

void DiscoverNetworkDeviceDialog::onAllDisconnectBtnClicked(bool)
{
    runAll(false);
}

// Starts one task per known device and waits for all of them in a nested loop. The dialog is
// disabled meanwhile, but timers and announcements are still served.
void DiscoverNetworkDeviceDialog::runAll(bool connecting)
{
    const QStringList addresses = devices().keys();
    if (addresses.isEmpty())
        return;
    QPushButton *button = connecting ? connectAllButton : disconnectAllButton;
    setEnabled(false);
    button->setText(connecting ? tr("正在连接...") : tr("正在断开连接..."));
    // Counts the addresses still outstanding. With three of them and one turned down by changeIP
    // it goes from 3 to 2, and the two finished tasks bring it to 0, which quits the loop.
    std::atomic<int> counter{int(addresses.size())};
    QEventLoop loop;
    // Owns the watchers. Declared after the counter and the loop, it is destroyed before them, so
    // no watcher outlives what its handler refers to.
    auto holder = std::make_unique<QObject>();
    for (const QString &address : addresses) {
        if (connecting && !changeIP(address)) {
            counter.fetch_sub(1);
            continue;
        }
        auto *watcher = new QFutureWatcher<QString>(holder.get());
        connect(watcher, &QFutureWatcher<QString>::finished, &loop, [&counter, &loop] {
            if (counter.fetch_sub(1) - 1 <= 0)
                loop.quit();
        });
        QFuture<QString> task = connecting ? QtConcurrent::run(this, &DiscoverNetworkDeviceDialog::connectDevice, address)
                                           : QtConcurrent::run(this, &DiscoverNetworkDeviceDialog::disconnectDevice, address);
        tasks.append(task);
        watcher->setFuture(task);
    }
    // Tasks may already have been counted down while changeIP processed events for a later
    // address. If none is left, nothing would quit the loop any more, so it must not be entered.
    if (counter.load() > 0)
        loop.exec();
    tasks.clear();
    button->setText(connecting ? tr("全部连接") : tr("全部断开"));
    setEnabled(true);
}

// Succeeds only if the tool starts, ends within the budget and exits normally with code 0. Elapsed
// time is added to *spentMs, so the caller can give the next run what remains: of 30000 ms, a
// first run of 12000 leaves 18000.
bool DiscoverNetworkDeviceDialog::runAddressTool(const QStringList &arguments, int budgetMs, qint64 *spentMs)
{
    QElapsedTimer timer;
    timer.start();
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(addressTool, arguments, QIODevice::ReadWrite);
    // The lower bound of 1 matters because QProcess takes a timeout of -1 as waiting without
    // limit, and the remaining budget can drop to zero or below.
    bool ok = tool.waitForStarted(qMax(1, budgetMs)) &&
              tool.waitForFinished(qMax(1, budgetMs - int(timer.elapsed()))) &&
              tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (tool.state() != QProcess::NotRunning) { // out of time: it must not linger
        tool.kill();
        tool.waitForFinished();
        ok = false;
    }
    *spentMs += timer.elapsed();
    return ok;
}

// Answers true only if no mismatch is recorded for the device, so the caller may go on. Otherwise
// it asks the operator, sets address and default route of the card, and answers false even on
// success, as all that was known about devices is then discarded.
bool DiscoverNetworkDeviceDialog::changeIP(QString deviceAddress)
{
    // The prompts and the settling wait below process events, so announcements keep arriving. The
    // flag stops them from changing mismatchMap meanwhile, and Reset clears it on each way out.
    changingAddress = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{changingAddress};

    // The map is ordered by descending name, so if two cards list the device, the one whose name
    // sorts last is handled first.
    auto card = mismatchMap.begin();
    while (card != mismatchMap.end() && !card->second.devices.contains(deviceAddress))
        ++card;
    if (card == mismatchMap.end())
        return true;
    // Copied because the entry is erased below while the name is still needed for the closing
    // message.
    const QString cardName = card->first;
    const QString cardAddress = card->second.cardAddress;
    const auto answer = Prompter::instance()->question(
        this, tr("提示"),
        tr("设备 IP[%1] 与网卡[%2] IP[%3]不在同一子网下,无法正常连接,是否立即修改？")
            .arg(deviceAddress, cardName, cardAddress),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;

    const QString failure = tr("设置IP失败，请使用管理员权限运行软件后重试。或者手动修改网卡[%1]IP").arg(cardName);
    // The prefix comes from an outside sender: only a well-formed IPv4 address builds one.
    bool ipv4 = false;
    QHostAddress(deviceAddress).toIPv4Address(&ipv4);
    // Requiring three dots ensures that cutting after the last one leaves exactly three octets.
    if (!ipv4 || deviceAddress.count('.') != 3) {
        Prompter::instance()->critical(this, tr("失败"), failure);
        return false;
    }
    const QString prefix = deviceAddress.left(deviceAddress.lastIndexOf('.') + 1);
    const QString newAddress = prefix + "2";
    const QString gateway = prefix + "1";
    const int budget = FixedWaits::ms(kToolBudgetMs);
    qint64 spent = 0;
    // The route is set only after the address was accepted, and it gets the time the first run
    // left over.
    const bool changed =
        runAddressTool({"-4", "address", "replace", newAddress + "/8", "dev", cardName}, budget, &spent) &&
        runAddressTool({"-4", "route", "replace", "default", "via", gateway, "dev", cardName, "metric", "1024"},
                       budget - int(spent), &spent);
    if (!changed) {
        Prompter::instance()->critical(this, tr("失败"), failure);
        return false;
    }
    mismatchMap.erase(cardName);
    waitProcessingEvents(FixedWaits::ms(kSettleMs));
    Prompter::instance()->information(this, tr("信息"),
                                      tr("修改网卡[%1]IP成功,新IP为[%2]。").arg(cardName, newAddress));
    // The sockets are bound to addresses from before the change. With the map empty, the next
    // rescan binds each present address anew, and devices reappear once they announce themselves
    // again.
    mismatchMap.clear();
    for (QUdpSocket *socket : cardSockets) {
        socket->close();
        socket->deleteLater();
    }
    cardSockets.clear();
    {
        std::lock_guard<std::mutex> guard(deviceMutex);
        deviceMap.clear();
    }
    deviceTable->setRowCount(0);
    return false;
}

// While paused, both receive slots still drain their sockets but drop the datagrams. No lastHeard
// advances, so devices that are not connected leave the table after kVisibleMs.
void DiscoverNetworkDeviceDialog::event_start_find_usb_device()
{
    paused = true;
}

void DiscoverNetworkDeviceDialog::event_find_device_finish()
{
    paused = false;
}

// An idle refresh timer has id 0, which no running timer uses, so the comparison cannot match by
// accident.
void DiscoverNetworkDeviceDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == refreshTimerId)
        updateDeviceInfo();
    else if (event->timerId() == rescanTimerId)
        bindNetworkInterfaces();
}

void DiscoverNetworkDeviceDialog::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}
