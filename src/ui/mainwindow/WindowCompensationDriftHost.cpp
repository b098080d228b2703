#include "ui/mainwindow/WindowCompensationDriftHost.h"

#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "measurement/DeviceSession.h"
#include "ui/mainwindow/MainWindow.h"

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
    return window->showDeviceTemperature.load();
}

void WindowCompensationDriftHost::setLiveTemperatureEnabled(bool on)
{
    window->showDeviceTemperature.store(on);
}

void WindowCompensationDriftHost::showTemperature(float celsius, const QString &text)
{
    window->deviceTemperature.store(celsius);
    if (window->temperatureLabel)
        window->temperatureLabel->setText(text);
}
