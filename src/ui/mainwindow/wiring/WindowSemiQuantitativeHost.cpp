/*
 * Relays the semi-quantitative panel's control and progress requests, and gathers the peak marking
 * settings into a struct returned by value. That struct is a snapshot: later changes in the window
 * do not reach it, so it has to be fetched again.
 */
#include "ui/mainwindow/wiring/WindowSemiQuantitativeHost.h"

#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "ui/plots/PeakMarkingControls.h"
#include "ui/plots/SpectrumPlotterHost.h"
#include "ui/widgets/CollectControlsHost.h"

WindowSemiQuantitativeHost::WindowSemiQuantitativeHost(const WorkbenchState &state, CollectControlsHost &controls,
                                                       SpectrumPlotterHost &plots)
    : state(state), controls(controls), plots(plots)
{
}

void WindowSemiQuantitativeHost::disableCollectControls()
{
    controls.disableCollectControls();
}

void WindowSemiQuantitativeHost::enableCollectControls()
{
    controls.enableCollectControls();
}

void WindowSemiQuantitativeHost::updateProgress(int value)
{
    controls.updateProgress(value);
}

SamplePeakSettings WindowSemiQuantitativeHost::peakSettings() const
{
    SamplePeakSettings settings;
    PeakMarkingControls *marking = plots.peakControls();
    // Before the peak table page exists the caller gets the struct's own defaults.
    if (!marking)
        return settings;
    settings.markingOn = marking->isPeakMarkingChecked();
    settings.snrSelected = marking->isSnrSelected();
    settings.snr = marking->snrText().toDouble();
    settings.minimumHeight = marking->minPeakText().toDouble();
    // The processed view of these modes shows no peaks, so none are judged either.
    const int mode = state.chosenRunningMode();
    settings.processedView =
        state.displayMode() == DISPLAY_PROCESSED
        && (mode == RUNNING_MODE_TRANSMISSION || mode == RUNNING_MODE_REFLECTION || mode == RUNNING_MODE_RADIOMETRY
            || mode == RUNNING_MODE_CONCENTRATION);
    return settings;
}
