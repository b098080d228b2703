/*
 * Answers the area scan from the device panel at the moment of each call. Nothing is cached, so a
 * settings struct taken before the user changes the panel keeps the old values.
 */
#include "ui/mainwindow/wiring/WindowAreaScanHost.h"

#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "measurement/DeviceSession.h"

bool WindowAreaScanHost::isCollecting() const
{
    return panel.session().status().acquiring();
}

bool WindowAreaScanHost::hasSpectrometer() const
{
    return panel.listedDeviceCount() > 0;
}

AreaScanSettings WindowAreaScanHost::acquisitionSettings() const
{
    AreaScanSettings settings;
    settings.deviceKey = panel.selectedDeviceKey();
    settings.integrationTimeUs = int64_t(panel.getIntegrationTimeUs());
    settings.averageCount = panel.integration().hardwareAverageCount();
    settings.boxcarWidth = panel.integration().boxcarWidth();
    return settings;
}

void WindowAreaScanHost::setCollectControlsEnabled(bool enabled)
{
    // Calling an empty std::function throws, so a host built without a callback ignores the
    // request.
    if (lockControls)
        lockControls(enabled);
}
