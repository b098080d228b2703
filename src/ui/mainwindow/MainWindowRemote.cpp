// The "远程控制" commands: the remote set-up windows of the two roles and the LIMS upload.
#include "ui/mainwindow/MainWindow.h"

#include "ui/devicepanel/DevicePanel.h"
#include "ui/remote/HttpConnectSetting.h"
#include "remote/RemoteLog.h"
#include "remote/RemoteManager.h"
#include "remote/RemoteProtocol.h"
#include "ui/remote/RemoteSettingWidget.h"
#include "ui/identification/SearchResultWidget.h"

#include <QAction>
#include <QPointer>

namespace {

// The identification page's result and the selected spectrometer as the upload reads them; a
// dialog that outlives the window reads an absent workbench.
class WindowLimsHost : public LimsHost
{
public:
    WindowLimsHost(SearchResultWidget *results, DevicePanel *device)
        : results(results), device(device)
    {
    }
    QString identificationResultText() const override
    {
        return results ? results->resultText() : QString();
    }
    QString spectrometerName() const override
    {
        return device ? device->selectedDeviceKey() : QString();
    }

private:
    // The window's pages: gone with the window.
    QPointer<SearchResultWidget> results;
    QPointer<DevicePanel> device;
};

} // namespace

void MainWindow::onTcpRemoteSetting()
{
    const QObject *from = sender();
    int role = RemoteRoleNone;
    if (from && from == action(WindowAction::tcpClientRemoteAct))
        role = RemoteRoleClient;
    else if (from && from == action(WindowAction::tcpServerRemoteAct))
        role = RemoteRoleServer;
    if (role == RemoteRoleNone) {
        qCDebug(remoteLog).noquote() << "MainWindow::onTcpRemoteSetting -> Where did it come from ?";
        return;
    }
    auto *panel = new RemoteSettingWidget(role, *remoteLink, nullptr);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // A top-level panel may outlive the window, never the link it acts on.
    connect(remoteLink.get(), &QObject::destroyed, panel, [panel] { delete panel; });
    panel->show();
}

void MainWindow::httpControlFunc()
{
    auto *dialog = new HttpConnectSetting(std::make_unique<WindowLimsHost>(ui.searchResultWidget, ui.devicePanel), nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->show();
}
