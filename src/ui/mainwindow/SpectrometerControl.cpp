/*
 * Shuts the spectrometers down through a replaceable interface, using a temporary adapter over the
 * session when no instance is installed.
 */
#include "ui/mainwindow/SpectrometerControl.h"

#include "measurement/SessionSpectrometers.h"

namespace {
// The session's spectrometers, answering each operation with the device's code (0: taken).
class SessionSpectrometerControl : public SpectrometerControl
{
public:
    explicit SessionSpectrometerControl(SessionSpectrometers &devices) : devices(devices) {}
    int setTriggerMode(const QString &key, int mode) override { return devices.writes().setTriggerMode(key, mode).code; }
    int closeSpectrometers(int kind) override { return devices.connections().closeAll(kind).code; }

private:
    SessionSpectrometers &devices;
};

// Not owned, so an installed instance must outlive its use here or be taken out with nullptr
// first.
SpectrometerControl *installed = nullptr;
}

void SpectrometerControl::shutDown(SessionSpectrometers &devices, const QString &selectedKey)
{
    SessionSpectrometerControl sessionControl(devices);
    SpectrometerControl *control = installed ? installed : &sessionControl;
    // The trigger mode is reset while the device is still open, hence before the closing calls.
    // The returned codes are not examined, so a refusal does not stop the later steps.
    control->setTriggerMode(selectedKey, 0);
    control->closeSpectrometers(1);
    control->closeSpectrometers(2);
}

void SpectrometerControl::setInstance(SpectrometerControl *control)
{
    installed = control;
}
