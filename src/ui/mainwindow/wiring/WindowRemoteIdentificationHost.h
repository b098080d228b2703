#pragma once

#include "remote/RemoteIdentificationHost.h"

#include <QPointer>

class QWidget;
class RemoteWindowActions;
class SearchResultWidget;
class SpectrumPlotterHost;

// A controller's identification: the plot's axis, the search page's parameters and the window's
// own detection command.
class WindowRemoteIdentificationHost : public RemoteIdentificationHost
{
public:
    // The pages are watched, not owned; window is the bundle's: null once the window is going away.
    WindowRemoteIdentificationHost(const SpectrumPlotterHost &plots, RemoteWindowActions &actions,
                                   const QPointer<SearchResultWidget> &identificationPage,
                                   const QPointer<QWidget> &window);

    void switchPlotAxis(int unit) override;
    void setDetectionParameters(const RemoteDetectionParameters &parameters) override;
    void showProcessedSpectra() override;
    bool startDetection() override;

private:
    const SpectrumPlotterHost &plots;
    RemoteWindowActions &actions;
    QPointer<SearchResultWidget> identificationPage;
    // Null once detached, or once the window is gone: every request then finds no workbench.
    const QPointer<QWidget> &window;
};
