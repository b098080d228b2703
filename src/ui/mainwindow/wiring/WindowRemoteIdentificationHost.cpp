/*
 * Carries a controller's identification requests to the current plot, the search page and the
 * window's actions. Nothing is computed here: parameters go to the page first, and
 * startDetection() then runs the window's command. Once the window is gone, requests are dropped
 * and a start answers false.
 */
#include "ui/mainwindow/wiring/WindowRemoteIdentificationHost.h"

#include "ui/identification/SearchResultWidget.h"
#include "ui/plots/SpectrumPlotterHost.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/mainwindow/wiring/RemoteWindowActions.h"

WindowRemoteIdentificationHost::WindowRemoteIdentificationHost(const SpectrumPlotterHost &plots,
                                                               RemoteWindowActions &actions,
                                                               const QPointer<SearchResultWidget> &identificationPage,
                                                               const QPointer<QWidget> &window)
    : plots(plots), actions(actions), identificationPage(identificationPage), window(window)
{
}

void WindowRemoteIdentificationHost::switchPlotAxis(int unit)
{
    // The panel is asked for on each call instead of being kept, and there may be none, in which
    // case the axis stays as it is.
    if (window)
        if (VisualizePanel *panel = plots.currentPlotPanel())
            panel->chooseUnit(unit);
}

void WindowRemoteIdentificationHost::setDetectionParameters(const RemoteDetectionParameters &p)
{
    if (window && identificationPage)
        identificationPage->setSearchParameters(p.algorithm, p.thresholdValue, p.maxResultCount,
                                                        p.toleranceRange, p.mixtureCount);
}

void WindowRemoteIdentificationHost::showProcessedSpectra()
{
    if (window)
        actions.showProcessedDisplay();
}

bool WindowRemoteIdentificationHost::startDetection()
{
    // The operator's identification command; the local library's search request answers the
    // controller with the results.
    if (!window || !identificationPage)
        return false;
    // True says only that the command was issued; its outcome is not looked at here.
    actions.detection();
    return true;
}
