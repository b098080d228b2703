/*
 * Gives the hyperspectral map the window's record store, current record and plots, looked up at
 * each call, and passes a chosen position back to the plot. The store and the plot panel may be
 * null and must be checked by the caller.
 */
#include "ui/mainwindow/WindowHyperspectralMapHost.h"

#include "ui/records/DataSourcePanel.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/plots/VisualizePanel.h"

DataSource *WindowHyperspectralMapHost::recordStore()
{
    return window->dataSource;
}

int WindowHyperspectralMapHost::currentItemChildCount() const
{
    return window->dataSourcePanel ? window->dataSourcePanel->currentItemChildCount() : 0;
}

QUuid WindowHyperspectralMapHost::currentItemId() const
{
    // Without the record panel the id is a null QUuid.
    return window->dataSourcePanel ? window->dataSourcePanel->getCurrentId() : QUuid();
}

VisualizePanel *WindowHyperspectralMapHost::currentPlotPanel()
{
    return window->visualizePanel();
}

SpectrumPlotter *WindowHyperspectralMapHost::spectrumPlotter()
{
    return &window->spectrumPlotter();
}

void WindowHyperspectralMapHost::selectPlotPosition(double x)
{
    // The plot marks the position and, while a mapping stage is chosen, asks the window for the map.
    if (VisualizePanel *panel = window->visualizePanel())
        panel->setSelectedX(x, 0.0);
}
