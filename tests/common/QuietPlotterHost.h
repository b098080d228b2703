#pragma once

#include "ui/plots/SpectrumPlotterHost.h"

#include <QUuid>

// A spectrum plotter's host with nothing of its own, for adapters that only hand the plotter's
// host on: no live record, the maximum scale mode, no device range, no fill timer, and the peak
// controls only when a test gives them.
class QuietPlotterHost : public SpectrumPlotterHost
{
public:
    void resetCurrentPlotItems() override {}
    int currentPlotScaleMode() const override { return 1; }
    QUuid liveRecordId() const override { return {}; }
    bool wideRangeDevice() const override { return false; }
    void startFillPeakTimer() override {}
    PeakMarkingControls *peakControls() override { return controls; }

    PeakMarkingControls *controls = nullptr;
};
