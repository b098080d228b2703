#pragma once

#include <QtGlobal>

// What the stage panel tells the slope measurement, whose scans it runs in the concentration
// mode. The defaults tell no one.
class MicroscopeSlopeHost
{
public:
    virtual ~MicroscopeSlopeHost();

    // The stage has just connected (the slope panel's layout is switched off in its mode).
    virtual void stageConnected() {}
    // A scan has ended: completed (every point taken, the stage back) or not (stopped, an
    // acquisition refused, a move failed). The slope measurement goes on from here in its mode.
    virtual void hyperCollectFinished(bool completed) { Q_UNUSED(completed); }
};
