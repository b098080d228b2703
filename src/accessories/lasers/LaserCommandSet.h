#pragma once

#include "lasers/common/FactoryInformation.h"

// The command set of the lasers driven over a serial port (SerialLaser) or over USB
// (UsbLaser): index-based operations answering the drivers' result codes (1 done; each
// driver documents the others). Code that only commands a laser takes this, not the link.
class LaserCommandSet
{
public:
    virtual ~LaserCommandSet() = default;

    virtual int enumerateDevices() = 0;
    virtual int openDevice(int index) = 0;
    virtual int closeDevice(int index) = 0;
    virtual bool isDeviceOpen(int index) = 0;

    virtual int setLaserEnable(int index, bool on) = 0;
    virtual int setLaserPower(int index, double power) = 0;
    virtual int setLaserVoltage(int index, double volts) = 0;
    virtual int setLaserPowerCoef(int index, const double coef[8]) = 0;
    virtual int setLaserVoltageCoef(int index, const double coef[8]) = 0;
    virtual int setLaserFactoryInfo(int index, const FACTORY_INFORMATION &record) = 0;

    virtual int getLaserStatus(int index, unsigned char *status) = 0;
    virtual int getLaserPower(int index, double *power) = 0;
    virtual int getLaserVoltage(int index, double *volts) = 0;
    virtual int getLaserTECTemperature(int index, double *celsius) = 0;
    virtual int getLaserBoxTemperature(int index, double *celsius) = 0;
    virtual int getLaserPowerRange(int index, int *min, int *max) = 0;
    // 16 bytes of zero-filled text each.
    virtual int getLaserModule(int index, char *module) = 0;
    virtual int getLaserSerialNumber(int index, char *serial) = 0;
    virtual int getLaserWavelength(int index, double *nm) = 0;
    virtual int getLaserFactoryInfo(int index, FACTORY_INFORMATION *record) = 0;
    virtual int getLaserPowerCoef(int index, double coef[8]) = 0;
    virtual int getLaserVoltageCoef(int index, double coef[8]) = 0;
    virtual int getLaserSwitchPositionInside(int index, unsigned char *position) = 0;
    virtual int getLaserSwitchPosition(int index, unsigned char *position) = 0;
    virtual int handShakeLaser(int index) = 0;

    // Emission off to every laser switched on here, then every laser closed.
    virtual void switchOffAndCloseAll() = 0;
};
