#pragma once

#include <QString>

class SessionSpectrometers;

// The two spectrometer operations the main window needs at shutdown. They go
// to the device session's spectrometers unless an instance was installed;
// tests install their own to watch the shutdown order.
class SpectrometerControl
{
public:
    virtual ~SpectrometerControl() = default;

    // Trigger mode 0 for the selected device, then every USB and network
    // spectrometer closed: through the installed instance, else the session's.
    static void shutDown(SessionSpectrometers &devices, const QString &selectedKey);
    // Installs an instance (not owned); nullptr restores the session's spectrometers.
    static void setInstance(SpectrometerControl *control);

    // Sets the trigger mode of the device with this key; 0 on success.
    virtual int setTriggerMode(const QString &key, int mode) = 0;
    // Closes every spectrometer of a kind (1 USB, 2 TCP/IPv4); 0 on success.
    virtual int closeSpectrometers(int kind) = 0;
};
