#pragma once

#include "colour/radiometry/RadiaResultServer.h"
#include "calibration/RadiometryHost.h"

class MainWindow;
class WorkbenchState;

// The radiometric calibration widgets' view of the window: the device panel's spectrometer list,
// laser option and radiometric calibration, the window's single acquisition, running mode, tips
// and current plot, and the acquisition thread's latest spectrum. The result server's requests
// start the window's single acquisition too.
class WindowRadiometryHost : public RadiometryHost, public RadiaRequestHost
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

    // RadiaRequestHost
    void requestAcquisition() override;
    qint64 acquisitionSpanMs() const override;

private:
    MainWindow *window;
    const WorkbenchState &state;
};
