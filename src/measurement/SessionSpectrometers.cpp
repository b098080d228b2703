#include "measurement/SessionSpectrometers.h"

#include "measurement/SpectrometerModels.h"
#include "devices/spectrometer/DataSyncManager.h"
#include "devices/spectrometer/SPECTROMETER_DEVICE_INFO.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

namespace {
// An answer whose "already set" code means the device holds the value asked for.
DeviceAnswer answerOfRepeatable(int code)
{
    return SessionSpectrometers::answerOf(code == SpectrometerReturnCodes::Repeat ? 0 : code);
}
} // namespace

namespace {
SpectrometerManager &devices() { return *SpectrometerManager::getInstance(); }
} // namespace

QStringList SessionSpectrometers::keys() const { return devices().getDeviceKeys(); }
SPECTROMETER_DEVICE_INFO SessionSpectrometers::info(const QString &key) const { return devices().getDeviceInfo(key); }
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
bool SessionSpectrometers::hasSynchronisedSet() const { return devices().getDataSyncManager() != nullptr; }

QStringList SessionSpectrometers::synchronisedKeys() const
{
    const std::shared_ptr<DataSyncManager> set = devices().getDataSyncManager();
    return set ? set->getDeviceKeys() : QStringList();
}

QList<QVector<double>> SessionSpectrometers::synchronisedRanges() const
{
    const std::shared_ptr<DataSyncManager> set = devices().getDataSyncManager();
    return set ? set->getDeviceRanges() : QList<QVector<double>>();
}

void SessionSpectrometers::spliceSynchronised(QVector<double> &spectrum) const
{
    if (const std::shared_ptr<DataSyncManager> set = devices().getDataSyncManager())
        set->spliceThree(spectrum);
}

DeviceAnswer SessionSpectrometers::setIntegrationTime(const QString &key, uint32_t us)
{
    return answerOfRepeatable(devices().setIntegrationTime(key, us));
}
DeviceAnswer SessionSpectrometers::setBoxcar(const QString &key, int width) { return answerOf(devices().setBoxcar(key, width)); }
DeviceAnswer SessionSpectrometers::setHardAverage(const QString &key, int count)
{
    return answerOfRepeatable(devices().setAverage(key, count));
}
DeviceAnswer SessionSpectrometers::setSoftAverage(const QString &key, int count)
{
    return answerOf(devices().setSoftAverage(key, count));
}
DeviceAnswer SessionSpectrometers::setPin(const QString &key, int pin, int level)
{
    return answerOf(devices().setGPIOX(key, pin, level));
}
DeviceAnswer SessionSpectrometers::setLed(const QString &key, uint8_t state, uint16_t brightness)
{
    return answerOf(devices().setLEDLightControl(key, state, brightness));
}
DeviceAnswer SessionSpectrometers::setAutoDarkSubtraction(const QString &key, uint8_t status)
{
    return answerOf(devices().setAutoBasingStatus(key, status));
}
DeviceAnswer SessionSpectrometers::setNonlinearCorrection(const QString &key, bool on)
{
    if (!isOpen(key))
        return DeviceAnswer::refused(SpectrometerReturnCodes::NoDevice);
    const bool enabled = devices().setNonlinearCorrectionEnabled(key, on);
    return enabled == on ? DeviceAnswer::accepted() : DeviceAnswer::refused(SpectrometerReturnCodes::CoefficientNotNumeric);
}
DeviceAnswer SessionSpectrometers::clearFrameNumbers(const QString &key) { return answerOf(devices().cleanFrameNumber(key)); }
DeviceAnswer SessionSpectrometers::setTriggerMode(const QString &key, int mode)
{
    return answerOf(devices().setTriggerMode(key, mode));
}
DeviceAnswer SessionSpectrometers::setExternalTriggerInDelay(const QString &key, uint16_t ms, uint16_t us, uint16_t tensOfNs)
{
    return answerOf(devices().setExternalTriggerInDelay(key, ms, us, tensOfNs));
}
DeviceAnswer SessionSpectrometers::setExternalTriggerOutDelay(const QString &key, uint16_t ms, uint16_t us, uint16_t tensOfNs)
{
    return answerOf(devices().setExternalTriggerOutDelay(key, ms, us, tensOfNs));
}
DeviceAnswer SessionSpectrometers::cancelExternalTrigger(const QString &key)
{
    return answerOf(devices().cancelExternalTrigger(key));
}
DeviceAnswer SessionSpectrometers::setTemperatureDrift(const QString &key, double drift)
{
    return answerOf(devices().setTemperatureCompensatedDrift(key, drift));
}
DeviceAnswer SessionSpectrometers::setDarkModel(const QString &key, const QVector<double> &slope, const QVector<double> &offset)
{
    return answerOf(devices().setNoiseFigure(key, slope, offset));
}
// The model of a closed key is dropped all the same; there was no device to take the clearing.
DeviceAnswer SessionSpectrometers::clearDarkModel(const QString &key)
{
    const int code = devices().clearNoiseFigure(key);
    return isOpen(key) ? answerOf(code) : DeviceAnswer::refused(SpectrometerReturnCodes::NoDevice);
}
void SessionSpectrometers::setStrayLightCorrection(bool on) { devices().setStrayLightEnabled(on); }

int SessionSpectrometers::addNetworkDevice(const char *model, const char *ip, int port)
{
    return devices().addTCPIPv4Device(model, ip, port);
}
int SessionSpectrometers::open(int index, QStringList &keys) { return devices().openSpectrometer(index, keys); }
DeviceAnswer SessionSpectrometers::close(const QString &key) { return answerOf(devices().closeSpectrometer(key)); }
DeviceAnswer SessionSpectrometers::closeAll(int kind) { return answerOf(devices().closeSpectrometers(kind)); }
void SessionSpectrometers::rebuildSynchronisedSet(const QVector<double> &splicePoints)
{
    devices().rebuildDataSyncManager(splicePoints);
}
void SessionSpectrometers::readCorrectionData() { devices().startCorrectionCoefReader(); }

bool SessionSpectrometers::openSerial(const QString &port, int baudRate)
{
    return SerialSpectrometer::getInstance()->open(port, baudRate);
}
void SessionSpectrometers::closeSerial() { SerialSpectrometer::getInstance()->close(); }
void SessionSpectrometers::serialInformation(char *text, int length) const
{
    SerialSpectrometer::getInstance()->getSerialNumber(text, length);
}

SpectrometerModels SessionSpectrometers::models() const { return SpectrometerModels(); }

bool SessionSpectrometers::isOpenTimeout(int code) { return code == ZelSDKWrapper::ErrTimeout; }
