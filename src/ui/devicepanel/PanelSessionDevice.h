#pragma once

#include "SessionDevice.h"

class DevicePanel;

// The device panel's spectrometer and lights as the device session writes to them: the
// integration time through the acquisition thread the panel drives, the lights through the
// panel's laser drivers and the spectrometer of its selector. Each write answers what the device
// said; a laser that did not answer the scan is answered as no device (after the "no laser" box).
class PanelSessionDevice : public SessionDevice
{
public:
    explicit PanelSessionDevice(DevicePanel &panel) : panel(panel) {}
    DeviceAnswer setIntegrationTime(quint32 us, short segmentalMode, int sliceUs) override;
    DeviceAnswer switchLightOn(int laserInterface, int level) override;
    DeviceAnswer switchLightOff(int laserInterface, double usbPower) override;

private:
    DevicePanel &panel;
};
