#pragma once

#include "app/WorkbenchCodes.h"

#include <QtGlobal>

// What the time-sequence dialogs use of the device panel: the run state both dialogs share
// (SequenceRunState) and the entries of its spectrometer and laser lists. The defaults answer as
// a panel without devices and with no run.
class SequenceDeviceHost
{
public:
    virtual ~SequenceDeviceHost() = default;
    virtual int sequenceState() const { return SEQUENCE_STOPPED; }
    virtual void setSequenceState(int state) { Q_UNUSED(state); }
    virtual int deviceCount() const { return 0; }
    virtual int laserCount() const { return 0; }
    // Answers as nothing is there.
    static SequenceDeviceHost &none();
};
