/*
 * Links the radiometric calibration widgets and the result server to the device panel, the single
 * acquisition command and the current plot. A measurement runs through several calls: the caller
 * forgets the last spectrum, starts an acquisition, waits for about the expected time and then
 * reads spectrum and wavelengths from the panel's session. The device panel is attached after
 * construction, and the device calls depend on it.
 */
#include "ui/mainwindow/wiring/WindowRadiometryHost.h"

#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/plots/VisualizePanel.h"
#include "app/TipSink.h"
#include "app/WorkbenchState.h"
#include "ui/plots/SpectrumPlotterHost.h"
#include "ui/widgets/AcquisitionCommands.h"

#include <QRadioButton>

#include <algorithm>
#include <limits>

void WindowRadiometryHost::attachDevicePanel(DevicePanel &panel)
{
    // The device methods use this pointer directly, so the attach has to come before the first of
    // them.
    device = &panel;
}

QStringList WindowRadiometryHost::listedDevices() const
{
    return device->listedDeviceKeys();
}

QString WindowRadiometryHost::selectedDevice() const
{
    return device->selectedDeviceKey();
}

void WindowRadiometryHost::installTwoLampCalibration(const QVector<double> &wavelengths,
                                                     const QVector<double> &coefficients)
{
    DevicePanel *panel = device;
    // Wavelengths and coefficients belong together by index and are replaced as a pair; the area
    // and the two flags are then reset, so neither flag stays set from an earlier calibration.
    panel->referenceSpectra().radiaCalibrationX = wavelengths;
    panel->referenceSpectra().radiaCalibrationY = coefficients;
    panel->referenceSpectra().radiaCalibrationArea = 1.0;
    panel->modeGathering().gatheringDevicesCaptured = false;
    panel->referenceSpectra().blackbodyCalibration = false;
}

bool WindowRadiometryHost::importCalibrationFile(const QString &path)
{
    return device->referenceSpectra().importRadiometricCalibration(path);
}

void WindowRadiometryHost::showTip(const QString &text, int ms)
{
    tips.showTip(text, ms);
}

int WindowRadiometryHost::runningMode() const
{
    return state.runningMode();
}

bool WindowRadiometryHost::laserSetOff() const
{
    return device->lightControls().laserSwitchedOff();
}

void WindowRadiometryHost::singleCollect()
{
    commands.singleCollect();
}

void WindowRadiometryHost::requestAcquisition()
{
    // The server's request takes the same path as the widgets' own single acquisition.
    commands.singleCollect();
}

qint64 WindowRadiometryHost::acquisitionSpanMs() const
{
    const DevicePanel *panel = device;
    // Covers one hardware-averaged acquisition in whole milliseconds, without the software
    // averages: 250000 us with 4 averages gives 250 * 4 = 1000. A count below one is taken as one.
    return qint64(panel->getIntegrationTimeUs() / 1000) * qint64(std::max(1, panel->integration().hardwareAverageCount()));
}

void WindowRadiometryHost::clearLatestSpectrum()
{
    // Once the old spectrum is forgotten, a later read cannot mistake it for the result of the
    // next acquisition.
    device->session().spectra().forgetLastSpectrum();
}

QVector<double> WindowRadiometryHost::latestSpectrum() const
{
    return device->session().spectra().lastSpectrum();
}

QVector<double> WindowRadiometryHost::latestWavelengths() const
{
    return device->session().spectra().lastWavelengths();
}

void WindowRadiometryHost::setAutoIntegration(bool on, unsigned target)
{
    device->session().threadSettings().setAutoIntegration(on, target);
}

int WindowRadiometryHost::expectedAcquisitionMs() const
{
    const DevicePanel *panel = device;
    // Unlike the span above, this includes the software averages and keeps fractions until the
    // end: 1500 us with 2 software and 4 hardware averages gives 1.5 * 2 * 4 = 12 ms.
    const double ms = double(panel->getIntegrationTimeUs()) / 1000.0 * std::max(1, panel->integration().softwareAverageCount())
                      * std::max(1, panel->integration().hardwareAverageCount());
    // The cap keeps the conversion to int in range and leaves a caller room to add a margin
    // without overflow.
    return int(std::min(ms, double(std::numeric_limits<int>::max() / 2)));
}

// Only the panel shown now gets the label; without one the text is dropped, not kept for later.
void WindowRadiometryHost::setPlotYLabel(const QString &label)
{
    // The window's plot panel of its current display mode.
    if (VisualizePanel *panel = plots.currentPlotPanel()) {
        panel->setYAxisLabel(label);
        panel->replot();
    }
}
