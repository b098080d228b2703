#pragma once

#include <QString>

#include <cstdint>

// The acquisition settings an area readout starts with, as the device panel shows them.
struct AreaScanSettings
{
    QString deviceKey;
    int64_t integrationTimeUs = 0;
    int averageCount = 1;
    int boxcarWidth = 0;
};

// What the area-scan window needs of the workbench: whether the acquisition thread is busy,
// whether a spectrometer is listed, the device panel's settings, and the window's acquisition
// controls locked while the readout runs. The main window implements it; tests give their own.
class AreaScanHost
{
public:
    virtual ~AreaScanHost() = default;
    virtual bool isCollecting() const = 0;
    virtual bool hasSpectrometer() const = 0;
    virtual AreaScanSettings acquisitionSettings() const = 0;
    // Locks (false) or frees (true) the main window's acquisition controls and continuous command.
    virtual void setCollectControlsEnabled(bool enabled) = 0;
};

// A workbench without a spectrometer: every readout is refused.
class NoAreaScanHost : public AreaScanHost
{
public:
    bool isCollecting() const override { return false; }
    bool hasSpectrometer() const override { return false; }
    AreaScanSettings acquisitionSettings() const override { return {}; }
    void setCollectControlsEnabled(bool) override {}
};
