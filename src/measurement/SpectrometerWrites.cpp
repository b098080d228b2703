/*
 * Each write is forwarded to the registry under the device's key, and the returned code becomes a
 * DeviceAnswer. Integration time and hardware averaging first turn the "already set" code into
 * success. Two writes also ask the session's reads whether the key is open, because what the
 * registry returns for them is not enough to tell that a device was there. Stray-light correction
 * stands apart, with neither key nor answer.
 */
#include "measurement/SpectrometerWrites.h"

#include "devices/spectrometer/SpectrometerManager.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "measurement/SessionSpectrometers.h"

namespace {
SpectrometerManager &writeRegistry() { return *SpectrometerManager::getInstance(); }
DeviceAnswer writeAnswer(int code) { return DeviceAnswer::ofKeyedCode(code); }

// An answer whose "already set" code means the device holds the value asked for.
DeviceAnswer answerOfRepeatable(int code)
{
    // Repeat is mapped to 0 before the conversion, so asking twice for the same value is accepted
    // both times; any other code passes through unchanged.
    return DeviceAnswer::ofKeyedCode(code == SpectrometerReturnCodes::Repeat ? 0 : code);
}
} // namespace

DeviceAnswer SpectrometerWrites::setIntegrationTime(const QString &key, uint32_t us)
{
    // A repeated time is no failure: the device already integrates for as long as was asked.
    return answerOfRepeatable(writeRegistry().setIntegrationTime(key, us));
}
DeviceAnswer SpectrometerWrites::setBoxcar(const QString &key, int width)
{
    return writeAnswer(writeRegistry().setBoxcar(key, width));
}
DeviceAnswer SpectrometerWrites::setHardAverage(const QString &key, int count)
{
    return answerOfRepeatable(writeRegistry().setAverage(key, count));
}
DeviceAnswer SpectrometerWrites::setSoftAverage(const QString &key, int count)
{
    // Repeat is not translated for soft averaging, in contrast to the hardware count above.
    return writeAnswer(writeRegistry().setSoftAverage(key, count));
}
DeviceAnswer SpectrometerWrites::setPin(const QString &key, int pin, int level)
{
    return writeAnswer(writeRegistry().setGPIOX(key, pin, level));
}
DeviceAnswer SpectrometerWrites::setLed(const QString &key, uint8_t state, uint16_t brightness)
{
    return writeAnswer(writeRegistry().setLEDLightControl(key, state, brightness));
}
DeviceAnswer SpectrometerWrites::setAutoDarkSubtraction(const QString &key, uint8_t status)
{
    return writeAnswer(writeRegistry().setAutoBasingStatus(key, status));
}
DeviceAnswer SpectrometerWrites::setNonlinearCorrection(const QString &key, bool on)
{
    // This test must come first: the registry call below yields only a bool, and with no device a
    // false would match a request to switch off and be reported as accepted.
    if (!reads.isOpen(key))
        return DeviceAnswer::refused(SpectrometerReturnCodes::NoDevice);
    const bool enabled = writeRegistry().setNonlinearCorrectionEnabled(key, on);
    // The registry returns the state that now holds, which is compared with the one asked for.
    // Asking for on and getting false is refused for want of usable coefficients; asking for off
    // and getting false is accepted.
    return enabled == on ? DeviceAnswer::accepted() : DeviceAnswer::refused(SpectrometerReturnCodes::CoefficientNotNumeric);
}
DeviceAnswer SpectrometerWrites::clearFrameNumbers(const QString &key)
{
    return writeAnswer(writeRegistry().cleanFrameNumber(key));
}
DeviceAnswer SpectrometerWrites::setTriggerMode(const QString &key, int mode)
{
    return writeAnswer(writeRegistry().setTriggerMode(key, mode));
}
DeviceAnswer SpectrometerWrites::setExternalTriggerInDelay(const QString &key, uint16_t ms, uint16_t us, uint16_t tensOfNs)
{
    // The delay travels in three separate parts, passed on without carrying or range checks: 1 ms,
    // 20 us and 5 tens of ns stand for 1.02005 ms.
    return writeAnswer(writeRegistry().setExternalTriggerInDelay(key, ms, us, tensOfNs));
}
DeviceAnswer SpectrometerWrites::setExternalTriggerOutDelay(const QString &key, uint16_t ms, uint16_t us, uint16_t tensOfNs)
{
    return writeAnswer(writeRegistry().setExternalTriggerOutDelay(key, ms, us, tensOfNs));
}
DeviceAnswer SpectrometerWrites::cancelExternalTrigger(const QString &key)
{
    return writeAnswer(writeRegistry().cancelExternalTrigger(key));
}
DeviceAnswer SpectrometerWrites::setTemperatureDrift(const QString &key, double drift)
{
    return writeAnswer(writeRegistry().setTemperatureCompensatedDrift(key, drift));
}
DeviceAnswer SpectrometerWrites::setDarkModel(const QString &key, const QVector<double> &slope, const QVector<double> &offset)
{
    return writeAnswer(writeRegistry().setNoiseFigure(key, slope, offset));
}
// The model of a closed key is dropped all the same; there was no device to take the clearing.
DeviceAnswer SpectrometerWrites::clearDarkModel(const QString &key)
{
    // Clearing comes before the open test, so that a stale model cannot remain under a key whose
    // device has gone.
    const int code = writeRegistry().clearNoiseFigure(key);
    return reads.isOpen(key) ? writeAnswer(code) : DeviceAnswer::refused(SpectrometerReturnCodes::NoDevice);
}
// One switch serves the whole program, so there is no device to refuse it and nothing to answer.
void SpectrometerWrites::setStrayLightCorrection(bool on) { writeRegistry().setStrayLightEnabled(on); }
