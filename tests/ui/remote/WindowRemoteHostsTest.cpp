/*
 * Checks the remote side of a window split into adapters for status, acquisition, device, records,
 * identification and stage, which one WindowRemoteHosts gives out by reference. The tests reach an
 * adapter through its accessor, call it, and compare its answer with the shared WorkbenchState and
 * the recorded lists. hosts() offers the same adapters as a table of pointers. A single detach()
 * on the whole set must reach the adapters behind it: afterwards they answer with neutral values
 * and pass nothing on to the window.
 */
#include "ui/mainwindow/wiring/WindowRemoteHosts.h"

#include "ui/mainwindow/wiring/WindowRemoteAcquisitionHost.h"
#include "ui/mainwindow/wiring/WindowRemoteDeviceHost.h"
#include "ui/mainwindow/wiring/WindowRemoteIdentificationHost.h"
#include "ui/mainwindow/wiring/WindowRemoteRecordHost.h"
#include "ui/mainwindow/wiring/WindowRemoteStageHost.h"
#include "ui/mainwindow/wiring/WindowRemoteStatusHost.h"

#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "imaging/stage/MovingPlatform.h"
#include "library/RunningModeLibrary.h"
#include "ui/plots/SpectrumPlotterHost.h"
#include "ui/records/RecordStoreHost.h"
#include "ui/mainwindow/wiring/RemoteWindowActions.h"
#include "ui/widgets/AcquisitionCommands.h"
#include "RecordedAcquisitionCommands.h"
#include "QuietPlotterHost.h"

#include <gtest/gtest.h>

#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace {


class RecordedActions : public RemoteWindowActions
{
public:
    void showRemoteState(const QString &text) override { calls << "status " + text; }
    bool lightReferenceOffered() const override { return lightOffered; }
    void enableRemoteCollectCommands() override { calls << "enable"; }
    void chooseRunningMode(RUNNING_MODE mode) override { calls << QString("mode %1").arg(int(mode)); }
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
    // Has to stay the last member: it is built from the ones declared above and, as destruction
    // runs in reverse, goes before them.
    WindowRemoteHosts hosts{state,         commands, actions, records, plots, RunningModeLibrary::none(),
                            RemotePages(), stage,    window};
};

TEST_F(RemoteWindowLink, ASingleAcquisitionStartsThroughTheWindowsCommandAndIsReadFromTheState)
{
    state.setLastCommandRefusal(QStringLiteral("an earlier refusal"));
    commands.effect = [this] { state.setCollectState(COLLECT_SINGLE); };
    const RemoteStart start = hosts.acquisition().singleCollect();
    EXPECT_EQ(commands.calls, QStringList({"single"}));
    EXPECT_TRUE(start.started);
    // The refusal of an earlier command is not this one's.
    EXPECT_TRUE(start.refusal.isEmpty());
}

TEST_F(RemoteWindowLink, ARefusedContinuousRunAnswersWithTheWindowsReason)
{
    // The effect leaves the collect state alone and stores a reason instead, so the host must
    // report that nothing started and hand back exactly this text.
    commands.effect = [this] { state.setLastCommandRefusal(QStringLiteral("没有可用的光谱仪")); };
    const RemoteStart start = hosts.acquisition().continueCollect();
    EXPECT_EQ(commands.calls, QStringList({"continue"}));
    EXPECT_FALSE(start.started);
    EXPECT_EQ(start.refusal, QStringLiteral("没有可用的光谱仪"));
}

TEST_F(RemoteWindowLink, TheWindowsOwnActionsAreHandedOnWithoutThePages)
{
    actions.lightOffered = true;
    EXPECT_TRUE(hosts.acquisition().lightSaveShown());
    hosts.acquisition().changeRunningMode(RUNNING_MODE_TRANSMISSION);
    hosts.status().showRemoteStatus(QStringLiteral("已连接"));
    hosts.status().enableRemoteAcquisition();
    hosts.identification().showProcessedSpectra();
    // Without the identification page there is nothing to identify with.
    EXPECT_FALSE(hosts.identification().startDetection());
    // The list is in call order. The light question and the refused identification have no entry;
    // "identify" would appear here if detection had been passed on to the window.
    EXPECT_EQ(actions.calls, QStringList({QString("mode %1").arg(int(RUNNING_MODE_TRANSMISSION)),
                                          QStringLiteral("status 已连接"), "enable", "processed"}));
    EXPECT_EQ(hosts.device().pixelCount(), 0);
    EXPECT_TRUE(hosts.records().newestAcquisition().wavelengths.isEmpty());
}

TEST_F(RemoteWindowLink, EachNeighbourOfTheRemoteManagerIsAnsweredByItsOwnAdapter)
{
    const RemoteHosts table = hosts.hosts();
    EXPECT_EQ(table.window, &hosts.status());
    EXPECT_EQ(table.acquisition, &hosts.acquisition());
    EXPECT_EQ(table.records, &hosts.records());
    EXPECT_EQ(table.identification, &hosts.identification());
    EXPECT_EQ(table.stage, &hosts.stage());
    // The device panel's controls and the processing settings are one adapter's.
    EXPECT_EQ(table.device, &hosts.device());
    EXPECT_EQ(table.settings, &hosts.device());
    // The addresses are compared as const void pointers because the adapters have different types.
    // The set drops duplicates, so a size of 6 proves that no two accessors return the same
    // object.
    const QList<const void *> distinct = {&hosts.status(), &hosts.acquisition(), &hosts.device(), &hosts.records(),
                                          &hosts.identification(), &hosts.stage()};
    EXPECT_EQ(QSet<const void *>(distinct.begin(), distinct.end()).size(), 6);
}

TEST_F(RemoteWindowLink, ADetachedHostFindsNoWorkbench)
{
    state.setCollectState(COLLECT_CONTINUOUS);
    state.chooseRunningMode(RUNNING_MODE_TRANSMISSION);
    actions.lightOffered = true;
    hosts.detach();
    EXPECT_EQ(hosts.acquisition().collectState(), int(COLLECT_IDLE));
    EXPECT_EQ(hosts.acquisition().runningMode(), int(RUNNING_MODE_RAMAN));
    EXPECT_FALSE(hosts.acquisition().lightSaveShown());
    EXPECT_FALSE(hosts.acquisition().singleCollect().started);
    hosts.acquisition().stopContinueCollect();
    hosts.acquisition().changeRunningMode(RUNNING_MODE_RAMAN);
    // The state still says continuous. Were this call to get through, the check at the end of the
    // test would find idle instead.
    hosts.acquisition().setCollectState(COLLECT_IDLE);
    // Every adapter asks the same window.
    hosts.status().enableRemoteAcquisition();
    hosts.identification().showProcessedSpectra();
    EXPECT_FALSE(hosts.stage().pressStageJog(QStringLiteral("left")));
    // After detaching, the library pointer is null although the hosts were built with
    // RunningModeLibrary::none(), so a caller has to test it before use.
    EXPECT_EQ(hosts.records().runningModeLibrary(), nullptr);
    EXPECT_TRUE(commands.calls.isEmpty());
    EXPECT_TRUE(actions.calls.isEmpty());
    EXPECT_EQ(state.collectState(), int(COLLECT_CONTINUOUS));
}

} // namespace
