#include "DarkFileCheck.h"

#include "DarkCalibrationFile.h"
#include "DevicePanel.h"
#include "MainWindow.h"
#include "NoWheelComboBox.h"
#include "SpectrometerManager.h"

bool isDarkFileMatchingDevice(const QString &key)
{
    const int stored = readDarkCalibrationPixelCount();
    if (stored < 1)
        return false;
    return SpectrometerManager::getInstance()->getFormattedSpectrumLength(key) == stored;
}

bool isDarkFileMatchingCurrentDevice()
{
    MainWindow *window = MainWindow::getInstance();
    const QString key = window->devicePanel ? window->devicePanel->selectedDeviceKey() : QString();
    return isDarkFileMatchingDevice(key);
}

int WindowDarkCalibrationHost::collectState() const
{
    return MainWindow::getInstance()->collectState.load();
}

QString WindowDarkCalibrationHost::selectedDeviceKey() const
{
    MainWindow *window = MainWindow::getInstance();
    return window->devicePanel ? window->devicePanel->selectedDeviceKey() : QString();
}

uint64_t WindowDarkCalibrationHost::displayedIntegrationTimeUs() const
{
    MainWindow *window = MainWindow::getInstance();
    return window->devicePanel ? window->devicePanel->getIntegrationTimeUs() : 0;
}

bool WindowDarkCalibrationHost::darkFileMatchesSelectedDevice() const
{
    return isDarkFileMatchingCurrentDevice();
}
