#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimerEvent;
class RemoteManager;

// The small window in which the operator gives this instance its remote-control role: it
// controls another instance (role 2, the client form: server address and port, "连接服务器",
// "断开连接"),
// or another instance controls it (any other role, the server form: listening port, "启动").
// It starts the role through the remote manager it is given, which owns the transports, and shows the
// connection state on its button. Closing it changes neither the role nor the connection.
class RemoteSettingWidget : public QWidget
{
    Q_OBJECT
public:
    RemoteSettingWidget(int role, RemoteManager &remote, QWidget *parent = nullptr);

private:
    friend struct RemoteSettingWidgetProbe;
    QLineEdit *serverAddressEdit = nullptr; // "服务器IP:"
    QLineEdit *serverPortEdit = nullptr;    // "服务器端口"
    QPushButton *connectButton = nullptr;
    QPushButton *disconnectButton = nullptr; // enabled while connected
    QLabel *localAddressLabel = nullptr;    // "本机IP:"
    QLineEdit *listenPortEdit = nullptr;    // "监听端口"
    QPushButton *listenButton = nullptr;

public Q_SLOTS:
    // The flag of a button's clicked signal is not used.
    void onListenBtn(bool checked = false);
    void onConnectServerBtn(bool checked = false);
    void onConnectServerFaild();
    void onDisconnectServerBtn(bool checked = false);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void buildClientForm();
    void buildServerForm();
    void showClientState();

    RemoteManager &link;
    int pollTimer = 0;
};
