#pragma once

#include "remote/RemoteWindowHost.h"

#include <QPointer>

class DevicePanel;
class PeriodCollectWidget;
class QWidget;
class RemoteWindowActions;

// What a controller's requests show of the window: the remote state, the messages and toasts, and
// the commands its link enables.
class WindowRemoteStatusHost : public RemoteWindowHost
{
public:
    // The pages are watched, not owned; window is the bundle's: null once the window is going away.
    WindowRemoteStatusHost(RemoteWindowActions &actions, const QPointer<PeriodCollectWidget> &periodPage,
                           const QPointer<DevicePanel> &devicePage, const QPointer<QWidget> &window);

    void showRemoteStatus(const QString &text) override;
    void showCritical(const QString &title, const QString &text) override;
    void showInformation(const QString &title, const QString &text) override;
    void showToast(const QString &text) override;
    void enablePeriodicCollectStart() override;
    void enableRemoteAcquisition() override;

private:
    RemoteWindowActions &actions;
    QPointer<PeriodCollectWidget> periodPage;
    QPointer<DevicePanel> devicePage;
    // Null once detached, or once the window is gone: every request then finds no workbench.
    const QPointer<QWidget> &window;
};
