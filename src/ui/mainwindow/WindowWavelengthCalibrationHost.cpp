#include "WindowWavelengthCalibrationHost.h"

#include "DevicePanel.h"
#include "MainWindow.h"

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
