#pragma once

#include "LaserCallLog.h"
#include "acquisition/UsbLaserDriver.h"

#include <QByteArray>

#include <atomic>

// A USB laser library with `found` lasers; device 0 answers the module and serial texts.
class FakeUsbLaser : public UsbLaserDriver
{
public:
    int enumerateDevices() override;
    int openDevice(int index) override;
    int closeDevice(int index, bool switchOff) override;
    int setEnable(int index, bool on) override;
    int setPower(int index, double power) override;
    int getModule(int index, char *out) override;
    int getSerialNumber(int index, char *out) override;

    std::atomic<int> found { 1 };
    QByteArray module = "VL785";
    QByteArray serial = "SN0042";
    std::atomic<bool> open { false };
    // What setEnable answers (0 done); any other answer leaves the emission as it was.
    std::atomic<int> enableResult { 0 };
    LaserCallLog log;

private:
    bool emission = false;
    double power = 0.0;
};
