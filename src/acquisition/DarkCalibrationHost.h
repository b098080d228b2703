#pragma once

#include <QString>

#include <cstdint>

// What the dark-noise calibration dialog needs of the workbench around it: the
// acquisition state of the main window, the spectrometer and integration time
// the device panel shows, and whether the stored calibration fits that
// spectrometer. The window implements it; tests give their own.
class DarkCalibrationHost
{
public:
    virtual ~DarkCalibrationHost() = default;
    // What the workbench is collecting (CollectState); COLLECT_IDLE when nothing.
    virtual int collectState() const = 0;
    // The key of the spectrometer selected in the device panel.
    virtual QString selectedDeviceKey() const = 0;
    // The integration time the device panel shows, in microseconds.
    virtual uint64_t displayedIntegrationTimeUs() const = 0;
    // Whether the current device's "newdark.txt" was made for the selected spectrometer's pixel count.
    virtual bool darkFileMatchesSelectedDevice() const = 0;
};
