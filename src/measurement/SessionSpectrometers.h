#pragma once

#include "measurement/DeviceAnswer.h"
#include "measurement/SpectrometerConnections.h"
#include "measurement/SpectrometerWrites.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <memory>

class SpectrometerModels;
struct SPECTROMETER_DEVICE_INFO;

// The spectrometers as the device session hands them to widgets and adapters: what they read of a
// device, and, as parts, the writes they make to one, each answered with what the device said, and
// the devices' opening and closing. A key with no
// device behind it (none open, or closed since) refuses every write: nothing was taken, so
// nothing may be shown as set. Each call reaches the SDK's registry as it stands at that call, so
// a registry started afresh (tests) is the one used.
class SessionSpectrometers
{
public:
    SessionSpectrometers() : writeSet(*this) {}
    SessionSpectrometers(const SessionSpectrometers &) = delete;
    SessionSpectrometers &operator=(const SessionSpectrometers &) = delete;

    // ---- reads ---------------------------------------------------------------------------------
    QStringList keys() const;
    // A copy of the key's record; a default record (kind none) for an unknown key.
    SPECTROMETER_DEVICE_INFO info(const QString &key) const;
    // The key names a device open now (of any kind), or a network device.
    bool isOpen(const QString &key) const;
    bool isNetwork(const QString &key) const;
    QString model(const QString &key) const;
    QString serialNumber(const QString &key) const;
    int pixelCount(const QString &key) const;
    // 0 and the axis; the device's error code (or -2) and out unchanged.
    int wavelengths(const QString &key, QVector<double> &out) const;
    // The time the device really integrates (whole slices in segmental modes).
    uint32_t effectiveIntegrationTimeUs(const QString &key) const;
    int minIntegrationTimeUs(const QString &key, int32_t *out) const;
    int temperature(const QString &key, float *celsius) const;
    double temperatureDrift(const QString &key) const;
    float laserWavelength(const QString &key) const;
    int stm32Version(const QString &key, char *text, int length) const;
    int fpgaVersion(const QString &key, char *text, int length) const;
    int readMemorySlot(const QString &key, int slot, uint8_t *buffer, int length) const;
    // The writes to a device, each answered.
    SpectrometerWrites &writes() { return writeSet; }
    // The devices opened and closed, the synchronised set and the serial spectrometer.
    SpectrometerConnections &connections() { return connectionSet; }
    const SpectrometerConnections &connections() const { return connectionSet; }

    // The device models that drive a spectrometer through a sequence of their own (TEC modules,
    // pins, calibration sweeps, memory-slot groups, parameter pages, advanced settings, the area
    // scan).
    SpectrometerModels models() const;

private:
    SpectrometerWrites writeSet;
    SpectrometerConnections connectionSet;
};
