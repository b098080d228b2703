#pragma once

#include "acquisition/LaserSerialPortDriver.h"
#include "acquisition/SerialLaserDriver.h"

class LaserSerialPort;
class SerialLaser;

// Laser interfaces 2 and 3 in the program: the process-wide serial drivers of
// the accessory instruments behind the acquisition thread's driver seams.
class LaserSerialPortAdapter : public LaserSerialPortDriver
{
public:
    explicit LaserSerialPortAdapter(LaserSerialPort &laser) : laser(laser) {}
    // The one adapter of the process, over LaserSerialPort::instance().
    static LaserSerialPortAdapter *instance();

    void scanPorts(int *state, const std::string &port) override;
    void setEmission(int *state, bool on) override;
    int setPower(int *state, int power) override;
    void switchOffAndClose() override;
    bool isPortOpen() const override;
    int queryState(int *state) override;
    std::string lastReply() const override;
    void setOffUnconfirmed(bool unconfirmed) override;
    std::string unconfirmedOffPort() const override;

private:
    LaserSerialPort &laser;
};

class SerialLaserAdapter : public SerialLaserDriver
{
public:
    explicit SerialLaserAdapter(SerialLaser &laser) : laser(laser) {}
    // The one adapter of the process, over SerialLaser::instance().
    static SerialLaserAdapter *instance();

    int enumerateDevices() override;
    int openDevice(int index) override;
    bool isDeviceOpen(int index) override;
    int closeDevice(int index) override;
    int getLaserModule(int index, char *out) override;
    int getLaserSerialNumber(int index, char *out) override;
    int getLaserWavelength(int index, double *out) override;
    int setLaserEnable(int index, bool on) override;
    int setLaserPower(int index, double power) override;
    std::string lastReply() const override;

private:
    SerialLaser &laser;
};
