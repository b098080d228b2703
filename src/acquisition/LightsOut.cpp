#include "LightsOut.h"

#include "CollectThread.h"
#include "ConfigManager.h"
#include "It6322aSupply.h"
#include "LightSource.h"
#include "LightSourceSession.h"
#include "SerialLaser.h"
#include "SerialLaserDrivers.h"

#include <mutex>

namespace {

std::mutex spectrometerLock;
QString spectrometerKey;
bool serialSpectrometer = false;

FixedLightSourceContext selectedSpectrometer()
{
    std::lock_guard<std::mutex> guard(spectrometerLock);
    return FixedLightSourceContext(spectrometerKey, serialSpectrometer);
}

} // namespace

void LightsOut::setSpectrometer(const QString &deviceKey, bool serialSpectrometerConnected)
{
    std::lock_guard<std::mutex> guard(spectrometerLock);
    spectrometerKey = deviceKey;
    serialSpectrometer = serialSpectrometerConnected;
}

void LightsOut::switchEverythingOff()
{
    const LaserDrivers drivers = CollectThread::programLaserDrivers();
    const FixedLightSourceContext spectrometer = selectedSpectrometer();
    const std::unique_ptr<LightSource> light =
        createLightSource(ConfigManager::getInstance()->getLaser(), drivers, spectrometer);
    // Sent whether or not this program knows the light to be on: an off to a light that is off
    // does no harm, a light left burning does.
    if (light->exists() && light->burnsUntilSwitchedOff())
        light->releaseHeld(LightSourceSession::EndReleaseUsbPower);
    // A laser switched on through another interface before the setting changed still holds its
    // port: each driver sends emission off to what it switched on, then closes.
    {
        std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
        if (drivers.laserSerialPort)
            drivers.laserSerialPort->switchOffAndClose();
    }
    {
        std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
        SerialLaser::instance().switchOffAndCloseAll();
    }
    // The power supply's outputs may feed a light of their own.
    It6322aSupply::switchEveryOutputOff();
}
