#pragma once

#include "measurement/DeviceAnswer.h"

class DeviceSessionHost;
class DeviceWrites;

// The light of a laser interface as the operator holds it: switched on and held, or off, each
// switch answered with what the device said. A light the device refused to switch on is not
// held; one it refused to switch off still is, so every way out tries again.
class SessionLights
{
public:
    SessionLights(DeviceWrites &device, DeviceSessionHost &host) : device(device), host(host) {}
    SessionLights(const SessionLights &) = delete;
    SessionLights &operator=(const SessionLights &) = delete;

    DeviceAnswer switchLightOn(int laserInterface, int level);
    DeviceAnswer switchLightOff(int laserInterface, double usbPower);
    // A new level for the light of the interface; true when the change stopped the light and it
    // is to be switched on again at the new level (through switchLightOn).
    bool changeLightPower(int laserInterface, int level);
    bool lightHeldOn() const { return heldOn; }
    // The interface of the light held on (-1: none switched on yet).
    int heldInterface() const { return interfaceHeld; }

private:
    DeviceWrites &device;
    DeviceSessionHost &host;
    bool heldOn = false;
    int interfaceHeld = -1;
};
