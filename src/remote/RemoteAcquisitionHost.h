#pragma once

#include "remote/RemoteStart.h"

// The window's acquisition as a controller's requests and the client role's answers reach it:
// its state, its running mode and the operator's commands. Every member has a default that stands
// for "window absent": nothing changes, nothing starts.
class RemoteAcquisitionHost
{
public:
    virtual ~RemoteAcquisitionHost();

    // CollectState and RUNNING_MODE of the window.
    virtual int collectState() const { return 0; }
    virtual int runningMode() const { return 1; }
    // The window's CollectState.
    virtual void setCollectState(int state) { Q_UNUSED(state); }
    // The action "保存明光谱" is shown in the running mode.
    virtual bool lightSaveShown() const { return false; }
    // The window's commands, as the operator gives them.
    virtual RemoteStart singleCollect() { return {}; }
    virtual RemoteStart continueCollect() { return {}; }
    // Toggles a running continuous acquisition off.
    virtual void stopContinueCollect() {}
    // The window's and the device panel's parts of a running-mode switch.
    virtual void changeRunningMode(int mode) { Q_UNUSED(mode); }
    virtual void saveDarkReference() {}
    virtual void saveLightReference() {}
    // The window's end of a single acquisition that will bring no spectrum.
    virtual void collectFinished() {}

    // The host of an absent window.
    static RemoteAcquisitionHost *none();
};
