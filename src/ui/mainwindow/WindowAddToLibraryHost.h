#pragma once

#include "ui/library/AddToLibraryHost.h"

class MainWindow;

// What the add-to-library dialog reaches of the window: the library of the running mode, the
// device panel's excitation wavelength and averaging count, the spectrum plotter (which marks
// the peaks) and the library browser.
class WindowAddToLibraryHost : public AddToLibraryHost
{
public:
    explicit WindowAddToLibraryHost(const MainWindow *window);

    DbManager *runningModeLibrary() const override;
    double laserWavelength() const override;
    double averagingCount() const override;
    SpectrumPlotter *peakMarking() const override;
    void refreshLibraryBrowser() override;

private:
    const MainWindow *window;
};
