/*
 * Sequences that need the device registry are started here, so that callers supply a key and never
 * the registry. Some methods return a model by value, already bound to the registry and its key,
 * for the caller to drive. The others run a measurement or a write within the call and return its
 * result. No state is kept between calls.
 */
#include "measurement/SpectrometerModels.h"

#include "accessories/SpectrometerPins.h"
#include "accessories/tec/MultiChannelTecModule.h"
#include "accessories/tec/OnboardTecControl.h"
#include "calibration/LineLampCalibration.h"
#include "calibration/MemorySlotGroupWriter.h"
#include "devices/spectrometer/AdvancedDeviceSettings.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "imaging/binning/AreascanThread.h"

// Looked up anew for each call and not stored, since a stored reference would outlast a registry
// started afresh.
SpectrometerManager &SpectrometerModels::registry() { return *SpectrometerManager::getInstance(); }

// The header only forward-declares this return type, so a caller must include the module's own
// header before calling; the same holds for the other forward-declared models.
MultiChannelTecModule SpectrometerModels::multiChannelTec(const QString &key, uint8_t address) const
{
    return MultiChannelTecModule(registry(), key, address);
}

OnboardTecControl SpectrometerModels::onboardTec(const QString &key, int tecType) const
{
    return OnboardTecControl(registry(), key, tecType);
}

SpectrometerPins SpectrometerModels::pins(const QString &key) const { return SpectrometerPins(registry(), key); }

AreascanThread SpectrometerModels::areaScan(const QString &key, int32_t integrationTimeUs, int averageCount,
                                            int boxcarWidth) const
{
    return AreascanThread(registry(), key, integrationTimeUs, averageCount, boxcarWidth);
}

// No key is bound here, unlike in the other models handed out.
MemorySlotGroupWriter SpectrometerModels::memorySlotWriter() const { return MemorySlotGroupWriter(registry()); }

AdvancedDeviceSettings SpectrometerModels::advancedSettings(ConfigManager &store, const QString &key) const
{
    return AdvancedDeviceSettings(registry(), store, key);
}

LineLampCalibration::LampMeasurement SpectrometerModels::measureLineLamp(const QString &key) const
{
    // The measurement runs inside this call, so the caller receives its result and not an object
    // to start.
    return LineLampCalibration::measure(registry(), key);
}

NonlinearCalibration::SweepEnd SpectrometerModels::sweepNonlinear(NonlinearCalibration &data, const QString &key,
                                                                  NonlinearCalibration::Lamp lamp,
                                                                  const NonlinearCalibration::SweepParameters &parameters) const
{
    // The caller owns data and must keep it alive for the whole sweep, which runs as a method of
    // that object.
    return data.sweep(registry(), key, lamp, parameters);
}

bool SpectrometerModels::measureTwoLamp(TwoLampCalibration &calibration, TwoLampCalibration::Measurement which,
                                        const QStringList &devices, QString *failedKey) const
{
    // The registry goes in as a pointer here, and failedKey is passed on as given, null included
    // when the caller leaves it out.
    return calibration.measure(which, devices, &registry(), failedKey);
}

int SpectrometerModels::writeParameterPages(const QString &key, const QVector<UspParameterFile::Page> &pages,
                                            const std::function<void(int)> &pause) const
{
    return UspParameterFile::writePages(registry(), key, pages, pause);
}
