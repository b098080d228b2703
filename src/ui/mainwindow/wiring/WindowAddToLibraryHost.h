#pragma once

#include "ui/library/AddToLibraryHost.h"

#include <QPointer>

class DevicePanel;
class RecordPageHost;
class ViewDatabaseWidget;

// What the add-to-library dialog reaches of the window: the library of the running mode, the
// device panel's excitation wavelength (as the window's file services read it) and averaging
// count, the spectrum plotter (which marks the peaks) and the library browser.
class WindowAddToLibraryHost : public AddToLibraryHost
{
public:
    WindowAddToLibraryHost(const RunningModeLibrary &libraries, const FileReaderHost &files,
                           const DevicePanel &device, RecordPageHost &records, ViewDatabaseWidget &browser);

    DbManager *runningModeLibrary() const override;
    double laserWavelength() const override;
    double averagingCount() const override;
    SpectrumPlotter *peakMarking() const override;
    void refreshLibraryBrowser() override;

private:
    const RunningModeLibrary &libraries;
    const FileReaderHost &files;
    const DevicePanel &device;
    RecordPageHost &records;
    // The window deletes the browser first when it closes.
    QPointer<ViewDatabaseWidget> browser;
};
