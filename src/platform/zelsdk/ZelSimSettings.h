#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <deque>

// The settings one simulated spectrometer keeps, per channel, so that every
// getter answers what its setter stored: trigger and timing values, averaging,
// formats and binning, pins, LED and laser, coolers, clock, versions and dark
// coefficients. Besides them the device-wide queues that tests script: external
// trigger signals, packets waiting on raw endpoints, the packets written to
// them, and the byte counts that failing transfers report.
//
// Names are those of the quantity the SDK methods set and get, without "set"
// or "get"; per-address or per-pin values carry the number after a "/", for
// example "TriggerMode", "AnalogGain", "GPIO/3", "ADC/1", "TECModuleCount_COB",
// "MultiChannelTECModule/5", "TECVersion_COB", "FpgaVersion", "DeviceRTCtime".
// The coolers: onboard "TECModuleCount_COB", "TECVersion_COB", "TECTemperature_COB"
// and "TECTargetTemperatures_COB" (lists), "TECEnable_COB" (a list of flags; the
// enable byte has bit i set for flag i); the single controller "TECTemperature"
// and "TECTemperatureSetPoint"; a multi-channel module at address a
// "MultiChannelTECModule/a" (1: present), "MultiChannelTECFirmwareVersion/a",
// "TECParamValues/a" (targets), "TECParamFlags/a" (switch bytes),
// "MultiChannelTECTemperature/a", and its fans "MultiChannelTECFanCount/a",
// "FanModes/a" (work durations) and "FanSpeeds/a" (cleaning durations).
// Not locked itself: the SDK object serialises access.
class ZelSimSettings
{
public:
    QVariant value(int channel, const QString &name, const QVariant &fallback = QVariant()) const;
    void setValue(int channel, const QString &name, const QVariant &value);

    // The next polls answer these values in order; 0 once the queue is empty.
    void queueTriggers(const QVector<int> &values);
    int takeTrigger();

    // Raw endpoints: one queued packet per read; written packets are kept in order.
    void queueRawInput(uint8_t endpoint, const QByteArray &packet);
    bool takeRawInput(uint8_t endpoint, QByteArray *packet);
    void recordRawOutput(uint8_t endpoint, const QByteArray &packet);
    QVector<QByteArray> rawOutput(uint8_t endpoint) const;

    // Bytes a scripted failure of the transfer method still reports as moved.
    void setFailureBytes(const QString &method, int bytes);
    int failureBytes(const QString &method) const;

    // Pixel binning regroups the detector: the unbinned pixel count and
    // wavelength polynomial, remembered at the first change.
    bool hasUnbinnedGeometry() const { return unbinnedPixels > 0; }
    void rememberUnbinnedGeometry(int pixels, const QVector<double> &polynomial);
    int unbinnedPixelCount() const { return unbinnedPixels; }
    QVector<double> unbinnedPolynomial() const { return unbinnedAxis; }

private:
    QHash<QPair<int, QString>, QVariant> values;
    std::deque<int> triggers;
    QMap<uint8_t, std::deque<QByteArray>> rawInput;
    QMap<uint8_t, QVector<QByteArray>> rawWritten;
    QHash<QString, int> bytesOnFailure;
    int unbinnedPixels = 0;
    QVector<double> unbinnedAxis;
};
