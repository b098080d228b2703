#pragma once

#include "ui/imaging/HyperspectralMapHost.h"

class RecordPageHost;

// The hyperspectral map page's view of the window: the record store and the record page's current
// item, the plot panel of the current display and the window's spectrum plotter, all as the
// record page's host holds them.
class WindowHyperspectralMapHost : public HyperspectralMapHost
{
public:
    explicit WindowHyperspectralMapHost(RecordPageHost &records) : records(records) {}

    DataSource *recordStore() override;
    int currentItemChildCount() const override;
    QUuid currentItemId() const override;
    VisualizePanel *currentPlotPanel() override;
    SpectrumPlotter *spectrumPlotter() override;
    void selectPlotPosition(double x) override;

private:
    RecordPageHost &records;
};
