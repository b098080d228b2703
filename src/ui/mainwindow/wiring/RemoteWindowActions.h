#pragma once

#include "app/WorkbenchCodes.h"

class QString;

// What a controller's requests ask of the window itself, beyond its acquisition commands: its
// status line, its collect actions, its mode menu, its display and its identification command.
// The window implements it; each call works as the operator's own command would.
class RemoteWindowActions
{
public:
    virtual ~RemoteWindowActions() = default;
    // The remote link's state on the status line.
    virtual void showRemoteState(const QString &text) = 0;
    // The light reference command is offered (the running mode has one).
    virtual bool lightReferenceOffered() const = 0;
    // The single, continuous, light and dark commands switched on for a controller.
    virtual void enableRemoteCollectCommands() = 0;
    // The running mode chosen as from the mode menu: the menu, the device panel, the pages, the
    // plot's axes and its curves follow as they follow the menu.
    virtual void chooseRunningMode(RUNNING_MODE mode) = 0;
    // The processed spectra shown, as their display command shows them.
    virtual void showProcessedDisplay() = 0;
    // The identification command itself: the local library's search of the current spectrum.
    virtual void detection() = 0;
};
