// The device panel's adapters over the window's small interfaces, the workbench state and the
// records: each call reaches its neighbour unchanged, a page not present answers with the
// default, and the export settings are the workbench's.
#include "ui/mainwindow/wiring/WindowDeviceHosts.h"

#include "app/TipSink.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "records/DataSource.h"
#include "ui/mainwindow/wiring/DeviceExportPages.h"
#include "ui/mainwindow/wiring/DeviceModePages.h"
#include "ui/mainwindow/wiring/PanelActionSwitches.h"
#include "ui/records/RecordStoreHost.h"
#include "ui/widgets/AcquisitionCommands.h"
#include "ui/widgets/CollectControlsHost.h"
#include "colour/ColourResultPanel.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The window's side of every adapter, recording each call in order.
class RecordedWindow : public TipSink,
                       public CollectControlsHost,
                       public AcquisitionCommands,
                       public PanelActionSwitches,
                       public DeviceModePages,
                       public DeviceExportPages
{
public:
    // Each override writes one line of text, so a test can compare a whole sequence of calls,
    // arguments included, with a single list.
    void showTip(const QString &text, int ms) override { calls << QString("tip %1 %2").arg(text).arg(ms); }
    void disableCollectControls() override { calls << "disable"; }
    void enableCollectControls() override { calls << "enable"; }
    void updateProgress(int value) override { calls << QString("progress %1").arg(value); }
    void singleCollect() override { calls << "single"; }
    void continueCollect() override { calls << "continue"; }
    void darkCollect() override { calls << "dark"; }
    void signalDarkCollect() override { calls << "signal dark"; }
    void lightCollect() override { calls << "light"; }
    // This call leaves no trace in the list, and its false is a fixed answer.
    bool periodCollect(QString, int) override { return false; }
    void collectFinished() override { calls << "finished"; }
    void setPanelActionEnabled(const QString &text, bool on) override
    {
        // The bool is formatted as a number: false ends the entry with 0 and true with 1, which is
        // what the expected lists spell out.
        calls << QString("enable %1 %2").arg(text).arg(on);
    }
    void setPanelActionVisible(const QString &text, bool on) override
    {
        calls << QString("show %1 %2").arg(text).arg(on);
    }
    void setSerialScanActionText(const QString &text) override { calls << "serial " + text; }
    void applyModeToPages(int mode) override { calls << QString("mode %1").arg(mode); }
    void applyLightPresetToWindow(int preset) override { calls << QString("preset %1").arg(preset); }
    void setStandardFileImportEnabled(int mode, bool on) override
    {
        calls << QString("standard file %1 %2").arg(mode).arg(on);
    }
    void reimportBlackbodyCalibration() override { calls << "blackbody"; }
    void cancelExternalTriggers() override { calls << "cancel triggers"; }
    void addReadTime(double ms) override { calls << QString("read %1").arg(ms); }
    // Only the intensity series has data. Its two vectors run in parallel, values first and then
    // times, so value 1.5 belongs to time 1.7e9 and 2.5 to one second later. Any other collect
    // state gets an empty list.
    QList<FollowUpFileText::TimedSeries> sequenceSeries(int collectState) const override
    {
        if (collectState != COLLECT_INTENSITY_SERIES)
            return {};
        return {{{1.5, 2.5}, {1.7e9, 1.7e9 + 1.0}}};
    }

    // One list serves all the interfaces, so the order of calls across different interfaces is
    // kept too.
    QStringList calls;
};

// The window's records: a store (or none) and no record page.
class Records : public RecordStoreHost
{
public:
    // The pointer is read again at each call, so a test can take the store away after the adapter
    // was built.
    DataSource *recordStore() override { return store; }
    DataSourcePanel *recordPanel() override { return nullptr; }

    // Not owned. Null stands for a window without a store, and the test that sets it must keep the
    // store alive meanwhile.
    DataSource *store = nullptr;
};

TEST(WindowDeviceChromeHostTest, TipsProgressEndAndActionsReachTheWindowInOrder)
{
    RecordedWindow window;
    // The same object is handed over four times, once for each interface the adapter asks for, so
    // all the calls end up in one ordered list.
    WindowDeviceChromeHost host(window, window, window, window);
    host.showTip(QStringLiteral("扫描完成"), 2000);
    host.updateProgress(35);
    host.setActionEnabled(QStringLiteral("复位"), false);
    host.setActionVisible(QStringLiteral("复位"), true);
    host.setSerialActionText(QStringLiteral("串口光谱仪扫描"));
    host.collectFinished();
    // The two action entries show that enabling and showing are forwarded separately: the same
    // action is disabled (0) and visible (1).
    EXPECT_EQ(window.calls, QStringList({QStringLiteral("tip 扫描完成 2000"), "progress 35",
                                         QStringLiteral("enable 复位 0"), QStringLiteral("show 复位 1"),
                                         QStringLiteral("serial 串口光谱仪扫描"), "finished"}));
}

