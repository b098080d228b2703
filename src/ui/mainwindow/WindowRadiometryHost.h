#pragma once

#include "RadiometryHost.h"

class MainWindow;
class WorkbenchState;

// The radiometric calibration widgets' view of the window: the device panel's spectrometer list,
// laser option and radiometric calibration, the window's single acquisition, running mode, tips
// and current plot, and the acquisition thread's latest spectrum.
class WindowRadiometryHost : public RadiometryHost
{
public:
    WindowRadiometryHost(MainWindow *window, const WorkbenchState &state) : window(window), state(state) {}

    QStringList listedDevices() const override;
    QString selectedDevice() const override;
    void installTwoLampCalibration(const QVector<double> &wavelengths, const QVector<double> &coefficients) override;
    bool importCalibrationFile(const QString &path) override;
    void showTip(const QString &text, int ms) override;
    int runningMode() const override;
    bool laserSetOff() const override;
    void singleCollect() override;
    void clearLatestSpectrum() override;
    QVector<double> latestSpectrum() const override;
    QVector<double> latestWavelengths() const override;
    void setAutoIntegration(bool on, unsigned target) override;
    int expectedAcquisitionMs() const override;
    void setPlotYLabel(const QString &label) override;

private:
    MainWindow *window;
    const WorkbenchState &state;
};
