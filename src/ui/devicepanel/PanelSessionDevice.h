#pragma once

#include "SessionDevice.h"

#include <memory>

class DevicePanel;
class LightSourceSession;

// The device panel's spectrometer and lights as the device session writes to them: the
// integration time through the acquisition thread the panel drives, the lights as held light
// sources (the acquisition's light-source seam) over the panel's laser drivers and the
// spectrometer of its selector. Each write answers what the device said; a laser that did not
// answer the scan is answered as no device (after the "no laser" box). A light still held when
// the panel goes is released by the held session's end.
class PanelSessionDevice : public SessionDevice
{
public:
    explicit PanelSessionDevice(DevicePanel &panel);
    ~PanelSessionDevice() override;
    DeviceAnswer setIntegrationTime(quint32 us, short segmentalMode, int sliceUs) override;
    DeviceAnswer switchLightOn(int laserInterface, int level) override;
    DeviceAnswer switchLightOff(int laserInterface, double usbPower) override;
    // A new level for the light of the interface held on; true when it is to be switched on
    // again at that level (through the device session).
    bool changeLightPower(int laserInterface, int level);

private:
    DeviceAnswer releaseHeld(double usbPower);

    DevicePanel &panel;
    // The light switched on and not yet released (or whose release was refused), and its interface.
    std::unique_ptr<LightSourceSession> held;
    int heldInterface = -1;
};
