/*
 * Connects the laser driver interfaces to the program's two device singletons, LaserSerialPort and
 * SerialLaser. Each call is forwarded with its arguments and result codes unchanged, and replies
 * are converted to std::string on the way out. The adapters take no lock themselves: a caller that
 * needs several calls to stay together holds the lock around them, as LightsOut does with
 * laserSerialPortLock().
 */
#include "acquisition/SerialLaserDrivers.h"

#include "accessories/lasers/LaserSerialPort.h"
#include "accessories/lasers/SerialLaser.h"

LaserSerialPortAdapter *LaserSerialPortAdapter::instance()
{
    // Built on the first call and shared by every later caller, who must not delete it.
    static LaserSerialPortAdapter adapter(LaserSerialPort::instance());
    return &adapter;
}

void LaserSerialPortAdapter::scanPorts(int *state, const std::string &port) { laser.scanPorts(state, port); }
void LaserSerialPortAdapter::setEmission(int *state, bool on) { laser.setEmission(state, on); }
int LaserSerialPortAdapter::setPower(int *state, int power) { return laser.setPower(state, power); }
void LaserSerialPortAdapter::switchOffAndClose() { laser.switchOffAndClose(); }
bool LaserSerialPortAdapter::isPortOpen() const { return laser.isPortOpen(); }
int LaserSerialPortAdapter::queryState(int *state) { return laser.queryState(state); }
std::string LaserSerialPortAdapter::lastReply() const { return laser.lastReply().toStdString(); }
void LaserSerialPortAdapter::setOffUnconfirmed(bool unconfirmed) { laser.setOffUnconfirmed(unconfirmed); }
// Empty means no off is outstanding; LightsOut reads this to release a laser even though its line
// is already closed.
std::string LaserSerialPortAdapter::unconfirmedOffPort() const { return laser.unconfirmedOffPort().toStdString(); }

SerialLaserAdapter *SerialLaserAdapter::instance()
{
    static SerialLaserAdapter adapter(SerialLaser::instance());
    return &adapter;
}

int SerialLaserAdapter::enumerateDevices() { return laser.enumerateDevices(); }
int SerialLaserAdapter::openDevice(int index) { return laser.openDevice(index); }
bool SerialLaserAdapter::isDeviceOpen(int index) { return laser.isDeviceOpen(index); }
int SerialLaserAdapter::closeDevice(int index) { return laser.closeDevice(index); }
int SerialLaserAdapter::getLaserModule(int index, char *out) { return laser.getLaserModule(index, out); }
int SerialLaserAdapter::getLaserSerialNumber(int index, char *out) { return laser.getLaserSerialNumber(index, out); }
int SerialLaserAdapter::getLaserWavelength(int index, double *out) { return laser.getLaserWavelength(index, out); }
// Success is 1 alone: 2 and 3 are failures, so a test for non-zero would take them as done.
int SerialLaserAdapter::setLaserEnable(int index, bool on) { return laser.setLaserEnable(index, on); }
int SerialLaserAdapter::setLaserPower(int index, double power) { return laser.setLaserPower(index, power); }
// Belongs to the last setter, so read it before sending another command.
std::string SerialLaserAdapter::lastReply() const { return laser.lastReply().toStdString(); }
