/*
 * Answers questions about a spectrometer by handing its key to the shared spectrometer manager. No
 * reading is cached by these methods, so two calls can give different answers when the device's
 * state changes in between. Status codes and output arguments pass through unchanged, which leaves
 * checking the code before using the output to the caller.
 */
#include "measurement/SessionSpectrometers.h"

#include "measurement/SpectrometerModels.h"
#include "devices/spectrometer/SPECTROMETER_DEVICE_INFO.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"

namespace {
// The instance is fetched anew for each call and dereferenced without a null check, so it must
// exist whenever one of these methods runs.
SpectrometerManager &devices() { return *SpectrometerManager::getInstance(); }
} // namespace

QStringList SessionSpectrometers::keys() const { return devices().getDeviceKeys(); }
SPECTROMETER_DEVICE_INFO SessionSpectrometers::info(const QString &key) const { return devices().getDeviceInfo(key); }
// Openness is read from the kind in the device information: any kind other than
// SpectrometerKindNone counts as open, so a network spectrometer satisfies both this and
// isNetwork.
bool SessionSpectrometers::isOpen(const QString &key) const { return info(key).kind != SpectrometerKindNone; }
bool SessionSpectrometers::isNetwork(const QString &key) const { return info(key).kind == SpectrometerKindNetwork; }
QString SessionSpectrometers::model(const QString &key) const { return devices().getModel(key); }
QString SessionSpectrometers::serialNumber(const QString &key) const { return devices().getSerialNumber(key); }
int SessionSpectrometers::pixelCount(const QString &key) const { return devices().getFormattedSpectrumLength(key); }
int SessionSpectrometers::wavelengths(const QString &key, QVector<double> &out) const
{
    return devices().getWavelengths(key, out);
}
uint32_t SessionSpectrometers::effectiveIntegrationTimeUs(const QString &key) const
{
    return devices().getEffectiveIntegrationTime(key);
}
// SessionSource takes a return of 0 as success and any other value as no answer, so the code must
// not be changed on the way.
int SessionSpectrometers::minIntegrationTimeUs(const QString &key, int32_t *out) const
{
    return devices().getMinIntegrationTimeMicrosec(key, out);
}
int SessionSpectrometers::temperature(const QString &key, float *celsius) const
{
    return devices().getCurrentTemperature(key, celsius);
}
double SessionSpectrometers::temperatureDrift(const QString &key) const
{
    return devices().getTemperatureCompensatedDrift(key);
}
float SessionSpectrometers::laserWavelength(const QString &key) const { return devices().getLaserLength(key); }
// The caller owns the text buffer, and length must not exceed its size; the same holds for the
// other reads into a buffer below.
int SessionSpectrometers::stm32Version(const QString &key, char *text, int length) const
{
    return devices().getStm32Version(key, text, length);
}
int SessionSpectrometers::fpgaVersion(const QString &key, char *text, int length) const
{
    return devices().getFpgaVersion(key, text, length);
}
int SessionSpectrometers::readMemorySlot(const QString &key, int slot, uint8_t *buffer, int length) const
{
    return devices().readEEPROMSlot(key, slot, buffer, length);
}

// Built fresh for each call and returned by value, without asking the manager.
SpectrometerModels SessionSpectrometers::models() const { return SpectrometerModels(); }
