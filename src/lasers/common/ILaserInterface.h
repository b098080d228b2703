#pragma once

#include "lasers/common/FactoryInformation.h"

#include <cstdint>

// The 34 operations of a USB laser back end. Every operation but
// enumerateDevices takes the back end's own device index first and returns a
// UsbLaserResult code. Nothing is ever deleted through this interface.
class ILaserInterface
{
public:
    // Lists the lasers anew and returns how many were found; earlier indices lapse.
    virtual int enumerateDevices() = 0;
    virtual int openDevice(int index) = 0;
    // With switchOff the laser's emission is ended before the handle is closed.
    virtual int closeDevice(int index, bool switchOff) = 0;
    virtual int setEnable(int index, bool on) = 0;
    virtual int getStatus(int index, std::uint8_t *status) = 0;
    virtual int setVoltage(int index, double voltage) = 0;
    virtual int getVoltage(int index, double *voltage) = 0;
    virtual int setPower(int index, double power) = 0;
    virtual int getPower(int index, double *power) = 0;
    virtual int setVoltageCoef(int index, double c0, double c1, double c2, double c3,
                               double c4, double c5, double c6, double c7) = 0;
    virtual int getVoltageCoef(int index, double *c0, double *c1, double *c2, double *c3,
                               double *c4, double *c5, double *c6, double *c7) = 0;
    virtual int setPowerCoef(int index, double c0, double c1, double c2, double c3,
                             double c4, double c5, double c6, double c7) = 0;
    virtual int getPowerCoef(int index, double *c0, double *c1, double *c2, double *c3,
                             double *c4, double *c5, double *c6, double *c7) = 0;
    virtual int getTECMode(int index, std::uint8_t *mode) = 0;
    virtual int setTECMode(int index, std::uint8_t mode) = 0;
    virtual int getTECTemperature(int index, double *temperature) = 0;
    virtual int getTECTargetTemperature(int index, double *temperature) = 0;
    virtual int setTECTargetTemperature(int index, double temperature) = 0;
    virtual int getBottomTemperature(int index, double *temperature) = 0;
    // 0x0A (no position) gives 10 here ...
    virtual int getSwitchPosition(int index, std::uint8_t *position) = 0;
    // ... and 0 here.
    virtual int getSwitchPositionInside(int index, std::uint8_t *position) = 0;
    virtual int setFactoryInfo(int index, const FACTORY_INFORMATION *info) = 0;
    virtual int getFactoryInfo(int index, FACTORY_INFORMATION *info) = 0;
    // Texts are copied into the caller's 16-byte buffer without a terminator when full.
    virtual int getModule(int index, char *module) = 0;
    virtual int getSerialNumber(int index, char *serialNumber) = 0;
    virtual int getWavelength(int index, double *wavelength) = 0;
    virtual int getPowerRange(int index, std::int32_t *first, std::int32_t *second) = 0;
    // Copies at most bufferSize bytes; no terminator is added.
    virtual int getLeaserVersion(int index, char *version, std::uint8_t bufferSize) = 0;
    virtual int getLaserUsedTime(int index, std::uint32_t *first, std::uint32_t *second,
                                 std::uint32_t *third) = 0;
    virtual int cleanLaserUsedTime(int index) = 0;
    // The 25-value tables: LD voltages travel as float32, coefficient voltages as uint16.
    virtual int readAllLDVoltage(int index, double *values25) = 0;
    virtual int writeAllLDVoltage(int index, const double *values25) = 0;
    virtual int readAllCoefVoltage(int index, double *values25) = 0;
    virtual int writeAllCoefVoltage(int index, const double *values25) = 0;

protected:
    ~ILaserInterface() = default;
};
