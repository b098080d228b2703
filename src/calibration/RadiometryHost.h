#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// What the radiometric calibration widgets need of the window around them: the device panel's
// spectrometer list and radiometric calibration, the running mode, the single acquisition and the
// acquisition thread's latest spectrum. The main window provides it; tests provide their own.
class RadiometryHost
{
public:
    virtual ~RadiometryHost() = default;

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

    // A short notice over the window.
    virtual void showTip(const QString &text, int ms) = 0;
    // The window's running mode (RUNNING_MODE).
    virtual int runningMode() const = 0;
    // The device panel's laser is set to "激光关闭".
    virtual bool laserSetOff() const = 0;

    // The window's single acquisition (its refusals included); the spectrum arrives later as the
    // acquisition thread's latest spectrum.
    virtual void singleCollect() = 0;
    virtual void clearLatestSpectrum() = 0;
    virtual QVector<double> latestSpectrum() const = 0;
    virtual QVector<double> latestWavelengths() const = 0;
    // The acquisition thread's automatic integration time and its target peak.
    virtual void setAutoIntegration(bool on, unsigned target) = 0;
    // How long one acquisition takes at the present settings (integration × averages), in ms.
    virtual int expectedAcquisitionMs() const = 0;

    // The y-axis title of the window's current plot.
    virtual void setPlotYLabel(const QString &label) = 0;
};
