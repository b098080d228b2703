/*
 * Answers the drift dialog from the main window at the moment of each call, keeping no copy here:
 * device questions go to the device panel, temperature settings to the workbench state.
 */
#include "ui/mainwindow/WindowCompensationDriftHost.h"

#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "measurement/DeviceSession.h"
#include "ui/mainwindow/MainWindow.h"
#include "app/WorkbenchState.h"

#include <QLabel>

QString WindowCompensationDriftHost::currentDeviceKey() const
{
    return window->devicePanel->selectedDeviceKey();
}

bool WindowCompensationDriftHost::acquisitionRunning() const
{
    return window->devicePanel->session().acquisitionRunning();
}

bool WindowCompensationDriftHost::liveTemperatureEnabled() const
{
    return window->workbenchState().showDeviceTemperature();
}

void WindowCompensationDriftHost::setLiveTemperatureEnabled(bool on)
{
    window->workbenchState().setShowDeviceTemperature(on);
}

void WindowCompensationDriftHost::showTemperature(float celsius, const QString &text)
{
    window->workbenchState().setDeviceTemperature(celsius);
    // The text comes ready from the caller; it isn't made from the stored number.
    window->statusLine().showTemperature(text);
}
