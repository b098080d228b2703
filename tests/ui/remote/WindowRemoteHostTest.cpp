#include "ui/remote/WindowRemoteHost.h"

#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "imaging/stage/MovingPlatform.h"
#include "library/RunningModeLibrary.h"
#include "ui/plots/SpectrumPlotterHost.h"
#include "ui/records/RecordStoreHost.h"
#include "ui/remote/RemoteWindowActions.h"
#include "ui/widgets/AcquisitionCommands.h"
#include "RecordedAcquisitionCommands.h"
#include "QuietPlotterHost.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QWidget>

#include <functional>

namespace {


// Requests are noted as short texts in one list, so a single comparison covers which ones came,
// with what argument and in what order. The question about the light reference leaves no entry.
class RecordedActions : public RemoteWindowActions
{
public:
    void showRemoteState(const QString &text) override { calls << "status " + text; }
    bool lightReferenceOffered() const override { return lightOffered; }
    void enableRemoteCollectCommands() override { calls << "enable"; }
    void resetRunningModeMenu(RUNNING_MODE mode) override { calls << QString("mode %1").arg(int(mode)); }
    void showProcessedDisplay() override { calls << "processed"; }
    void detection() override { calls << "identify"; }

    bool lightOffered = false;
    QStringList calls;
};

// A window before its record page and store exist.
class NoRecords : public RecordStoreHost
{
public:
    DataSource *recordStore() override { return nullptr; }
    DataSourcePanel *recordPanel() override { return nullptr; }
};


struct RemoteWindowLink : ::testing::Test
{
    WorkbenchState state;
    RecordedAcquisitionCommands commands;
    RecordedActions actions;
    NoRecords records;
    QuietPlotterHost plots;
    MovingPlatform stage;
    QWidget window;
    // Members are built in the order they are declared and destroyed in reverse. The host is built
    // from the ones above, so it has to stay last.
    WindowRemoteHost host{state,          commands, actions, records, plots, RunningModeLibrary::none(),
                          RemotePages(), stage,    window};
};

TEST_F(RemoteWindowLink, ASingleAcquisitionStartsThroughTheWindowsCommandAndIsReadFromTheState)
{
    state.setLastCommandRefusal(QStringLiteral("an earlier refusal"));
    // The effect plays the window's part: it moves the state to COLLECT_SINGLE, from which the
    // host has to tell that the run began.
    commands.effect = [this] { state.setCollectState(COLLECT_SINGLE); };
    const RemoteStart start = host.singleCollect();
    EXPECT_EQ(commands.calls, QStringList({"single"}));
    EXPECT_TRUE(start.started);
    // The refusal of an earlier command is not this one's.
    EXPECT_TRUE(start.refusal.isEmpty());
}

TEST_F(RemoteWindowLink, ARefusedContinuousRunAnswersWithTheWindowsReason)
{
    commands.effect = [this] { state.setLastCommandRefusal(QStringLiteral("没有可用的光谱仪")); };
    const RemoteStart start = host.continueCollect();
    EXPECT_EQ(commands.calls, QStringList({"continue"}));
    EXPECT_FALSE(start.started);
    EXPECT_EQ(start.refusal, QStringLiteral("没有可用的光谱仪"));
}

TEST_F(RemoteWindowLink, TheWindowsOwnActionsAreHandedOnWithoutThePages)
{
    actions.lightOffered = true;
    EXPECT_TRUE(host.lightSaveShown());
    host.changeRunningMode(RUNNING_MODE_TRANSMISSION);
    host.showRemoteStatus(QStringLiteral("已连接"));
    host.enableRemoteAcquisition();
    host.showProcessedSpectra();
    // Without the identification page there is nothing to identify with.
    EXPECT_FALSE(host.startDetection());
    EXPECT_EQ(actions.calls, QStringList({QString("mode %1").arg(int(RUNNING_MODE_TRANSMISSION)),
                                          QStringLiteral("status 已连接"), "enable", "processed"}));
    EXPECT_EQ(host.pixelCount(), 0);
    EXPECT_TRUE(host.newestAcquisition().wavelengths.isEmpty());
}

TEST_F(RemoteWindowLink, ADetachedHostFindsNoWorkbench)
{
    // Both values differ from what a detached host answers: continuous against idle, transmission
    // against Raman. An answer still read from the state would therefore show at once.
    state.setCollectState(COLLECT_CONTINUOUS);
    state.chooseRunningMode(RUNNING_MODE_TRANSMISSION);
    actions.lightOffered = true;
    host.detach();
    EXPECT_EQ(host.collectState(), int(COLLECT_IDLE));
    EXPECT_EQ(host.runningMode(), int(RUNNING_MODE_RAMAN));
    EXPECT_FALSE(host.lightSaveShown());
    EXPECT_FALSE(host.singleCollect().started);
    host.stopContinueCollect();
    host.changeRunningMode(RUNNING_MODE_RAMAN);
    host.setCollectState(COLLECT_IDLE);
    EXPECT_TRUE(commands.calls.isEmpty());
    EXPECT_TRUE(actions.calls.isEmpty());
    EXPECT_EQ(state.collectState(), int(COLLECT_CONTINUOUS));
}

} // namespace
