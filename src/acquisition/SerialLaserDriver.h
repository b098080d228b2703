#pragma once

#include <string>

// The USB-to-serial lasers (laser interface 3) as the acquisition thread uses
// them, addressed by slot index. Results: 1 success, 2 bad index or missing
// slot, 3 transfer failed or no acknowledgement.
class SerialLaserDriver
{
public:
    virtual ~SerialLaserDriver() = default;

    // Probes every serial port; returns the number of lasers found.
    virtual int enumerateDevices() = 0;
    // 1 ok, 0 port not open, 2 bad index or unexpected answer.
    virtual int openDevice(int index) = 0;
    virtual bool isDeviceOpen(int index) = 0;
    // 1 ok, 2 bad index, 0 no slot.
    virtual int closeDevice(int index) = 0;
    // Write the module name or serial number text (16 characters) into out.
    virtual int getLaserModule(int index, char *out) = 0;
    virtual int getLaserSerialNumber(int index, char *out) = 0;
    // Emission wavelength in nm.
    virtual int getLaserWavelength(int index, double *out) = 0;
    virtual int setLaserEnable(int index, bool on) = 0;
    virtual int setLaserPower(int index, double power) = 0;
    // The bytes the last setter got back, empty when nothing came back (or the driver keeps
    // none): what the log shows of the module's answer.
    virtual std::string lastReply() const { return std::string(); }
};
