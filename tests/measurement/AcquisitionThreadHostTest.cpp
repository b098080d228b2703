// The values the acquisition thread reads of the device panel and the main window: written by
// the GUI thread while another thread reads them all.
#include "measurement/DeviceSessionHost.h"
#include "measurement/AcquisitionThreadHost.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <thread>

// Drives the host that sits between the acquisition thread and the window: the thread reads
// through `view`, writes through `sink`, and `values` holds the shared state behind both. A host
// with nothing attached answers with fixed idle values. Once a WorkbenchState is attached, a
// reader thread and a writer thread work on it at the same time, and tips, texts and read times go
// to whichever recorders are attached.
TEST(AcquisitionThreadHost, WithoutAWindowItAnswersAsAnIdleWindow)
{
    AcquisitionThreadHost host;
    EXPECT_EQ(host.view.triggerMode(), 0);
    EXPECT_EQ(host.view.collectState(), 0);
    EXPECT_EQ(host.view.displayMode(), 1);
    EXPECT_FALSE(host.view.showDeviceTemperature());
    EXPECT_FALSE(host.view.timeSeriesTemperatureEnabled());
    host.sink.setDeviceCount(2);
    host.sink.setDeviceTemperature(31.5f);
    host.sink.setTriggerMode(4);
    host.sink.setCollectState(1);
    EXPECT_EQ(host.values.listedDeviceCount.load(), 2);
    EXPECT_FLOAT_EQ(host.values.lastTemperature.load(), 31.5f);
    // With no window state attached, the 4 sent through the sink has nowhere to go and the view
    // still answers 0. The device count and temperature survive because they live in the host's
    // own `values`.
    EXPECT_EQ(host.view.triggerMode(), 0);
}

TEST(AcquisitionThreadHost, TheThreadSeesTheWindowAndPanelValues)
{
    WorkbenchState workbench;
    AcquisitionThreadHost host;
    // Attached before the reader starts, so the thread never sees the pointer change under it.
    host.values.state = &workbench;

    // The reader stops once it has seen the last values the writer stores.
    std::atomic<bool> sawLast{false};
    std::thread reader([&] {
        const AcquisitionView &view = host.view;
        AcquisitionSink &sink = host.sink;
        for (int i = 0; !sawLast.load(); ++i) {
            // The loop below cannot produce this combination: `i % 8` stops at 7, `i % 2` at 1 and
            // `1 + i % 2` at 2. Only the stores after the loop give 8, 2 and 3.
            const bool last = view.triggerMode() == 8 && view.collectState() == 2 && view.displayMode() == 3
                              && view.showDeviceTemperature() && view.timeSeriesTemperatureEnabled()
                              && view.spectrumInProcessing() && view.serialSpectrometerConnected()
                              && view.xenonFlashBoxChecked();
            // Stored before `sawLast` is raised, so a count and a temperature have been written at
            // least once when the reader ends. `i % 3` keeps the count within the 0 to 2 checked
            // after the join.
            sink.setDeviceCount(i % 3);
            sink.setDeviceTemperature(float(i % 50));
            if (last)
                sawLast.store(true);
        }
    });
    for (int i = 0; i < 1000; ++i) {
        workbench.setTriggerMode(i % 8);
        workbench.setCollectState(i % 2);
        workbench.setDisplayMode(1 + i % 2);
        workbench.setShowDeviceTemperature(i % 2 == 0);
        workbench.setTimeSeriesTemperatureEnabled(i % 3 == 0);
        host.values.processingSpectrum.store(i % 2 == 1);
        host.values.serialConnected.store(i % 4 == 1);
        host.values.xenonBoxChecked.store(i % 5 == 1);
        (void)workbench.deviceCount();
        (void)workbench.deviceTemperature();
    }
    // These values stay in place, so the reader finds them however late it looks. If one of the
    // eight never arrived, the join would wait forever instead of failing.
    workbench.setTriggerMode(8);
    workbench.setCollectState(2);
    workbench.setDisplayMode(3);
    workbench.setShowDeviceTemperature(true);
    workbench.setTimeSeriesTemperatureEnabled(true);
    host.values.processingSpectrum.store(true);
    host.values.serialConnected.store(true);
    host.values.xenonBoxChecked.store(true);
    reader.join();
    EXPECT_TRUE(sawLast.load());
    EXPECT_GE(workbench.deviceCount(), 0);
    EXPECT_LE(workbench.deviceCount(), 2);
    // Two separate reads can be compared only after the join, when no further store can fall
    // between them.
    EXPECT_EQ(host.values.listedDeviceCount.load(), workbench.deviceCount());
    EXPECT_FLOAT_EQ(host.view.deviceTemperature(), host.values.lastTemperature.load());
}

namespace {
struct TipRecorder : DeviceSessionHost
{
    void storeIntegrationTime(quint64) override {}
    void reportRefusal(const QString &) override {}
    // Text and duration are folded into one string, so a single comparison checks both.
    void showTip(const QString &text, int ms) override { tips << QString("%1/%2").arg(text).arg(ms); }
    QStringList tips;
};

struct WindowRecorder : AcquisitionWindowSink
{
    void setTemperatureText(const QString &text) override { texts << text; }
    void addReadTimes(const QVector<double> &ms) override { blocks << ms; }
    QStringList texts;
    QList<QVector<double>> blocks;
};
} // namespace

TEST(AcquisitionThreadHost, TipsGoToTheSessionHostTextsAndReadTimesToTheWindow)
{
    TipRecorder session;
    WindowRecorder window;
    AcquisitionThreadHost host(session);
    AcquisitionSink &sink = host.sink;
    // Before the window is installed its texts are dropped; tips already reach the panel.
    sink.setTemperatureText("before");
    sink.addReadTimes({1.0});
    sink.showTip("tip", 1500);
    WindowAcquisitionValues values;
    values.sink = &window;
    host.values.window = values;
    sink.setTemperatureText("当前温度:31.25℃");
    sink.addReadTimes({2.5, 3.5});
    EXPECT_EQ(session.tips, QStringList{"tip/1500"});
    // A single entry shows that the earlier "before" was dropped, not queued until the window
    // came.
    EXPECT_EQ(window.texts, QStringList{"当前温度:31.25℃"});
    ASSERT_EQ(window.blocks.size(), 1);
    EXPECT_EQ(window.blocks[0], (QVector<double>{2.5, 3.5}));

    // Without a session host and a window nothing is shown and nothing fails.
    AcquisitionThreadHost alone;
    AcquisitionSink &quiet = alone.sink;
    quiet.showTip("x", 1);
    quiet.setTemperatureText("y");
    quiet.addReadTimes({1.0});
}
