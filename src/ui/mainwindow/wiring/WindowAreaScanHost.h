#pragma once

#include "imaging/binning/AreaScanHost.h"

#include <functional>

class DevicePanel;

// The window's side of the area-scan windows: the device panel's acquisition thread, listed
// spectrometers and settings, and the window's acquisition controls (locked through the
// callback the window gives). The panel must outlive the host.
class WindowAreaScanHost : public AreaScanHost
{
public:
    WindowAreaScanHost(const DevicePanel &panel, std::function<void(bool)> lockControls)
        : panel(panel), lockControls(std::move(lockControls))
    {
    }

    bool isCollecting() const override;
    bool hasSpectrometer() const override;
    AreaScanSettings acquisitionSettings() const override;
    void setCollectControlsEnabled(bool enabled) override;

private:
    const DevicePanel &panel;
    std::function<void(bool)> lockControls;
};
