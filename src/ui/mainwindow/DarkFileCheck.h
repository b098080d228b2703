#pragma once

class DevicePanel;
class QString;
class SessionSpectrometers;
class WorkbenchState;

// Whether the current device's dark-noise calibration was made for the
// workbench's selected spectrometer: its stored pixel count equals the
// device's formatted spectrum length. False without a calibration.
bool isDarkFileMatchingCurrentDevice(const WorkbenchState &state, const SessionSpectrometers &devices);
// The same check against a given device key.
bool isDarkFileMatchingDevice(const SessionSpectrometers &devices, const QString &key);

#include "acquisition/DarkCalibrationHost.h"

// The dark-noise calibration dialog's view of the workbench: its collect state
// and selected spectrometer, the device panel's shown integration time, and the
// calibration file check above. Both must outlive the host.
class WindowDarkCalibrationHost : public DarkCalibrationHost
{
public:
    WindowDarkCalibrationHost(const WorkbenchState &state, const DevicePanel &panel) : state(state), panel(panel) {}
    int collectState() const override;
    QString selectedDeviceKey() const override;
    uint64_t displayedIntegrationTimeUs() const override;
    bool darkFileMatchesSelectedDevice() const override;

private:
    const WorkbenchState &state;
    const DevicePanel &panel;
};
