#pragma once

#include <mutex>

class LaserSerialPortDriver;
class SerialLaserDriver;
class UsbLaserDriver;

// The back ends of the external light sources: the drivers of laser interfaces
// 1, 2 and 3. nullptr: this program has no driver for that laser.
struct LaserDrivers
{
    UsbLaserDriver *usbLaser = nullptr;
    LaserSerialPortDriver *laserSerialPort = nullptr;
    SerialLaserDriver *serialLaser = nullptr;
};

// Laser driver calls of the GUI and worker threads take the driver's lock, one
// per driver kind, so a power change never interleaves with a switch.
std::recursive_mutex &usbLaserLock();
std::recursive_mutex &laserSerialPortLock();
std::recursive_mutex &serialLaserLock();
