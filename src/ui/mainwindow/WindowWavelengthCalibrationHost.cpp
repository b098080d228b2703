/*
 * Forwards the wavelength calibration page's calls to the main window, which must be valid
 * throughout; without a device panel the selected device is an empty string.
 */
#include "ui/mainwindow/WindowWavelengthCalibrationHost.h"

#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"

QString WindowWavelengthCalibrationHost::selectedDevice() const
{
    return window->devicePanel ? window->devicePanel->selectedDeviceKey() : QString();
}

SpectrumPlotter *WindowWavelengthCalibrationHost::spectrumPlotter()
{
    return &window->spectrumPlotter();
}

void WindowWavelengthCalibrationHost::resetPlotItems()
{
    window->resetCurrentPlotItems();
}
