#pragma once

#include <QtGlobal>

// The identification page's parameters a controller asks for (algorithm: 0 HQI, 1 reverse peak
// match, 2 mixture, 3 CNN).
struct RemoteDetectionParameters
{
    int algorithm = 0;
    uint thresholdValue = 0;
    uint maxResultCount = 0;
    uint toleranceRange = 0;
    uint mixtureCount = 0;
};

// The identification page and the plot it reads, as a controller's identification request
// reaches them. Every member has a default that stands for "page absent": nothing changes,
// nothing starts.
class RemoteIdentificationHost
{
public:
    virtual ~RemoteIdentificationHost();

    // The current plot's x axis switched to Raman shift (2) or wavelength (1).
    virtual void switchPlotAxis(int unit) { Q_UNUSED(unit); }
    virtual void setDetectionParameters(const RemoteDetectionParameters &parameters) { Q_UNUSED(parameters); }
    // The processed spectra shown.
    virtual void showProcessedSpectra() {}
    // Starts the identification; false when it did not start (its answer will never come).
    virtual bool startDetection() { return false; }

    // The host of an absent page.
    static RemoteIdentificationHost *none();
};
