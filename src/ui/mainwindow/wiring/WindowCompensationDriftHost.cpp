/*
 * Connects the drift dialog to the workbench: device questions go to the panel, and the
 * live-temperature switch is read from and written to the shared state, so other readers of that
 * state see the dialog's change.
 */
#include "ui/mainwindow/wiring/WindowCompensationDriftHost.h"

#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "measurement/DeviceSession.h"
#include "app/WorkbenchState.h"
#include "ui/widgets/StatusLineMessages.h"

#include <QString>

QString WindowCompensationDriftHost::currentDeviceKey() const
{
    return panel.selectedDeviceKey();
}

bool WindowCompensationDriftHost::acquisitionRunning() const
{
    return panel.session().status().acquisitionRunning();
}

bool WindowCompensationDriftHost::liveTemperatureEnabled() const
{
    return state.showDeviceTemperature();
}

void WindowCompensationDriftHost::setLiveTemperatureEnabled(bool on)
{
    state.setShowDeviceTemperature(on);
}

void WindowCompensationDriftHost::showTemperature(float celsius, const QString &text)
{
    // The number goes to the state and the ready-made text to the status line; neither is derived
    // from the other here.
    state.setDeviceTemperature(celsius);
    status.showTemperatureText(text);
}
