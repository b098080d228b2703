#pragma once

#include <QString>

// What the drift-compensation dialog needs of the workbench around it: the
// spectrometer the operator selected, whether an acquisition runs, and the
// window's live-temperature switch and display. The defaults stand alone.
class CompensationDriftHost
{
public:
    virtual ~CompensationDriftHost() = default;
    // The selected spectrometer's key (empty: none).
    virtual QString currentDeviceKey() const { return QString(); }
    // Whether the acquisition thread runs; the device is left alone meanwhile.
    virtual bool acquisitionRunning() const { return false; }
    // The switch that makes the acquisition read the device temperature.
    virtual bool liveTemperatureEnabled() const { return false; }
    virtual void setLiveTemperatureEnabled(bool) {}
    // A temperature just read, as a value and as the status text that shows it.
    virtual void showTemperature(float, const QString &) {}
};
