#pragma once

#include "measurement/DeviceAnswer.h"

#include <QString>
#include <QVector>

#include <cstdint>

class SessionSpectrometers;

// The writes widgets and adapters make to a spectrometer, each answered with what the device said.
// A key with no device behind it (none open, or closed since) refuses every write: nothing was
// taken, so nothing may be shown as set.
class SpectrometerWrites
{
public:
    // reads: what the spectrometers answer of a key (whether a device is open behind it).
    explicit SpectrometerWrites(const SessionSpectrometers &reads) : reads(reads) {}
    SpectrometerWrites(const SpectrometerWrites &) = delete;
    SpectrometerWrites &operator=(const SpectrometerWrites &) = delete;

    // The stored integration time goes to the device again (a time already set is taken).
    DeviceAnswer setIntegrationTime(const QString &key, uint32_t us);
    DeviceAnswer setBoxcar(const QString &key, int width);
    // Hardware averaging (a count already set is taken).
    DeviceAnswer setHardAverage(const QString &key, int count);
    DeviceAnswer setSoftAverage(const QString &key, int count);
    DeviceAnswer setPin(const QString &key, int pin, int level);
    DeviceAnswer setLed(const QString &key, uint8_t state, uint16_t brightness);
    DeviceAnswer setAutoDarkSubtraction(const QString &key, uint8_t status);
    // Refused when the device carries no coefficients to correct with.
    DeviceAnswer setNonlinearCorrection(const QString &key, bool on);
    DeviceAnswer clearFrameNumbers(const QString &key);
    DeviceAnswer setTriggerMode(const QString &key, int mode);
    DeviceAnswer setExternalTriggerInDelay(const QString &key, uint16_t ms, uint16_t us, uint16_t tensOfNs);
    DeviceAnswer setExternalTriggerOutDelay(const QString &key, uint16_t ms, uint16_t us, uint16_t tensOfNs);
    DeviceAnswer cancelExternalTrigger(const QString &key);
    DeviceAnswer setTemperatureDrift(const QString &key, double drift);
    // The dark level per pixel the reads take off (slope and offset per millisecond), or none.
    DeviceAnswer setDarkModel(const QString &key, const QVector<double> &slope, const QVector<double> &offset);
    DeviceAnswer clearDarkModel(const QString &key);
    // Stray-light correction of every read, a setting of the program alone.
    void setStrayLightCorrection(bool on);

private:
    const SessionSpectrometers &reads;
};
