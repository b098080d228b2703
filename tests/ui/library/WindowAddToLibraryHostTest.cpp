// The add-to-library dialog's window adapter over the running mode's library, the file services,
// a device panel, the record page's host and the library browser.
#include "ui/mainwindow/wiring/WindowAddToLibraryHost.h"

#include "../records/RecordTestHost.h"
#include "LocalLibraryDialogTest.h"
#include "SettingsSandbox.h"
#include "app/WorkbenchState.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/library/LibraryBrowserHosts.h"
#include "ui/library/ViewDatabaseWidget.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The file services with the excitation wavelength the device panel's field would give.
struct ExcitationField : FileReaderHost
{
    double laserWavelength() const override { return nm; }
    double nm = 785.0;
};

class AddToLibraryWindowLink : public LocalLibraryDialogTest
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("addtolibrary");
        LocalLibraryDialogTest::SetUp();
        // The device panel takes its averaging count from the settings when it is made.
        sandbox->store()->setAvgCount(7);
        device = std::make_unique<DevicePanel>(state);
        const LibraryBrowserHosts hosts{view, libraryRecords, search, window};
        browser = new ViewDatabaseWidget(hosts, libraries);
        host = std::make_unique<WindowAddToLibraryHost>(libraries, files, *device, records, *browser);
    }
    void TearDown() override
    {
        host.reset();
        delete browser;
        device.reset();
        LocalLibraryDialogTest::TearDown();
        sandbox.reset();
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    WorkbenchState state;
    ExcitationField files;
    RecordTestHost records;
    LibraryViewHost view;
    LibraryRecordsHost libraryRecords;
    LibrarySearchHost search;
    LibraryWindowHost window;
    std::unique_ptr<DevicePanel> device;
    QPointer<ViewDatabaseWidget> browser;
    std::unique_ptr<WindowAddToLibraryHost> host;
};

TEST_F(AddToLibraryWindowLink, AnswersFromTheNeighboursItWasGiven)
{
    EXPECT_EQ(host->runningModeLibrary(), library.get());
    EXPECT_DOUBLE_EQ(host->laserWavelength(), 785.0);
    files.nm = 532.0;
    EXPECT_DOUBLE_EQ(host->laserWavelength(), 532.0);
    EXPECT_DOUBLE_EQ(host->averagingCount(), 7.0);
    EXPECT_EQ(host->peakMarking(), &records.spectrumPlotter());
}

TEST_F(AddToLibraryWindowLink, NoRefreshOnceTheBrowserIsGone)
{
    host->refreshLibraryBrowser();
    delete browser;
    ASSERT_TRUE(browser.isNull());
    host->refreshLibraryBrowser();
}

} // namespace
