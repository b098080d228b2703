#include "WindowNonlinearCalibrationHost.h"

#include "DevicePanel.h"
#include "MainWindow.h"

QString WindowNonlinearCalibrationHost::selectedDevice() const
{
    return window->devicePanel ? window->devicePanel->selectedDeviceKey() : QString();
}
