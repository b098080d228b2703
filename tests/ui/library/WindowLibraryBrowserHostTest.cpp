// The library page's window adapter and the cloud search's request over the state, the record
// page's host, the file services, the window's commands and the pages handed over once they exist.
#include "ui/mainwindow/wiring/WindowLibraryBrowserHost.h"

#include "../records/RecordTestHost.h"
#include "SettingsSandbox.h"
#include "app/TipSink.h"
#include "app/WorkbenchState.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/mainwindow/wiring/LibraryWindowCommands.h"
#include "ui/widgets/CollectControlsHost.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QTabWidget>
#include <QWidget>

#include <memory>

namespace {

// A fixed excitation keeps the axis conversion a constant that can be checked by hand; the fixture
// builds its FileReaderManager on this object.
struct Excitation532 : FileReaderHost
{
    double laserWavelength() const override { return 532.0; }
};

// The window's side as plain records of what it was told.
struct RecordedWindow : LibraryWindowCommands, CollectControlsHost, TipSink
{
    void renameLibraryCommands(const QString &detectionText, const QString &addText) override
    {
        // Replaces the pair instead of appending, so a test sees only the latest renaming.
        names = QStringList{detectionText, addText};
    }
    // Counts before returning, so a call that arrives here answers at least 1, and a 0 can only
    // come from a call that never reached the window.
    int loginNetworkDB() override { return ++logins; }
    // This and the other list recorders append, so comparing a whole list also catches a surplus
    // call or a wrong order.
    void showSyncProgress(bool shown) override { syncShown << shown; }
    void setUploadvalue(int value) override { syncValues << value; }
    void disableCollectControls() override {}
    void enableCollectControls() override {}
    void updateProgress(int value) override { progress << value; }
    void showTip(const QString &text, int ms) override { tips << qMakePair(text, ms); }

    QStringList names;
    int logins = 0;
    QList<bool> syncShown;
    QList<int> syncValues;
    QList<int> progress;
    QList<QPair<QString, int>> tips;
};

class WindowLibraryBrowserHostTest : public ::testing::Test
{
protected:
    // The same recorder is passed three times because it implements three interfaces, so all that
    // the host tells the window ends up in one object.
    WindowLibraryBrowserHostTest()
        : files(excitation), host(state, records, files, window, window, window, parent)
    {
    }

    // Members are built in this order and destroyed in reverse: whatever the host is given must
    // stand above it, as the excitation must stand above the file services.
    WorkbenchState state;
    RecordTestHost records;
    Excitation532 excitation;
    FileReaderManager files;
    RecordedWindow window;
    QWidget parent;
    WindowLibraryBrowserHost host;
};

} // namespace

TEST_F(WindowLibraryBrowserHostTest, ModesComeFromTheStateAndTheAxisFromTheFileServices)
{
    state.setDisplayMode(2);
    EXPECT_EQ(host.hosts().view.displayMode(), 2);
    EXPECT_EQ(host.runningMode(), state.runningMode());
    // 550 nm at an excitation of 532 nm: 1e7/532 - 1e7/550 = 615.1743 cm-1.
    const QVector<double> shift = host.convertXAxis({550.0}, 2);
    // Fatal on purpose: the next line reads element 0, which an empty result does not have.
    ASSERT_EQ(shift.size(), 1);
    // 18796.9925 - 18181.8182 = 615.1743; the tolerance covers the rounding to four decimals.
    EXPECT_NEAR(shift[0], 615.1743, 1e-3);
    EXPECT_EQ(host.plotter(), &records.spectrumPlotter());
    EXPECT_EQ(host.dialogParent(), &parent);
}

