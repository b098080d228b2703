/*
 * Answers the hyperspectral map page by asking the record page's host afresh on each call, so a
 * change of plot panel or current item shows up at the next question. The store and panels may be
 * null, while the plotter comes from a reference and is always there.
 */
#include "ui/mainwindow/wiring/WindowHyperspectralMapHost.h"

#include "ui/plots/VisualizePanel.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/records/RecordPageHost.h"

DataSource *WindowHyperspectralMapHost::recordStore()
{
    return records.recordStore();
}

int WindowHyperspectralMapHost::currentItemChildCount() const
{
    DataSourcePanel *panel = records.recordPanel();
    return panel ? panel->currentItemChildCount() : 0;
}

QUuid WindowHyperspectralMapHost::currentItemId() const
{
    DataSourcePanel *panel = records.recordPanel();
    // A null id stands for no record panel, matching the child count of 0.
    return panel ? panel->getCurrentId() : QUuid();
}

VisualizePanel *WindowHyperspectralMapHost::currentPlotPanel()
{
    return records.currentPlotPanel();
}

SpectrumPlotter *WindowHyperspectralMapHost::spectrumPlotter()
{
    return &records.spectrumPlotter();
}

void WindowHyperspectralMapHost::selectPlotPosition(double x)
{
    // The plot marks the position and, while a mapping stage is chosen, asks the window for the map.
    if (VisualizePanel *panel = records.currentPlotPanel())
        panel->setSelectedX(x, 0.0);
}
