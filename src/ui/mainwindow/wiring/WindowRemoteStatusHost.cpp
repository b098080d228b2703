/*
 * Passes a controller's requests on to the window's actions, its pages and the message widgets.
 * Status, toast and enabling requests first test the shared window pointer, so clearing that one
 * pointer stops them without a call on this host. The message boxes are raised without that test.
 */
#include "ui/mainwindow/wiring/WindowRemoteStatusHost.h"

#include "ui/acquisition/PeriodCollectWidget.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/wiring/RemoteWindowActions.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/Toast.h"

#include <QMessageBox>

// window is kept as a reference, so it must name a QPointer that outlives this host; a plain
// QWidget pointer would bind to a temporary and dangle. The two page pointers are copies.
WindowRemoteStatusHost::WindowRemoteStatusHost(RemoteWindowActions &actions,
                                               const QPointer<PeriodCollectWidget> &periodPage,
                                               const QPointer<DevicePanel> &devicePage,
                                               const QPointer<QWidget> &window)
    : actions(actions), periodPage(periodPage), devicePage(devicePage), window(window)
{
}

void WindowRemoteStatusHost::showRemoteStatus(const QString &text)
{
    if (window)
        actions.showRemoteState(text);
}

void WindowRemoteStatusHost::showCritical(const QString &title, const QString &text)
{
    Prompter::instance()->critical(nullptr, title, text, QMessageBox::Ok);
}

void WindowRemoteStatusHost::enablePeriodicCollectStart()
{
    if (window && periodPage)
        periodPage->enablePeriodStart();
}

void WindowRemoteStatusHost::enableRemoteAcquisition()
{
    if (!window)
        return;
    // The commands are enabled even when the device page does not exist; only the laser control
    // depends on it.
    actions.enableRemoteCollectCommands();
    if (devicePage)
        devicePage->remoteControls().enableRemoteLaser();
}

void WindowRemoteStatusHost::showInformation(const QString &title, const QString &text)
{
    Prompter::instance()->information(window, title, text, QMessageBox::Ok);
}

void WindowRemoteStatusHost::showToast(const QString &text)
{
    if (window)
        Toast::showTip(text, 2000, window);
}
