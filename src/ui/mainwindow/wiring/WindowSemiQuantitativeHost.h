#pragma once

#include "quantitative/semiquant/SemiQuantitativeHost.h"

class CollectControlsHost;
class SpectrumPlotterHost;
class WorkbenchState;

// The window as the semi-quantitative panel reaches it: its collection controls, its progress
// bar and the peak table's marking settings.
class WindowSemiQuantitativeHost : public SemiQuantitativeHost
{
public:
    WindowSemiQuantitativeHost(const WorkbenchState &state, CollectControlsHost &controls,
                               SpectrumPlotterHost &plots);

    void disableCollectControls() override;
    void enableCollectControls() override;
    void updateProgress(int value) override;
    SamplePeakSettings peakSettings() const override;

private:
    const WorkbenchState &state;
    CollectControlsHost &controls;
    // The peak table page is made after the panel: its controls are asked for each time.
    SpectrumPlotterHost &plots;
};
