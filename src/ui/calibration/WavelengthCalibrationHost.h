#pragma once

#include <QString>

class SpectrumPlotter;

// What the wavelength calibration page needs of the window around it: the spectrometer selected
// in the device panel and the plotter that draws on the current spectrum plot. The window
// implements it; the defaults select nothing and offer no plotter.
class WavelengthCalibrationHost
{
public:
    virtual ~WavelengthCalibrationHost() = default;
    // The device key selected in the device panel at this moment.
    virtual QString selectedDevice() const { return QString(); }
    // The plotter of the spectrum plots, which draws on the plot of the current display mode.
    virtual SpectrumPlotter *spectrumPlotter() { return nullptr; }
    // The plot's own marker and tracer, new after its items were cleared.
    virtual void resetPlotItems() {}
};
