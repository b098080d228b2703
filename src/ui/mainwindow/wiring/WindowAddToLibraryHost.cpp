/*
 * Serves the add-to-library dialog from the separate parts it is given, without going through the
 * window class. Each answer is read from its source at the time of the call.
 */
#include "ui/mainwindow/wiring/WindowAddToLibraryHost.h"

#include "ui/devicepanel/DevicePanel.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "ui/records/RecordPageHost.h"

// The first four arguments are kept as references and must outlive this host; the browser alone
// may go earlier.
WindowAddToLibraryHost::WindowAddToLibraryHost(const RunningModeLibrary &libraries, const FileReaderHost &files,
                                               const DevicePanel &device, RecordPageHost &records,
                                               ViewDatabaseWidget &browser)
    : libraries(libraries), files(files), device(device), records(records), browser(&browser)
{
}

DbManager *WindowAddToLibraryHost::runningModeLibrary() const
{
    return libraries.runningModeLibrary();
}

double WindowAddToLibraryHost::laserWavelength() const
{
    // As the window's file services read it.
    return files.laserWavelength();
}

double WindowAddToLibraryHost::averagingCount() const
{
    return double(device.integration().softwareAverageCount());
}

SpectrumPlotter *WindowAddToLibraryHost::peakMarking() const
{
    // The plotter is made on first use, hence the host is not const.
    return &records.spectrumPlotter();
}

void WindowAddToLibraryHost::refreshLibraryBrowser()
{
    // The QPointer turns null when the browser is deleted, so a refresh after that does nothing.
    if (browser)
        browser->search();
}
