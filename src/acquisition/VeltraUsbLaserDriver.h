#pragma once

#include "acquisition/UsbLaserDriver.h"

// Laser interface 1 in the program: the USB laser library's process-wide
// instance (VeltraUSBLaser::getInstance), reached on every call so that a
// library reset between sessions is seen.
class VeltraUsbLaserDriver : public UsbLaserDriver
{
public:
    // The one adapter of the process.
    static VeltraUsbLaserDriver *instance();

    int enumerateDevices() override;
    int openDevice(int index) override;
    int closeDevice(int index, bool switchOff) override;
    int setEnable(int index, bool on) override;
    int setPower(int index, double power) override;
    int getModule(int index, char *out) override;
    int getSerialNumber(int index, char *out) override;
};
