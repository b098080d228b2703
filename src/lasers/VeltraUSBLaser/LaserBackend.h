#pragma once

#include "lasers/common/ILaserInterface.h"

// A back end as the library holds it: the 34 operations plus what the library
// needs at its edges (the reply pause, the session-end switch-off, the release).
class LaserBackend : public ILaserInterface
{
public:
    virtual ~LaserBackend() = default;

    // The pause after each reply; back ends without one ignore it.
    virtual void setReplyPause(int milliseconds) { (void)milliseconds; }
    // Switches off every laser this back end switched on and has not switched off
    // since, opening it briefly when its handle is closed.
    virtual void switchOffEmitting() = 0;
    // Closes every handle (without switching off) and lets go of the USB layer.
    virtual void release() = 0;
};