TEST_F(WindowLibraryBrowserHostTest, TheLibraryTypeRenamesTheCommandsAndMarksTheLibraryTab)
{
    QTabWidget tabs;
    QWidget *other = new QWidget;
    QWidget *page = new QWidget;
    // The tab widget takes ownership of both pages here, so they need no delete. The library page
    // sits at index 1, which lets index 0 show that no other tab is marked.
    tabs.addTab(other, "峰位");
    tabs.addTab(page, "数据库");
    // Before the tab is handed over only the commands are renamed.
    host.showLibraryType("云端检测", "加入云数据库", ":/kelvora/image/yun.png");
    EXPECT_EQ(window.names, (QStringList{"云端检测", "加入云数据库"}));
    EXPECT_TRUE(tabs.tabIcon(1).isNull());
    host.setLibraryTab(tabs, *page);
    host.showLibraryType("云端检测", "加入云数据库", ":/kelvora/image/yun.png");
    EXPECT_FALSE(tabs.tabIcon(1).isNull());
    EXPECT_TRUE(tabs.tabIcon(0).isNull());
    // A null icon path has to take the earlier icon off again, not leave it standing.
    host.showLibraryType("识别检测", "加入数据库", QString());
    EXPECT_EQ(window.names, (QStringList{"识别检测", "加入数据库"}));
    EXPECT_TRUE(tabs.tabIcon(1).isNull());
}

TEST_F(WindowLibraryBrowserHostTest, TheWindowsCommandsAreHandedOnUntilItDetaches)
{
    // Taken before the detach and used after it: the reference stays valid because the host itself
    // lives on.
    LibraryWindowHost &w = host.hosts().window;
    EXPECT_EQ(w.loginNetworkDB(), 1);
    w.showSyncProgress(true);
    // Reaches the window as setUploadvalue, hence the check on syncValues.
    w.setSyncProgress(30);
    w.updateProgress(55);
    w.showToast("同步完成", 800);
    EXPECT_EQ(window.syncShown, (QList<bool>{true}));
    EXPECT_EQ(window.syncValues, (QList<int>{30}));
    EXPECT_EQ(window.progress, (QList<int>{55}));
    ASSERT_EQ(window.tips.size(), 1);
    EXPECT_EQ(window.tips[0].second, 800);
    // No record page: nothing is added to the store.
    EXPECT_FALSE(host.addRecord(SpectrumArraySet(), SpectrumRecord()));
    host.detach();
    // The recorder would have answered 2 here, so 0 shows that the call stopped at the host.
    EXPECT_EQ(w.loginNetworkDB(), 0);
    w.setSyncProgress(60);
    EXPECT_EQ(window.syncValues, (QList<int>{30}));
    EXPECT_EQ(host.plotter(), nullptr);
    EXPECT_EQ(host.dialogParent(), nullptr);
}

TEST(WindowSearchRequestSourceTest, TheRequestCarriesTheDevicePanelsAveragingAndTheLastAcquisition)
{
    // Declared first so that it is destroyed last, after the panel that read its settings.
    SettingsSandbox sandbox("searchrequest");
    // The device panel takes its averaging count from the settings when it is made.
    sandbox.store()->setAvgCount(7);
    WorkbenchState state;
    RecordTestHost records;
    DevicePanel device(state);
    LibraryRecordSource library;
    SearchRecordsHost searchRecords;
    SearchProcessingHost processing;
    SearchDeviceHost searchDevice;
    SearchWindowHost searchWindow;
    SearchRemoteHost remote;
    SearchResultWidget search({library, searchRecords, processing, searchDevice, searchWindow, remote}, 0);
    {
        SpectrumArraySet a = records.recordStore()->lastAcquisitionArrays();
        a.wavelengths = {500, 501};
        a.rawSpectra = {10, 11};
        // Arrays and record are stored together, so the current record is handed back unchanged
        // beside the edited arrays.
        records.recordStore()->setLastAcquisition(a, records.recordStore()->lastAcquisitionRecord());
    }
    WindowSearchRequestSource source(records, device, search);
    SearchRequestSource::Inputs in = source.readInputs();
    EXPECT_EQ(in.averagingText, "7");
    // Nothing in this test sets a threshold, so this is the value present without any input.
    EXPECT_EQ(in.matchThresholdText, "80");
    EXPECT_EQ(in.wavelengths, (QVector<double>{500, 501}));
    EXPECT_EQ(in.rawIntensity, (QVector<double>{10, 11}));
    source.detach();
    in = source.readInputs();
    // The records and the panel still hold their values, so the empty answers come from the detach
    // alone.
    EXPECT_TRUE(in.averagingText.isEmpty());
    EXPECT_TRUE(in.wavelengths.isEmpty());
}
