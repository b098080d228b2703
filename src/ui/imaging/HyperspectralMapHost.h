#pragma once

#include <QUuid>

class DataSource;
class SpectrumPlotter;
class VisualizePanel;

// What the hyperspectral map page needs of the window that holds it: the record store, the
// record tree's current item, the plot of the current display and the spectrum plotter. The main
// window implements it; tests implement it around a bare store and plot.
class HyperspectralMapHost
{
public:
    virtual ~HyperspectralMapHost();

    // The record store (null while there is none).
    virtual DataSource *recordStore() = 0;
    // The children of the record tree's current item (a scan group has three or more); 0 for none.
    virtual int currentItemChildCount() const = 0;
    // The record id the current item holds (for a scan group its group id); null for none.
    virtual QUuid currentItemId() const = 0;
    // The plot panel of the current display (null while there is none).
    virtual VisualizePanel *currentPlotPanel() = 0;
    // The plotter that draws on the window's plots (null while there is none).
    virtual SpectrumPlotter *spectrumPlotter() = 0;
    // Marks x on the current plot as the operator's pick does; the window rebuilds the map from
    // there while a mapping stage is chosen.
    virtual void selectPlotPosition(double x) = 0;
};
