#pragma once

#include "app/WorkbenchCodes.h"

#include <QString>

// What the period page needs of the device panel: the checks before a run, the selected
// spectrometer, the periodic flags the panel's processing follows and the acquisition thread's
// run. The defaults answer as a panel without spectrometers.
class PeriodDeviceHost
{
public:
    virtual ~PeriodDeviceHost() = default;
    // The excitation wavelength as the operator typed it.
    virtual QString laserWavelengthText() const { return QString(); }
    // Spectrometers listed.
    virtual int deviceCount() const { return 0; }
    // The chosen acquisition mode (TriggerMode).
    virtual int acquisitionMode() const { return TriggerNormal; }
    // 1 SDK, 2 serial, 3 simulated; 0 none.
    virtual int sourceKind() const { return 0; }
    virtual QString selectedDeviceKey() const { return QString(); }
    // A periodic collection is running (the panel saves every processed sample while it is).
    virtual bool periodCollecting() const { return false; }
    virtual void setPeriodCollecting(bool on) { (void)on; }
    // Samples to one file or one file each, and how many first samples are not saved.
    virtual void setPeriodLayout(bool singleFile, int skip)
    {
        (void)singleFile;
        (void)skip;
    }
    // The first samples still to be skipped.
    virtual int periodSkipCount() const { return 0; }
    virtual void setIntegrationControlsEnabled(bool on) { (void)on; }
    // The acquisition thread is still in a run (its end will be reported).
    virtual bool acquisitionActive() const { return false; }
    // Clears the live Kalman filter, so a new run starts without the last run's state.
    virtual void resetLiveFilter() {}
};
