#include "acquisition/LightsOut.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "app/WorkbenchCodes.h"
#include "accessories/It6322aSupply.h"
#include "acquisition/LaserSerialPortDriver.h"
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
        qCWarning(lightsOutLog).noquote() << "laser" << lightName << "did not accept the switch-off (error"
                                          << QString::number(answer.code) + ")";
    // No device held open and none answered: nothing went out, so there is nothing to tell.
    else if (answer.kind == HeldSwitch::NotFound)
        return;
    // Off only when the device confirmed it: a command that went out unanswered, or answered with
    // a failure or a state still emitting, may not have reached a laser that still emits.
    else if (!answer.confirmed)
        qCWarning(lightsOutLog).noquote() << "laser" << lightName << "switch-off not confirmed:" << answer.sent
                                          << "sent, no confirmation came from the device;"
                                          << (answer.reply.isEmpty() ? QStringLiteral("came back: nothing")
                                                                     : QStringLiteral("came back: ") + answer.reply);
    // What went out and what came back are told with the off, so the log shows on what answer
    // the laser counts as off.
    else if (!answer.sent.isEmpty())
        qCInfo(lightsOutLog).noquote() << "laser" << lightName + ':' << answer.sent << "sent, came back:"
                                       << (answer.reply.isEmpty() ? QStringLiteral("nothing") : answer.reply) + ':'
                                       << "switched off";
    else
        qCInfo(lightsOutLog).noquote() << "laser" << lightName << "switched off";
}

void LightsOut::switchEverythingOff()
{
    const LaserDrivers drivers = CollectThread::programLaserDrivers();
    const FixedLightSourceContext spectrometer = selectedSpectrometer();
    const int laser = ConfigManager::getInstance()->getLaser();
    const std::unique_ptr<LightSource> light = createLightSource(laser, drivers, spectrometer);
    // Sent whether or not this program knows the light to be on: an off to a light that is off
    // does no harm, a light left burning does. A manual laser is the operator's to switch.
    if (laser == LaserInterfaceManual)
        qCInfo(lightsOutLog).noquote() << "laser" << light->name() << "manual: nothing to switch";
    else if (light->exists() && light->switchedThroughADevice())
        reportRelease(light->name(), light->releaseHeld(LightSourceSession::EndReleaseUsbPower));

    // A laser switched on through another interface before the setting changed still holds its
    // line: each gets the off, its answer told as above.
    if (drivers.laserSerialPort && laser != LaserInterfaceSerialPort) {
        std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
        // Also one whose line was closed after an off it did not confirm: its line is opened again.
        if (drivers.laserSerialPort->isPortOpen() || !drivers.laserSerialPort->unconfirmedOffPort().empty()) {
            const std::unique_ptr<LightSource> other =
                createLightSource(LaserInterfaceSerialPort, drivers, LightSourceContext::none());
            reportRelease(other->name(), other->releaseHeld(LightSourceSession::EndReleaseUsbPower));
        }
    }
    {
        std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
        for (const SerialLaser::SlotOff &off : SerialLaser::instance().switchOffEveryOpenSlot()) {
            if (off.confirmed)
                qCInfo(lightsOutLog).noquote() << "serial laser on" << off.port
                                               << "emission off (bd a2 be) sent and confirmed (came back:"
                                               << QString::fromLatin1(off.reply.toHex(' ')) + "); port closed";
            else
                qCWarning(lightsOutLog).noquote()
                    << "serial laser on" << off.port
                    << "switch-off not confirmed: emission off (bd a2 be) sent, no confirmation came from the device;"
                    << "came back:"
                    << (off.reply.isEmpty() ? QStringLiteral("nothing") : QString::fromLatin1(off.reply.toHex(' ')))
                    << "; port closed";
        }
    }
    // The power supply's outputs may feed a light of their own. It does not answer the off, so
    // the log says it went out, and to which supply.
    for (const QString &port : It6322aSupply::switchEveryOutputOff())
        qCInfo(lightsOutLog).noquote() << "power supply on" << port << "every output off sent (set-points 0, outputs 0)";
}
