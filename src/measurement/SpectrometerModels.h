#pragma once

#include "calibration/TwoLampCalibration.h"
#include "calibration/nonlinear/NonlinearCalibration.h"
#include "devices/spectrometer/UspParameterFile.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>

class AdvancedDeviceSettings;
class AreascanThread;
class ConfigManager;
class MemorySlotGroupWriter;
class MultiChannelTecModule;
class OnboardTecControl;
class SpectrometerManager;
class SpectrometerPins;
namespace LineLampCalibration {
struct LampMeasurement;
}

// The device models that drive a spectrometer through a sequence of their own (TEC modules, pins,
// calibration sweeps and reads, memory-slot groups, parameter pages, advanced settings, the area
// scan), handed out by the spectrometers of the device session. A widget asks for the model it needs
// and never holds the device registry itself. Each model reaches the registry as it stands when
// it is made, so a registry started afresh (tests) is the one used.
class SpectrometerModels
{
public:

    // The TEC module at an address on a spectrometer, and the spectrometer's own coolers of a kind
    // (TECType).
    MultiChannelTecModule multiChannelTec(const QString &key, uint8_t address) const;
    OnboardTecControl onboardTec(const QString &key, int tecType) const;
    // The pins of a spectrometer under joint control.
    SpectrometerPins pins(const QString &key) const;
    // The column-by-column read of an area sensor, on a thread of its own.
    AreascanThread areaScan(const QString &key, int32_t integrationTimeUs, int averageCount, int boxcarWidth) const;
    // The writer of memory-slot groups, restoring what it wrote when a write fails.
    MemorySlotGroupWriter memorySlotWriter() const;
    // The device's settings beside the stored ones, as the advanced-settings dialog edits them.
    AdvancedDeviceSettings advancedSettings(ConfigManager &store, const QString &key) const;

    // The lamp spectrum of the line-lamp wavelength calibration.
    LineLampCalibration::LampMeasurement measureLineLamp(const QString &key) const;
    // The intensity non-linearity sweep of one lamp over the device, recorded into data.
    NonlinearCalibration::SweepEnd sweepNonlinear(NonlinearCalibration &data, const QString &key,
                                                  NonlinearCalibration::Lamp lamp,
                                                  const NonlinearCalibration::SweepParameters &parameters) const;
    // One measurement of the two-lamp radiometric calibration over the devices (see
    // TwoLampCalibration::measure).
    bool measureTwoLamp(TwoLampCalibration &calibration, TwoLampCalibration::Measurement which,
                        const QStringList &devices, QString *failedKey = nullptr) const;
    // The parameter pages written to the device (see UspParameterFile::writePages).
    int writeParameterPages(const QString &key, const QVector<UspParameterFile::Page> &pages,
                            const std::function<void(int)> &pause) const;

private:
    // Made by the session's spectrometers only (SessionSpectrometers::models).
    friend class SessionSpectrometers;
    SpectrometerModels() = default;

    static SpectrometerManager &registry();
};
