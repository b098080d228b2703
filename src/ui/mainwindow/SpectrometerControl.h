#pragma once

#include <QString>

// The two spectrometer-registry operations the main window needs at shutdown.
// The default instance hands them to SpectrometerManager; tests may install
// their own to watch the shutdown order.
class SpectrometerControl
{
public:
    virtual ~SpectrometerControl() = default;

    // The process-wide instance (the registry unless one was installed).
    static SpectrometerControl *instance();
    // Installs an instance (not owned); nullptr restores the registry.
    static void setInstance(SpectrometerControl *control);

    // Sets the trigger mode of the device with this key; 0 on success.
    virtual int setTriggerMode(const QString &key, int mode) = 0;
    // Closes every spectrometer of a kind (1 USB, 2 TCP/IPv4); 0 on success.
    virtual int closeSpectrometers(int kind) = 0;
};
