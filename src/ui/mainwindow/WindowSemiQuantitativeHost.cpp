/*
 * Passes the semi-quantitative panel's requests to the main window and gathers the peak settings
 * it judges by. The window pointer is used unchecked, so it must be non-null and outlive this
 * host.
 */
#include "ui/mainwindow/WindowSemiQuantitativeHost.h"

#include "app/ConfigManager.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/plots/PeakMarkingControls.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

WindowSemiQuantitativeHost::WindowSemiQuantitativeHost(MainWindow *window)
    : window(window)
{
}

void WindowSemiQuantitativeHost::disableCollectControls()
{
    window->disableCollectControls();
}

void WindowSemiQuantitativeHost::enableCollectControls()
{
    window->enableCollectControls();
}

void WindowSemiQuantitativeHost::updateProgress(int value)
{
    window->updateProgress(value);
}

SamplePeakSettings WindowSemiQuantitativeHost::peakSettings() const
{
    SamplePeakSettings settings;
    PeakMarkingControls *controls = window->peakControls();
    // Without the controls the settings keep their defaults, and the view is not looked at either.
    if (!controls)
        return settings;
    settings.markingOn = controls->isPeakMarkingChecked();
    settings.snrSelected = controls->isSnrSelected();
    settings.snr = controls->snrText().toDouble();
    settings.minimumHeight = controls->minPeakText().toDouble();
    // The processed view of these modes shows no peaks, so none are judged either.
    const int mode = window->workbenchState().chosenRunningMode();
    // True needs both parts: the processed display in reflection mode gives true, the same mode in
    // another display gives false.
    settings.processedView =
        window->workbenchState().displayMode() == DISPLAY_PROCESSED
        && (mode == RUNNING_MODE_TRANSMISSION || mode == RUNNING_MODE_REFLECTION || mode == RUNNING_MODE_RADIOMETRY
            || mode == RUNNING_MODE_CONCENTRATION);
    return settings;
}
