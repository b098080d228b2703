/*
 * Gives radiometry work its access to the device panel, the window's single collect and the plot's
 * y label. Calibrations are written into the panel's reference spectra, and spectra are read back
 * from its session. latestSpectrum() returns what the session last held, so a caller that needs a
 * fresh one must call clearLatestSpectrum() before requesting the acquisition. Except for the
 * running mode, the tips, the collects and the plot label, the methods here need the device panel
 * to exist.
 */
#include "ui/mainwindow/WindowRadiometryHost.h"

#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/plots/VisualizePanel.h"
#include "app/WorkbenchState.h"


#include <QRadioButton>

#include <algorithm>
#include <limits>

QStringList WindowRadiometryHost::listedDevices() const
{
    return window->devicePanel->listedDeviceKeys();
}

QString WindowRadiometryHost::selectedDevice() const
{
    return window->devicePanel->selectedDeviceKey();
}

void WindowRadiometryHost::installTwoLampCalibration(const QVector<double> &wavelengths,
                                                     const QVector<double> &coefficients)
{
    DevicePanel *panel = window->devicePanel;
    panel->referenceSpectra().radiaCalibrationX = wavelengths;
    panel->referenceSpectra().radiaCalibrationY = coefficients;
    // The area and the two flags are reset together with the curve, so that no value from an
    // earlier calibration stays beside the new coefficients.
    panel->referenceSpectra().radiaCalibrationArea = 1.0;
    panel->modeGathering().gatheringDevicesCaptured = false;
    panel->referenceSpectra().blackbodyCalibration = false;
}

bool WindowRadiometryHost::importCalibrationFile(const QString &path)
{
    return window->devicePanel->referenceSpectra().importRadiometricCalibration(path);
}

void WindowRadiometryHost::showTip(const QString &text, int ms)
{
    window->showTip(text, ms);
}

int WindowRadiometryHost::runningMode() const
{
    return state.runningMode();
}

bool WindowRadiometryHost::laserSetOff() const
{
    return window->devicePanel->laserSwitchedOff();
}

void WindowRadiometryHost::singleCollect()
{
    window->singleCollect();
}

void WindowRadiometryHost::requestAcquisition()
{
    window->singleCollect();
}

qint64 WindowRadiometryHost::acquisitionSpanMs() const
{
    const DevicePanel *panel = window->devicePanel;
    // Whole milliseconds are taken before multiplying: 2500 µs with 4 hardware averages gives 2 *
    // 4 = 8. An average count of 0 is treated as 1, and software averages are not included.
    return qint64(panel->getIntegrationTimeUs() / 1000) * qint64(std::max(1, panel->hardwareAverageCount()));
}

void WindowRadiometryHost::clearLatestSpectrum()
{
    window->devicePanel->session().forgetLastSpectrum();
}

QVector<double> WindowRadiometryHost::latestSpectrum() const
{
    return window->devicePanel->session().lastSpectrum();
}

QVector<double> WindowRadiometryHost::latestWavelengths() const
{
    return window->devicePanel->session().lastWavelengths();
}

void WindowRadiometryHost::setAutoIntegration(bool on, unsigned target)
{
    window->devicePanel->session().setAutoIntegration(on, target);
}

int WindowRadiometryHost::expectedAcquisitionMs() const
{
    const DevicePanel *panel = window->devicePanel;
    // Fractions of a millisecond are kept here and both kinds of averaging count: 2500 µs with 3
    // software and 4 hardware averages gives 2.5 * 3 * 4 = 30. A count below 1 is taken as 1.
    const double ms = double(panel->getIntegrationTimeUs()) / 1000.0 * std::max(1, panel->softwareAverageCount())
                      * std::max(1, panel->hardwareAverageCount());
    // The cap comes before the conversion because a double beyond the range of int has no defined
    // result. Half the maximum, 1073741823, also leaves a caller room to add a margin without
    // overflow.
    return int(std::min(ms, double(std::numeric_limits<int>::max() / 2)));
}

void WindowRadiometryHost::setPlotYLabel(const QString &label)
{
    // Without a plot page the label is dropped and not kept for later.
    if (VisualizePanel *panel = window->visualizePanel()) {
        panel->setYAxisLabel(label);
        panel->replot();
    }
}
