#pragma once

class QString;

// Whether the current device's dark-noise calibration was made for the
// spectrometer selected in the device panel: its stored pixel count equals the
// device's formatted spectrum length. False without a calibration.
bool isDarkFileMatchingCurrentDevice();
// The same check against a given device key.
bool isDarkFileMatchingDevice(const QString &key);

#include "DarkCalibrationHost.h"

// The dark-noise calibration dialog's view of the workbench: the main window's
// acquisition state, the device panel's selected spectrometer and shown
// integration time, and the calibration file check above.
class WindowDarkCalibrationHost : public DarkCalibrationHost
{
public:
    int collectState() const override;
    QString selectedDeviceKey() const override;
    uint64_t displayedIntegrationTimeUs() const override;
    bool darkFileMatchesSelectedDevice() const override;
};
