/*
 * Answers from the device panel's current selection, or with an empty string while the window has
 * no panel.
 */
#include "ui/mainwindow/WindowNonlinearCalibrationHost.h"

#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"

QString WindowNonlinearCalibrationHost::selectedDevice() const
{
    return window->devicePanel ? window->devicePanel->selectedDeviceKey() : QString();
}
