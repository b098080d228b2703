/*
 * Turns a controller's acquisition requests into calls on the window's commands and reads the
 * outcome back from the workbench state that those commands share. While the bundle's window
 * pointer is null, queries answer idle, Raman or false, and requests do nothing. A start is judged
 * by the state right after the command returns, so a state set only later would read as not
 * started.
 */
#include "ui/mainwindow/wiring/WindowRemoteAcquisitionHost.h"

#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/wiring/RemoteWindowActions.h"
#include "ui/widgets/AcquisitionCommands.h"

// The page pointer is copied, but window is kept by reference: the QPointer passed in has to
// outlive this object, and a temporary would leave the reference dangling.
WindowRemoteAcquisitionHost::WindowRemoteAcquisitionHost(WorkbenchState &state, AcquisitionCommands &commands,
                                                         RemoteWindowActions &actions,
                                                         const QPointer<DevicePanel> &devicePage,
                                                         const QPointer<QWidget> &window)
    : workbench(state), commands(commands), actions(actions), devicePage(devicePage), window(window)
{
}

int WindowRemoteAcquisitionHost::collectState() const
{
    return window ? workbench.collectState() : int(COLLECT_IDLE);
}

int WindowRemoteAcquisitionHost::runningMode() const
{
    return window ? workbench.runningMode() : int(RUNNING_MODE_RAMAN);
}

bool WindowRemoteAcquisitionHost::lightSaveShown() const
{
    return window && actions.lightReferenceOffered();
}

RemoteStart WindowRemoteAcquisitionHost::singleCollect()
{
    RemoteStart start;
    if (!window)
        return start;
    // Cleared before the command, or a refusal left by an earlier one would be reported as the
    // reason for this one.
    workbench.setLastCommandRefusal(QString());
    commands.singleCollect();
    start.started = workbench.collectState() == COLLECT_SINGLE;
    start.refusal = workbench.lastCommandRefusal();
    return start;
}

RemoteStart WindowRemoteAcquisitionHost::continueCollect()
{
    RemoteStart start;
    if (!window)
        return start;
    workbench.setLastCommandRefusal(QString());
    commands.continueCollect();
    start.started = workbench.collectState() == COLLECT_CONTINUOUS;
    start.refusal = workbench.lastCommandRefusal();
    return start;
}

void WindowRemoteAcquisitionHost::stopContinueCollect()
{
    if (window)
        commands.continueCollect();
}

void WindowRemoteAcquisitionHost::changeRunningMode(int mode)
{
    if (!window)
        return;
    actions.chooseRunningMode(RUNNING_MODE(mode));
}

void WindowRemoteAcquisitionHost::saveDarkReference()
{
    if (window)
        commands.signalDarkCollect();
}

void WindowRemoteAcquisitionHost::saveLightReference()
{
    if (window)
        commands.lightCollect();
}

void WindowRemoteAcquisitionHost::setCollectState(int state)
{
    if (window)
        workbench.setCollectState(state);
}

void WindowRemoteAcquisitionHost::collectFinished()
{
    if (!window)
        return;
    // The device panel can go before the window does; the indicator is then skipped, but the
    // commands are still told that the collection ended.
    if (devicePage)
        devicePage->setBusyIndicatorShown(false);
    commands.collectFinished();
}
