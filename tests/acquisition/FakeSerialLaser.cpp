/*
 * Plays a laser driver in memory: the calls, apart from isDeviceOpen, are logged with their
 * arguments before they are answered from plain fields. Emission and power are kept apart, and a
 * change of either logs the level made of both, so the log shows power set while the emission is
 * still off.
 */
#include "FakeSerialLaser.h"

#include <cstring>

int FakeSerialLaser::enumerateDevices()
{
    log.call("enumerateDevices");
    return found.load();
}

int FakeSerialLaser::openDevice(int index)
{
    log.call(QString("openDevice(%1)").arg(index));
    // With found at 1, index 0 opens and index 1 answers 2, leaving the open flag as it was.
    if (index >= found.load())
        return 2;
    open.store(true);
    return 1;
}

bool FakeSerialLaser::isDeviceOpen(int index)
{
    return index == 0 && open.load();
}

int FakeSerialLaser::closeDevice(int index)
{
    log.call(QString("closeDevice(%1)").arg(index));
    if (index >= found.load())
        return 2;
    open.store(false);
    return 1;
}

int FakeSerialLaser::getLaserModule(int index, char *out)
{
    log.call(QString("getLaserModule(%1)").arg(index));
    // At most 16 bytes are copied and no terminator is added, so the caller must zero its buffer
    // to read the result as text.
    std::memcpy(out, module.constData(), size_t(qMin(16, module.size())));
    return 1;
}

int FakeSerialLaser::getLaserSerialNumber(int index, char *out)
{
    log.call(QString("getLaserSerialNumber(%1)").arg(index));
    std::memcpy(out, serial.constData(), size_t(qMin(16, serial.size())));
    return 1;
}

int FakeSerialLaser::getLaserWavelength(int index, double *out)
{
    log.call(QString("getLaserWavelength(%1)").arg(index));
    *out = wavelength;
    return 1;
}

int FakeSerialLaser::setLaserEnable(int index, bool on)
{
    log.call(QString("setLaserEnable(%1,%2)").arg(index).arg(on ? "true" : "false"));
    emission = on;
    log.level(emission, power);
    return 1;
}

int FakeSerialLaser::setLaserPower(int index, double value)
{
    log.call(QString("setLaserPower(%1,%2)").arg(index).arg(value));
    power = value;
    log.level(emission, power);
    return 1;
}
