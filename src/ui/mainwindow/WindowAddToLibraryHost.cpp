/*
 * Answers the add-to-library dialog by asking the window's own objects at each call, so no value
 * is cached here and none can go stale.
 */
#include "ui/mainwindow/WindowAddToLibraryHost.h"

#include "ui/devicepanel/DevicePanel.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/library/ViewDatabaseWidget.h"

WindowAddToLibraryHost::WindowAddToLibraryHost(const MainWindow *window)
    : window(window)
{
}

DbManager *WindowAddToLibraryHost::runningModeLibrary() const
{
    return window->dbManager(2);
}

double WindowAddToLibraryHost::laserWavelength() const
{
    // As the window's file services read it.
    return window->fileReaderHost ? window->fileReaderHost->laserWavelength() : 0.0;
}

double WindowAddToLibraryHost::averagingCount() const
{
    // With no device panel the count is 0.0, which a caller must not divide by unchecked.
    return window->devicePanel ? double(window->devicePanel->softwareAverageCount()) : 0.0;
}

SpectrumPlotter *WindowAddToLibraryHost::peakMarking() const
{
    // The window's plotter is made on first use, hence not const.
    return &const_cast<MainWindow *>(window)->spectrumPlotter();
}

void WindowAddToLibraryHost::refreshLibraryBrowser()
{
    // The browser may not exist yet; when it does, repeating its search shows the changed library.
    if (window->viewDatabaseWidget)
        window->viewDatabaseWidget->search();
}
