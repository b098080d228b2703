#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

// What the module check found: the number of cooler rows and the firmware text.
struct OnboardTecCheck
{
    int count = 0;
    QString version;
};

// One reading of every row: current temperatures, and with targets the
// whole-degree targets and one switch byte per row (0 where nothing was read).
struct OnboardTecReadings
{
    bool withTargets = false;
    QVector<double> currents;
    QVector<double> targets;
    QVector<uint8_t> switches;
};
Q_DECLARE_METATYPE(OnboardTecReadings)

class SpectrometerManager;

// The device side of the TEC settings dialog for one spectrometer and one kind
// of cooler (TECType): the onboard modules (at most five are read and written)
// or the single controller. Every call goes through SpectrometerManager and may
// run on any thread; the object holds only copies of the key and the kind.
class OnboardTecControl
{
public:
    // devices: the spectrometers the device session hands out.
    OnboardTecControl(SpectrometerManager &devices, const QString &key, int tecType)
        : devices(devices), key(key), tecType(tecType)
    {
    }

    // Onboard: the module count and, when there are modules, the version (empty
    // when it cannot be read). Controller: one row when its temperature reads.
    OnboardTecCheck checkModules() const;
    // Reads rows 0..count-1. With targets it pauses 500 ms between the current
    // temperatures and the targets, and every switch byte becomes the device's
    // single enable byte. Failed reads leave their zeros.
    OnboardTecReadings readTemperatures(int count, bool withTargets) const;
    // Onboard: the targets, a 1000 ms pause that processes events, then the
    // switch bytes. Controller: the set point of row 0 only. Answers "" when
    // every write succeeded, else "设置目标温度失败", " 设置开关失败" or both (in
    // the dialog's language); each failure also hands the message so far to failed.
    QString writeSettings(const QVector<int16_t> &targets, const QVector<uint8_t> &switches,
                          const std::function<void(const QString &)> &failed = nullptr) const;

    // Whether a current temperature counts as read from a connected cooler: -100 < t < 500.
    static bool isConnectedTemperature(double celsius) { return celsius > -100.0 && celsius < 500.0; }
    // A current temperature with two decimals.
    static QString temperatureText(double celsius) { return QString::number(celsius, 'f', 2); }
    // A target text that is a decimal 16-bit signed integer.
    static bool parseTarget(const QString &text, int16_t *target);
    // The integer part of a text read as a number, 0 when it is none (the save's rule).
    static int16_t targetFromText(const QString &text);

private:
    SpectrometerManager &devices;
    QString key;
    int tecType;
};
