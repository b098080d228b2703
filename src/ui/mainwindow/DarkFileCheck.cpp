#include "ui/mainwindow/DarkFileCheck.h"

#include "acquisition/DarkCalibrationFile.h"
#include "ui/devicepanel/DevicePanel.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "app/WorkbenchState.h"

bool isDarkFileMatchingDevice(const QString &key)
{
    const int stored = readDarkCalibrationPixelCount();
    if (stored < 1)
        return false;
    return SpectrometerManager::getInstance()->getFormattedSpectrumLength(key) == stored;
}

bool isDarkFileMatchingCurrentDevice(const WorkbenchState &state)
{
    return isDarkFileMatchingDevice(state.selectedSpectrometer());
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
    return isDarkFileMatchingCurrentDevice(state);
}
