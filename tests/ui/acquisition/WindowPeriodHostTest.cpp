// The period page's adapter over the workbench state, a device panel and the window's small
// interfaces: the run state is the workbench's, the periodic layout the panel's, and the
// commands, actions and messages reach the window unchanged.
#include "ui/mainwindow/wiring/WindowPeriodHost.h"

#include "app/TipSink.h"
#include "app/WorkbenchState.h"
#include "ui/mainwindow/wiring/PeriodCollectActions.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/AcquisitionCommands.h"
#include "ui/widgets/StatusLineMessages.h"
#include "SimulatedSdkFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

// The window's side, recording each call in order.
class RecordedWindow : public AcquisitionCommands,
                       public PeriodCollectActions,
                       public TipSink,
                       public StatusLineMessages
{
public:
    void singleCollect() override { calls << "single"; }
    void continueCollect() override { calls << "continue"; }
    void darkCollect() override { calls << "dark"; }
    void signalDarkCollect() override { calls << "signal dark"; }
    void lightCollect() override { calls << "light"; }
    // The call is recorded even when started is false: a refused start has still reached the
    // window.
    bool periodCollect(QString path, int mode) override
    {
        calls << QString("period %1 %2").arg(path).arg(mode);
        return started;
    }
    void collectFinished() override { calls << "finished"; }
    void setPeriodCollectActionsEnabled(bool on) override { calls << QString("actions %1").arg(on ? "on" : "off"); }
    void showTip(const QString &text, int ms) override { calls << QString("tip %1 %2").arg(text).arg(ms); }
    void showStatusMessage(const QString &text, int ms) override { calls << QString("status %1 %2").arg(text).arg(ms); }
    void showTemperatureText(const QString &text) override { calls << "temperature " + text; }

    // The answer periodCollect() gives; a test clears it to act out a window that refuses.
    bool started = true;
    // Shared by all four interfaces, which makes the order of calls visible across them and not
    // just within each.
    QStringList calls;
};

class WindowPeriodHostTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        panel = std::make_unique<DevicePanel>(state);
        // No startup scan may add devices: the layout test counts on finding none.
        panel->skipStartupScan();
        // The recorder is passed four times, once for each interface it implements.
        host = std::make_unique<WindowPeriodHost>(state, *panel, window, window, window, window);
    }
    void TearDown() override
    {
        // The host refers to the panel and so goes before it; the panel in turn goes while the
        // simulated SDK is still set up.
        host.reset();
        panel.reset();
        SimulatedSdkFixture::TearDown();
    }

    WorkbenchState state;
    RecordedWindow window;
    std::unique_ptr<DevicePanel> panel;
    std::unique_ptr<WindowPeriodHost> host;
};

TEST_F(WindowPeriodHostTest, TheRunStateIsTheWorkbenchStates)
{
    // Values are written through the host and read from the state, and at the end the other way
    // round, so a copy kept inside the host would be noticed.
    host->setCollectState(COLLECT_PERIODIC);
    EXPECT_EQ(state.collectState(), COLLECT_PERIODIC);
    host->setPeriodCollecting(true);
    EXPECT_TRUE(state.periodicRunActive());
    host->setPeriodSavePath(QStringLiteral("/runs/a"));
    EXPECT_EQ(state.periodSavePath(), QStringLiteral("/runs/a"));
    // The key is only stored and read back; no device with it is opened.
    state.setSelectedSpectrometer(QStringLiteral("SIM512#SIB~D001"));
    EXPECT_EQ(host->selectedDeviceKey(), QStringLiteral("SIM512#SIB~D001"));
    state.setCollectState(COLLECT_IDLE);
    EXPECT_EQ(host->collectState(), COLLECT_IDLE);
}

TEST_F(WindowPeriodHostTest, ThePeriodicLayoutIsTheDevicePanels)
{
    // Read back both from the panel's files and through the host, which shows that the 7 lives in
    // the panel.
    host->setPeriodLayout(true, 7);
    EXPECT_EQ(panel->files().periodSamplesToSkip(), 7);
    EXPECT_EQ(host->periodSkipCount(), 7);
    EXPECT_EQ(host->deviceCount(), 0);
    EXPECT_FALSE(host->acquisitionActive());
}

TEST_F(WindowPeriodHostTest, CommandsActionsAndMessagesReachTheWindowInOrder)
{
    window.started = false;
    // The window's refusal has to come back as the return value, since this is how the page learns
    // that no acquisition began.
    EXPECT_FALSE(host->periodCollect(QStringLiteral("/runs/b"), 2));
    host->setCollectActionsEnabled(false);
    host->continueCollect();
    host->showTip(QStringLiteral("周期采集"), 3000);
    host->showStatus(QStringLiteral("已保存"), 1500);
    host->collectFinished();
    host->setCollectActionsEnabled(true);
    // Comparing the whole list checks order, arguments and the absence of extra calls at once. The
    // action and status calls arrive under the window's own method names, with the flag, text and
    // time unchanged.
    EXPECT_EQ(window.calls, QStringList({"period /runs/b 2", "actions off", "continue",
                                         QStringLiteral("tip 周期采集 3000"), QStringLiteral("status 已保存 1500"),
                                         "finished", "actions on"}));
}

} // namespace
