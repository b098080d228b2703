#pragma once

// The USB laser library as the acquisition thread uses it (laser interface 1).
// The thread always addresses device 0. Results: 0 success; openDevice 3 when
// the device cannot be opened, 5 when the laser handshake failed.
class UsbLaserDriver
{
public:
    virtual ~UsbLaserDriver() = default;

    // Number of USB lasers found.
    virtual int enumerateDevices() = 0;
    // Opens and claims the device; 0 also when it is already open.
    virtual int openDevice(int index) = 0;
    // With switchOff the power is set to 0 and emission ended before the device is released.
    virtual int closeDevice(int index, bool switchOff) = 0;
    virtual int setEnable(int index, bool on) = 0;
    virtual int setPower(int index, double power) = 0;
    // Copy the module name or serial number text into out (at least 16 bytes).
    virtual int getModule(int index, char *out) = 0;
    virtual int getSerialNumber(int index, char *out) = 0;
};
