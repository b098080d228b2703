#pragma once

#include "ui/fileformats/FileReaderManager.h"
#include "library/RunningModeLibrary.h"

class SpectrumPlotter;

// What the add-to-library dialog needs of the workbench around it: the library of the running
// mode, the device panel's excitation wavelength (in nm, 0 when its field holds no number; the
// dialog's axis conversion reads it too) and averaging count, the spectrum plotter whose peak
// marking finds the peaks, and the library browser, which shows an addition. The window implements it;
// every default answers "nothing there".
class AddToLibraryHost : public RunningModeLibrary, public FileReaderHost
{
public:
    // Null: no peaks are found.
    virtual SpectrumPlotter *peakMarking() const { return nullptr; }
    // The device panel's software averaging count; 0 without a device panel.
    virtual double averagingCount() const { return 0.0; }
    // The library browser searches again, so its table shows the library as it now is.
    virtual void refreshLibraryBrowser() {}
};