TEST(WindowDeviceModeHostTest, WithoutProcessingSettingsThePresetAndModeGoToTheWindow)
{
    RecordedWindow window;
    // The null is the processing settings. With none present, the preset and the mode must still
    // reach the window rather than be dropped.
    WindowDeviceModeHost host(window, nullptr);
    host.applyModePages(RUNNING_MODE_REFLECTION);
    host.applyLightPreset(3);
    host.setOperationWidgetsEnabled(RUNNING_MODE_TRANSMISSION, true);
    host.reimportBlackbodyCalibration();
    host.cancelExternalTriggers();
    // The operation widgets' switch arrives as the standard file import switch, with the mode and
    // the flag unchanged; the other calls keep their meaning, and the list fixes their order.
    EXPECT_EQ(window.calls, QStringList({QString("mode %1").arg(RUNNING_MODE_REFLECTION), "preset 3",
                                         QString("standard file %1 1").arg(RUNNING_MODE_TRANSMISSION),
                                         "blackbody", "cancel triggers"}));
}

TEST(WindowDeviceRecordHostTest, TheLastAcquisitionIsTheRecordStoresAndNoPageSavesNothing)
{
    WorkbenchState state;
    DataSource store(state);
    {
        // The arrays are taken out, changed and put back together with the record the store
        // already had, so only the spectra differ from a fresh store.
        SpectrumArraySet a = store.lastAcquisitionArrays();
        a.wavelengths = {500.0, 501.0};
        a.ramanShifts = {10.0, 20.0};
        // The wavenumbers match the wavelengths: 1e7 / 500 nm is 20000 and 1e7 / 501 nm is about
        // 19960.1. The adapter must hand them on as stored, which is why plain equality is used
        // below.
        a.wavenumbers = {20000.0, 19960.1};
        a.rawSpectra = {7.0, 8.0};
        store.setLastAcquisition(a, store.lastAcquisitionRecord());
    }
    Records records;
    records.store = &store;
    WindowDeviceRecordHost host(records);

    QVector<double> wavelengths, shifts, wavenumbers;
    EXPECT_TRUE(host.lastAcquisitionAxes(&wavelengths, &shifts, &wavenumbers));
    EXPECT_EQ(wavelengths, QVector<double>({500.0, 501.0}));
    EXPECT_EQ(shifts, QVector<double>({10.0, 20.0}));
    EXPECT_EQ(wavenumbers, QVector<double>({20000.0, 19960.1}));
    EXPECT_EQ(host.lastRawSpectrum(), QVector<double>({7.0, 8.0}));
    // There is no record page to count the frame on, so the call has to return without touching
    // the null page.
    host.countSavedFrame();

    // Without a store the writer is handed empty axes.
    records.store = nullptr;
    // One vector serves as all three outputs, since each of them is expected to stay empty. The
    // answer is still true: a missing store is not reported as a failure.
    QVector<double> empty;
    EXPECT_TRUE(host.lastAcquisitionAxes(&empty, &empty, &empty));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(host.lastRawSpectrum().isEmpty());
}

TEST(WindowDeviceExportHostTest, TheClipIsTheWorkbenchsWriterSettings)
{
    WorkbenchState state;
    WriterSettings writers;
    writers.exportXClipEnabled = true;
    writers.exportXClipStart = 420.5;
    writers.exportXClipEnd = 980.0;
    // The settings are in the state before the adapter is built; the second half of the test
    // changes them afterwards.
    state.setWriterSettings(writers);
    RecordedWindow window;
    WindowDeviceExportHost host(state, nullptr, nullptr, window);

    double start = 0.0, end = 0.0;
    // True means that the clip is on, and the two limits are then written to the outputs.
    EXPECT_TRUE(host.xClip(&start, &end));
    EXPECT_EQ(start, 420.5);
    EXPECT_EQ(end, 980.0);

    writers.exportXClipEnabled = false;
    // The adapter was built while the clip was on. It can only answer false now if it asks the
    // state at each call instead of keeping a copy.
    state.setWriterSettings(writers);
    EXPECT_FALSE(host.xClip(&start, &end));
}

TEST(WindowDeviceExportHostTest, WithoutFilterOrColourPanelTheDefaultsAnswerAndThePagesAreAsked)
{
    WorkbenchState state;
    RecordedWindow window;
    // The two nulls are the filter and the colour panel, so the answers below come from the
    // adapter's defaults.
    WindowDeviceExportHost host(state, nullptr, nullptr, window);

    const LiveFilterSwitches filters = host.liveFilterSwitches();
    EXPECT_FALSE(filters.kalman || filters.dforg || filters.scatter);
    EXPECT_EQ(&host.colourPanel(), &ColourResultPanel::none());
    // The map starts with an entry, so finding it empty afterwards proves that the call cleared it
    // and did not just leave it alone.
    QVariantMap results{{"x", 0.3}};
    EXPECT_TRUE(host.colourResults(&results));
    EXPECT_TRUE(results.isEmpty());

    host.addReadTime(12.5);
    EXPECT_EQ(window.calls, QStringList({"read 12.5"}));
    const QList<FollowUpFileText::TimedSeries> series = host.timeSeries(COLLECT_INTENSITY_SERIES);
    // A fatal check, because the lines below index the first series.
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series[0].values, QVector<double>({1.5, 2.5}));
    EXPECT_EQ(series[0].times, QVector<double>({1.7e9, 1.7e9 + 1.0}));
    // The collect state is passed on to the window, which has no series for a single collection.
    EXPECT_TRUE(host.timeSeries(COLLECT_SINGLE).isEmpty());
}

} // namespace
