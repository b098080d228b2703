#pragma once

#include "ui/devicepanel/MeasurementScanHost.h"

// The stage panel's microscope scan as the measurement stores its points: the point being
// collected and the scan moving on. The window, which holds the panel, implements it; without
// the panel there is no point and no follow-up.
class ScanPointSource
{
public:
    virtual ~ScanPointSource() = default;

    virtual ScanPointInfo scanPoint() const = 0;
    virtual void hyperPointCollected() = 0;
};
