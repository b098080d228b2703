/*
 * A laser driver for tests, steered through its public fields: they fix what it answers, while the
 * log collects what was asked of it and the levels that resulted.
 */
#pragma once

#include "LaserCallLog.h"
#include "acquisition/SerialLaserDriver.h"

#include <QByteArray>

#include <atomic>

// USB-to-serial lasers: `found` answer the handshake; slot 0 reports the module,
// serial number and wavelength.
class FakeSerialLaser : public SerialLaserDriver
{
public:
    int enumerateDevices() override;
    int openDevice(int index) override;
    bool isDeviceOpen(int index) override;
    int closeDevice(int index) override;
    int getLaserModule(int index, char *out) override;
    int getLaserSerialNumber(int index, char *out) override;
    int getLaserWavelength(int index, double *out) override;
    int setLaserEnable(int index, bool on) override;
    int setLaserPower(int index, double power) override;

    std::atomic<int> found { 1 };
    // Not atomic, unlike found and open, so set these texts before another thread uses the driver.
    // Bytes beyond the sixteenth are cut when they are copied out.
    QByteArray module = "Laser785";
    QByteArray serial = "STM000123";
    double wavelength = 785.0;
    std::atomic<bool> open { false };
    LaserCallLog log;

private:
    bool emission = false;
    double power = 0.0;
};
