#pragma once

#include "devices/spectrometer/CompensationDriftHost.h"

class DevicePanel;
class StatusLineMessages;
class WorkbenchState;

// The drift dialog's view of the workbench: the device panel's selected spectrometer and
// acquisition thread, the live-temperature switch and the status line's temperature.
class WindowCompensationDriftHost : public CompensationDriftHost
{
public:
    WindowCompensationDriftHost(WorkbenchState &state, DevicePanel &panel, StatusLineMessages &status)
        : state(state), panel(panel), status(status)
    {
    }

    QString currentDeviceKey() const override;
    bool acquisitionRunning() const override;
    bool liveTemperatureEnabled() const override;
    void setLiveTemperatureEnabled(bool on) override;
    void showTemperature(float celsius, const QString &text) override;

private:
    WorkbenchState &state;
    DevicePanel &panel;
    StatusLineMessages &status;
};
