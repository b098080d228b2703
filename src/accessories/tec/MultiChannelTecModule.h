#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

#include <cstdint>

// One reading of the five channels of a module: the device's answer (0 success)
// and the values (zeros where nothing was read).
struct MultiChannelTecTemperatures
{
    int result = -1;
    QVector<float> values;
};
Q_DECLARE_METATYPE(MultiChannelTecTemperatures)

// What a module reports once it is found.
struct MultiChannelTecState
{
    QString version;
    QVector<float> targets;
    QVector<char> switches;
    QVector<float> temperatures;
};

// The fans of a module: the count the module reports and the work and cleaning
// durations (units of 10 s) of every fan; both lists are empty after a failed read.
struct MultiChannelTecFans
{
    int count = 0;
    QVector<uint8_t> work;
    QVector<uint8_t> clean;
};

class SpectrometerManager;

// The device side of one external multi-channel TEC module, at its address on
// one spectrometer. Every call goes through SpectrometerManager and may run on
// any thread; the object holds only copies of the key and the address.
class MultiChannelTecModule
{
public:
    static constexpr int kChannels = 5;

    // devices: the spectrometers the device session hands out.
    MultiChannelTecModule(SpectrometerManager &devices, const QString &key, uint8_t address)
        : devices(devices), key(key), address(address)
    {
    }

    // The module answers the probe with 1.
    bool isPresent() const;
    // Firmware version, targets, switch bytes and temperatures of the five
    // channels; reads that fail leave their zeros.
    MultiChannelTecState readState() const;
    MultiChannelTecTemperatures readTemperatures() const;
    // One target and one switch byte per channel; the device's answer (0 success).
    int writeChannels(const QVector<float> &targets, const QByteArray &switches) const;
    MultiChannelTecFans readFans() const;
    // fanCount copies of each duration; the device's answer (0 success).
    int writeFans(int fanCount, uint8_t work, uint8_t clean) const;

    // A measured or target value as the window shows it: six significant digits, shortest form.
    static QString valueText(float celsius) { return QString::number(double(celsius), 'g', 6); }
    // A measurement below -100 comes from a channel without a sensor.
    static bool isConnectedMeasurement(float celsius) { return celsius >= -100.0f; }

private:
    SpectrometerManager &devices;
    QString key;
    uint8_t address;
};
