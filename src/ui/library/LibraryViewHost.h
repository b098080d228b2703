#pragma once

#include <QVector>

class SpectrumPlotter;

// What the library browser needs of the workbench's view: the running and display modes, the
// main plot of the display mode and the x-axis conversion. The window implements it; tests give
// their own. Every default answers "nothing there".
class LibraryViewHost
{
public:
    virtual ~LibraryViewHost() = default;

    virtual int runningMode() const { return 0; }
    // 1 measured, 2 dark-subtracted, 3 processed.
    virtual int displayMode() const { return 1; }
    // The one plotter of the spectrum plots, which draws on the plot of the current display mode
    // (its clearPlot also makes the marker and tracer again).
    virtual SpectrumPlotter *plotter() const { return nullptr; }
    // The workbench's x-axis conversion (1 Raman shift → wavelength, 3 wavelength ↔ wavenumber,
    // 2 wavelength → Raman shift) with the device panel's excitation wavelength.
    virtual QVector<double> convertXAxis(const QVector<double> &x, int type) const;
};
