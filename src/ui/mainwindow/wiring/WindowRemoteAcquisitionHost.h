#pragma once

#include "remote/RemoteAcquisitionHost.h"

#include <QPointer>

class AcquisitionCommands;
class DevicePanel;
class QWidget;
class RemoteWindowActions;
class WorkbenchState;

// A controller's acquisitions, run through the window's own commands and read from the workbench's
// state, as the operator's would be.
class WindowRemoteAcquisitionHost : public RemoteAcquisitionHost
{
public:
    // The pages are watched, not owned; window is the bundle's: null once the window is going away.
    WindowRemoteAcquisitionHost(WorkbenchState &state, AcquisitionCommands &commands,
                                RemoteWindowActions &actions, const QPointer<DevicePanel> &devicePage,
                                const QPointer<QWidget> &window);

    int collectState() const override;
    int runningMode() const override;
    void setCollectState(int state) override;
    bool lightSaveShown() const override;
    RemoteStart singleCollect() override;
    RemoteStart continueCollect() override;
    void stopContinueCollect() override;
    void changeRunningMode(int mode) override;
    void saveDarkReference() override;
    void saveLightReference() override;
    void collectFinished() override;

private:
    WorkbenchState &workbench;
    AcquisitionCommands &commands;
    RemoteWindowActions &actions;
    QPointer<DevicePanel> devicePage;
    // Null once detached, or once the window is gone: every request then finds no workbench.
    const QPointer<QWidget> &window;
};
