#include "WindowCompensationDriftHost.h"

#include "CollectThread.h"
#include "DevicePanel.h"
#include "DeviceSession.h"
#include "MainWindow.h"

#include <QLabel>

QString WindowCompensationDriftHost::currentDeviceKey() const
{
    return window->devicePanel->selectedDeviceKey();
}

bool WindowCompensationDriftHost::acquisitionRunning() const
{
    const CollectThread *thread = window->devicePanel->session().collectThread;
    return thread && thread->isRunning();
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
