#pragma once

#include <QString>

class QCustomPlot;
class SpectrumPlotter;

// What the wavelength calibration page needs of the window around it: the spectrometer selected
// in the device panel and the current spectrum plot with the plotter that draws on it. The
// window implements it; the defaults select nothing and offer no plot.
class WavelengthCalibrationHost
{
public:
    virtual ~WavelengthCalibrationHost() = default;
    // The device key selected in the device panel at this moment.
    virtual QString selectedDevice() const { return QString(); }
    // The plot of the current display mode and the plotter of the spectrum plots.
    virtual QCustomPlot *currentPlot() { return nullptr; }
    virtual SpectrumPlotter *spectrumPlotter() { return nullptr; }
    // The plot's own marker and tracer, new after its items were cleared.
    virtual void resetPlotItems() {}
};
