/*
 * Plays a USB laser library in memory, where 0 means done. Each call is logged before it is
 * carried out, so a refused call is still seen in the log, and changes of emission or power add
 * the resulting level.
 */
#include "FakeUsbLaser.h"

#include <cstring>

int FakeUsbLaser::enumerateDevices()
{
    log.call("enumerateDevices");
    return found.load();
}

int FakeUsbLaser::openDevice(int index)
{
    log.call(QString("openDevice(%1)").arg(index));
    if (index >= found.load())
        return 3;
    open.store(true);
    return 0;
}

int FakeUsbLaser::closeDevice(int index, bool switchOff)
{
    log.call(QString("closeDevice(%1,%2)").arg(index).arg(switchOff ? "true" : "false"));
    // Closing without switchOff logs no level and keeps emission and power, so a test can tell a
    // laser left on from one switched off.
    if (switchOff) {
        power = 0.0;
        emission = false;
        log.level(emission, power);
    }
    open.store(false);
    return 0;
}

int FakeUsbLaser::setEnable(int index, bool on)
{
    log.call(QString("setEnable(%1,%2)").arg(index).arg(on ? "true" : "false"));
    // A refused call returns before the level is logged, so the last logged level still tells the
    // true emission.
    if (enableResult.load() != 0)
        return enableResult.load();
    emission = on;
    log.level(emission, power);
    return 0;
}

int FakeUsbLaser::setPower(int index, double value)
{
    log.call(QString("setPower(%1,%2)").arg(index).arg(value));
    power = value;
    log.level(emission, power);
    return 0;
}

int FakeUsbLaser::getModule(int index, char *out)
{
    log.call(QString("getModule(%1)").arg(index));
    std::memcpy(out, module.constData(), size_t(qMin(16, module.size())));
    return 0;
}

int FakeUsbLaser::getSerialNumber(int index, char *out)
{
    log.call(QString("getSerialNumber(%1)").arg(index));
    std::memcpy(out, serial.constData(), size_t(qMin(16, serial.size())));
    return 0;
}
