/*
 * One widget class with two forms: the client form connects this program to a remote server, the
 * server form lets it listen for other devices. The role given at construction decides which is
 * built, and both act through the RemoteManager handed in, which holds the actual connection
 * state. The client form learns of a failed attempt by a signal, but of a connection made or lost
 * by asking the manager on a timer. The server form changes its text once, when listening has
 * started.
 */
#include "ui/remote/RemoteSettingWidget.h"
#include "ui/widgets/DialogCloseButton.h"

#include "app/AddressCheck.h"
#include "app/ConfigManager.h"
#include "ui/widgets/Prompter.h"
#include "remote/RemoteManager.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimerEvent>

namespace {
// Milliseconds between two looks at the connection, so a change appears on the client form about
// half a second later at most while the event loop runs freely.
const int PollMs = 500;
}

// The manager is kept by reference and must outlive the widget. A role other than RemoteRoleClient
// gives the server form.
RemoteSettingWidget::RemoteSettingWidget(int role, RemoteManager &remote, QWidget *parent)
    : QWidget(parent), link(remote)
{
    if (role == RemoteRoleClient)
        buildClientForm();
    else
        buildServerForm();
    addDialogCloseButton(this);
}

void RemoteSettingWidget::buildClientForm()
{
    setWindowTitle(tr("我控制其他设备"));
    auto *form = new QFormLayout(this);
    serverAddressEdit = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    serverAddressEdit->setObjectName("serverAddressEdit");
    serverPortEdit = new QLineEdit(QStringLiteral("9235"), this);
    serverPortEdit->setObjectName("serverPortEdit");
    RemoteManager *remote = &link;
    // Both questions are needed because the same manager can also be the server; a connection
    // counts here only in the client role.
    const bool connected = remote->isClient() && remote->isConnected();
    connectButton = new QPushButton(connected ? tr("已连接") : tr("连接服务器"), this);
    connectButton->setObjectName("connectButton");
    form->addRow(tr("服务器IP:"), serverAddressEdit);
    form->addRow(tr("服务器端口"), serverPortEdit);
    disconnectButton = new QPushButton(tr("断开连接"), this);
    disconnectButton->setObjectName("disconnectButton");
    disconnectButton->setEnabled(connected);
    form->addRow(connectButton);
    form->addRow(disconnectButton);
    connect(connectButton, &QPushButton::clicked, this, &RemoteSettingWidget::onConnectServerBtn);
    connect(disconnectButton, &QPushButton::clicked, this, &RemoteSettingWidget::onDisconnectServerBtn);
    connect(remote, &RemoteManager::connectServerFiald, this, &RemoteSettingWidget::onConnectServerFaild);
    // A panel opened on a connection follows its end as well.
    if (connected)
        pollTimer = startTimer(PollMs);
}

void RemoteSettingWidget::buildServerForm()
{
    setWindowTitle(tr("其他设备控制我"));
    auto *form = new QFormLayout(this);
    // The server serves the address the settings give (loopback unless the operator opened it).
    const QString address = ConfigManager::getInstance()->getRemoteListenAddress();
    localAddressLabel = new QLabel(address, this);
    localAddressLabel->setObjectName("localAddressLabel");
    localAddressLabel->setToolTip(tr("其他设备要控制本机时，请在设置中把 [Remote] listen_address 和 allowed_peers "
                                     "改为本机网卡地址和允许的对端地址"));
    listenPortEdit = new QLineEdit(QStringLiteral("9235"), this);
    listenPortEdit->setObjectName("listenPortEdit");
    // A panel opened while the manager already listens starts with the waiting text, and a click
    // on its button then ends at the first check of onListenBtn().
    const bool serving = link.isServer();
    listenButton = new QPushButton(serving ? tr("等待连接中") : tr("启动"), this);
    listenButton->setObjectName("listenButton");
    form->addRow(tr("本机IP:"), localAddressLabel);
    form->addRow(tr("监听端口"), listenPortEdit);
    form->addRow(listenButton);
    connect(listenButton, &QPushButton::clicked, this, &RemoteSettingWidget::onListenBtn);
}

void RemoteSettingWidget::onConnectServerBtn(bool checked)
{
    Q_UNUSED(checked);
    RemoteManager *remote = &link;
    if (remote->isClient() && remote->isConnected())
        return;
    const QString address = serverAddressEdit->text();
    const QString port = serverPortEdit->text();
    // The check answers 1 for the address and 2 for the port. toUShort() below gives 0 for text it
    // cannot read and is not asked whether it succeeded, so it relies on this check having come
    // first.
    switch (validateIpAndPort(address, port)) {
    case 1:
        Prompter::instance()->critical(this, windowTitle(), QStringLiteral("Wrong IP Address."), QMessageBox::Ok);
        return;
    case 2:
        Prompter::instance()->critical(this, windowTitle(), QStringLiteral("Wrong Port Number."), QMessageBox::Ok);
        return;
    default:
        break;
    }
    // Set before the connect call, so that a failure reported during that call can put the old
    // text back without being overwritten afterwards.
    connectButton->setText(tr("连接中..."));
    remote->connectToServer(address, port.toUShort(nullptr, 10));
    // A nonzero id means the timer already runs, from an earlier attempt or from opening on a live
    // connection. Starting another would overwrite the id, and timerEvent() would ignore the first
    // one's ticks.
    if (!pollTimer)
        pollTimer = startTimer(PollMs);
}

// Resets the text directly, because showClientState() leaves a connecting text alone and the
// button would otherwise go on showing a pending attempt.
void RemoteSettingWidget::onConnectServerFaild()
{
    if (connectButton)
        connectButton->setText(tr("连接服务器"));
    if (disconnectButton)
        disconnectButton->setEnabled(false);
}

// Refreshes the form at once instead of waiting for the next tick.
void RemoteSettingWidget::onDisconnectServerBtn(bool checked)
{
    Q_UNUSED(checked);
    link.disconnectFromServer();
    showClientState();
}

void RemoteSettingWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != pollTimer || !connectButton)
        return;
    showClientState();
}

void RemoteSettingWidget::showClientState()
{
    RemoteManager *remote = &link;
    const bool connected = remote->isClient() && remote->isConnected();
    // An unconnected form keeps its connecting text, so a tick during a pending attempt does not
    // reset it, while a connected text whose link has ended returns to the connect text. The test
    // looks for one translated string inside another, so a translation of the shorter text must
    // occur within that of the longer one.
    if (connected)
        connectButton->setText(tr("已连接"));
    else if (!connectButton->text().contains(tr("连接中")))
        connectButton->setText(tr("连接服务器"));
    disconnectButton->setEnabled(connected);
}

void RemoteSettingWidget::onListenBtn(bool checked)
{
    Q_UNUSED(checked);
    RemoteManager *remote = &link;
    if (remote->isServer())
        return;
    const QString port = listenPortEdit->text();
    // Only the port is asked of the address rule; the listening address comes from the settings.
    if (validateIpAndPort(QStringLiteral("127.0.0.1"), port) != 0) {
        Prompter::instance()->critical(this, windowTitle(), QStringLiteral("Wrong Port Number."), QMessageBox::Ok);
        return;
    }
    // On failure the button keeps its start text, so the operator can correct the cause and click
    // again.
    if (!remote->startListen(port.toUShort(nullptr, 10))) {
        Prompter::instance()->critical(this, windowTitle(), remote->lastListenError(), QMessageBox::Ok);
        return;
    }
    listenButton->setText(tr("等待连接中"));
    remote->windowHost().showRemoteStatus(tr("等待连接中"));
}
