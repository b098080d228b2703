#pragma once

class SpectrumPlotter;

// The window's view as the device panel's measurement processing reads and draws it: how the
// plots show a spectrum, the operations page's choices, the plotter and the peak table. Every
// member has a default that stands for "view absent": nothing drawn, nothing marked.
class MeasurementViewHost
{
public:
    virtual ~MeasurementViewHost();

    // How the plots show a spectrum (SpectrumDisplayMode).
    virtual int displayMode() const { return 3; }
    // The operations page's "吸光度" radio button is checked.
    virtual bool absorbanceChecked() const { return false; }
    // The plotter that draws the live acquisition on the plot of the current display mode (none:
    // nothing is drawn).
    virtual SpectrumPlotter *spectrumPlotter() { return nullptr; }
    // The peak table's "标峰" and "动态标峰" groups.
    virtual bool peakMarkingChecked() const { return false; }
    virtual bool dynamicPeakChecked() const { return false; }

    // The hook used while none is installed.
    static MeasurementViewHost *none();
};
