#pragma once

#include "DeviceAnswer.h"

#include <QtGlobal>

class DeviceSessionHost;
class SessionDevice;

// The writes the operator makes to the spectrometer and its light, each forwarded to the device
// and answered with what the device said. Nothing is stored or kept as set before the device took
// it: a refusal is reported to the operator, the value in force stays, and the caller shows it.
class DeviceSession
{
public:
    DeviceSession(SessionDevice &device, DeviceSessionHost &host);

    // The time goes to the device first; a time it took (or one kept for a device not open yet)
    // is stored and becomes the time in force.
    DeviceAnswer setIntegrationTime(quint64 us, short segmentalMode, int sliceUs);
    // The last integration time the device took (0: none yet).
    quint64 integrationTimeUs() const { return integrationUs; }

    // The light of a laser interface switched on and held, or off. A light the device refused to
    // switch on is not held; one it refused to switch off still is, so every way out tries again.
    DeviceAnswer switchLightOn(int laserInterface, int level);
    DeviceAnswer switchLightOff(int laserInterface, double usbPower);
    bool lightHeldOn() const { return heldOn; }

private:
    SessionDevice &device;
    DeviceSessionHost &host;
    quint64 integrationUs = 0;
    bool heldOn = false;
};
