#pragma once

// The window's half of a running-mode switch and a light preset as the device panel hands them
// on: its pages, the operations page's standard-file imports and the external triggers.
class DeviceModePages
{
public:
    virtual ~DeviceModePages() = default;
    virtual void applyModeToPages(int mode) = 0;
    virtual void applyLightPresetToWindow(int preset) = 0;
    // The operations page's standard-file import of transmission, reflection or radiometry
    // (other modes have none); nothing without the page.
    virtual void setStandardFileImportEnabled(int mode, bool on) = 0;
    // The operations page's blackbody calibration of the selected device's reference folder.
    virtual void reimportBlackbodyCalibration() = 0;
    virtual void cancelExternalTriggers() = 0;
};
