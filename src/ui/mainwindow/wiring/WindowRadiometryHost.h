#pragma once

#include "colour/radiometry/RadiaResultServer.h"
#include "calibration/RadiometryHost.h"

#include <QPointer>

class AcquisitionCommands;
class DevicePanel;
class SpectrumPlotterHost;
class TipSink;
class WorkbenchState;

// The radiometric calibration widgets' view of the window: the device panel's spectrometer list,
// laser option and radiometric calibration, the window's single acquisition, running mode, tips
// and current plot, and the acquisition thread's latest spectrum. The result server's requests
// start the window's single acquisition too.
// The widgets are made before the device panel: the window attaches the panel once it exists,
// and nothing asks for the device before that.
class WindowRadiometryHost : public RadiometryHost, public RadiaRequestHost
{
public:
    WindowRadiometryHost(const WorkbenchState &state, AcquisitionCommands &commands, TipSink &tips,
                         SpectrumPlotterHost &plots)
        : state(state), commands(commands), tips(tips), plots(plots)
    {
    }

    void attachDevicePanel(DevicePanel &panel);

    // RadiometryDeviceHost
    QStringList listedDevices() const override;
    QString selectedDevice() const override;
    void installTwoLampCalibration(const QVector<double> &wavelengths, const QVector<double> &coefficients) override;
    bool importCalibrationFile(const QString &path) override;
    bool laserSetOff() const override;

    // RadiometryAcquisitionHost
    void singleCollect() override;
    void clearLatestSpectrum() override;
    QVector<double> latestSpectrum() const override;
    QVector<double> latestWavelengths() const override;
    void setAutoIntegration(bool on, unsigned target) override;
    int expectedAcquisitionMs() const override;

    // RadiometryHost
    void showTip(const QString &text, int ms) override;
    int runningMode() const override;
    void setPlotYLabel(const QString &label) override;

    // RadiaRequestHost
    void requestAcquisition() override;
    qint64 acquisitionSpanMs() const override;

private:
    const WorkbenchState &state;
    AcquisitionCommands &commands;
    TipSink &tips;
    SpectrumPlotterHost &plots;
    QPointer<DevicePanel> device;
};
