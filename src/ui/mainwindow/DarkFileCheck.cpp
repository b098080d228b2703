/*
 * Compares the pixel count stored with the dark calibration to a spectrometer's own, and answers
 * the calibration dialog from the workbench state and the device panel.
 */
#include "ui/mainwindow/DarkFileCheck.h"

#include "acquisition/DarkCalibrationFile.h"
#include "ui/devicepanel/DevicePanel.h"
#include "measurement/SessionSpectrometers.h"
#include "app/WorkbenchState.h"

bool isDarkFileMatchingDevice(const SessionSpectrometers &devices, const QString &key)
{
    const int stored = readDarkCalibrationPixelCount();
    // Without this, a missing calibration read as 0 would match a device whose count is 0.
    if (stored < 1)
        return false;
    return devices.pixelCount(key) == stored;
}

bool isDarkFileMatchingCurrentDevice(const WorkbenchState &state, const SessionSpectrometers &devices)
{
    return isDarkFileMatchingDevice(devices, state.selectedSpectrometer());
}

int WindowDarkCalibrationHost::collectState() const
{
    return state.collectState();
}

QString WindowDarkCalibrationHost::selectedDeviceKey() const
{
    return state.selectedSpectrometer();
}

uint64_t WindowDarkCalibrationHost::displayedIntegrationTimeUs() const
{
    return panel.getIntegrationTimeUs();
}

bool WindowDarkCalibrationHost::darkFileMatchesSelectedDevice() const
{
    // Both are read at each call, so a changed selection counts at once.
    return isDarkFileMatchingCurrentDevice(state, panel.session().spectrometers());
}
