#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The device panel as the radiometric calibration widgets use it: its spectrometer list, its laser
// option and the radiometric calibration it keeps.
class RadiometryDeviceHost
{
public:
    virtual ~RadiometryDeviceHost() = default;

    // The device panel's spectrometer list, in order, and its selected entry.
    virtual QStringList listedDevices() const = 0;
    virtual QString selectedDevice() const = 0;

    // Installs a two-lamp calibration as the device panel's radiometric calibration: the
    // wavelengths and coefficients, collecting area 1.0, the blackbody handling off and the
    // per-device irradiance tables to be rebuilt.
    virtual void installTwoLampCalibration(const QVector<double> &wavelengths, const QVector<double> &coefficients) = 0;
    // Reads a calibration text file ("#area" line, then wavelength and coefficient columns) into
    // the device panel's radiometric calibration; false when it could not be read.
    virtual bool importCalibrationFile(const QString &path) = 0;

    // The device panel's laser is set to "激光关闭".
    virtual bool laserSetOff() const = 0;
};
