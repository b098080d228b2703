#include "acquisition/LightsOut.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "accessories/It6322aSupply.h"
#include "acquisition/LightSource.h"
#include "acquisition/LightSourceSession.h"
#include "accessories/lasers/SerialLaser.h"
#include "acquisition/SerialLaserDrivers.h"

#include <QLoggingCategory>

#include <mutex>

// Shown by default: whoever ends the program sees that emission was switched off.
Q_LOGGING_CATEGORY(lightsOutLog, "tarvex.lights", QtInfoMsg)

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

void LightsOut::reportRelease(const QString &lightName, const HeldSwitch &answer)
{
    // The operator reads here that emission is off, or that the light did not take the off.
    if (answer.kind == HeldSwitch::Refused)
        qCWarning(lightsOutLog).noquote() << "laser" << lightName << "did not accept the switch-off";
    else if (answer.kind == HeldSwitch::NotFound)
        qCWarning(lightsOutLog).noquote() << "laser" << lightName << "switch-off: no device answered";
    // Off only when the device confirmed it: a command that went out unanswered may not have
    // reached a laser that still emits.
    else if (!answer.confirmed)
        qCWarning(lightsOutLog).noquote() << "laser" << lightName << "switch-off:" << answer.sent
                                          << "sent, no confirmation came from the device";
    else
        qCInfo(lightsOutLog).noquote() << "laser" << lightName << "switched off";
}

void LightsOut::switchEverythingOff()
{
    const LaserDrivers drivers = CollectThread::programLaserDrivers();
    const FixedLightSourceContext spectrometer = selectedSpectrometer();
    const std::unique_ptr<LightSource> light =
        createLightSource(ConfigManager::getInstance()->getLaser(), drivers, spectrometer);
    // Sent whether or not this program knows the light to be on: an off to a light that is off
    // does no harm, a light left burning does.
    if (light->exists() && light->burnsUntilSwitchedOff()) {
        const HeldSwitch answer = light->releaseHeld(LightSourceSession::EndReleaseUsbPower);
        reportRelease(light->name(), answer);
    }
    // A laser switched on through another interface before the setting changed still holds its
    // port: each driver sends emission off to what it switched on, then closes.
    {
        std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
        if (drivers.laserSerialPort)
            drivers.laserSerialPort->switchOffAndClose();
    }
    qCInfo(lightsOutLog) << "serial lasers: emission off sent, ports closed";
    {
        std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
        SerialLaser::instance().switchOffAndCloseAll();
    }
    // The power supply's outputs may feed a light of their own.
    It6322aSupply::switchEveryOutputOff();
    qCInfo(lightsOutLog) << "power supply: every output switched off";
}
