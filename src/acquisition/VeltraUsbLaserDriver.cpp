/*
 * Forwards each laser call with its arguments unchanged to the USB library's instance and returns
 * the library's result as it is. The adapter keeps no state and checks nothing itself, so index
 * and buffer size are the caller's responsibility.
 */
#include "acquisition/VeltraUsbLaserDriver.h"

#include "lasers/VeltraUSBLaser/VeltraUSBLaser.h"

VeltraUsbLaserDriver *VeltraUsbLaserDriver::instance()
{
    // Built on the first call, and only once even when threads race; callers must not delete it.
    static VeltraUsbLaserDriver driver;
    return &driver;
}

int VeltraUsbLaserDriver::enumerateDevices()
{
    return VeltraUSBLaser::getInstance()->enumerateDevices();
}

int VeltraUsbLaserDriver::openDevice(int index)
{
    return VeltraUSBLaser::getInstance()->openDevice(index);
}

int VeltraUsbLaserDriver::closeDevice(int index, bool switchOff)
{
    return VeltraUSBLaser::getInstance()->closeDevice(index, switchOff);
}

int VeltraUsbLaserDriver::setEnable(int index, bool on)
{
    return VeltraUSBLaser::getInstance()->setEnable(index, on);
}

int VeltraUsbLaserDriver::setPower(int index, double power)
{
    return VeltraUSBLaser::getInstance()->setPower(index, power);
}

int VeltraUsbLaserDriver::getModule(int index, char *out)
{
    return VeltraUSBLaser::getInstance()->getModule(index, out);
}

int VeltraUsbLaserDriver::getSerialNumber(int index, char *out)
{
    return VeltraUSBLaser::getInstance()->getSerialNumber(index, out);
}
