#pragma once

#include "ui/devices/CompensationDriftHost.h"

class MainWindow;

// The drift dialog's view of the window: the device panel's selected spectrometer
// and acquisition thread, the live-temperature switch and the status-bar temperature.
class WindowCompensationDriftHost : public CompensationDriftHost
{
public:
    explicit WindowCompensationDriftHost(MainWindow *window) : window(window) {}

    QString currentDeviceKey() const override;
    bool acquisitionRunning() const override;
    bool liveTemperatureEnabled() const override;
    void setLiveTemperatureEnabled(bool on) override;
    void showTemperature(float celsius, const QString &text) override;

private:
    MainWindow *window;
};
