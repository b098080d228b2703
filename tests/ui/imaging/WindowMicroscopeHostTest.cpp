// The stage panel's window adapter over the workbench state, the window's acquisition and display
// commands, the record page's host, the remote link, the stage and the camera.
#include "ui/mainwindow/wiring/WindowMicroscopeHost.h"

#include "../records/RecordTestHost.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "imaging/camera/ToupCameraThread.h"
#include "imaging/stage/MovingPlatform.h"
#include "remote/RemoteManager.h"
#include "ui/mainwindow/wiring/SpectrumDisplayCommands.h"
#include "ui/widgets/AcquisitionCommands.h"
#include "RecordedAcquisitionCommands.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {


class RecordedDisplay : public SpectrumDisplayCommands
{
public:
    void originalMode() override { events << "raw"; }
    void currentReduceDarkMode() override { events << "processed"; }
    void setScaleCommandsEnabled(bool on) override { events << (on ? "scale on" : "scale off"); }

    QStringList events;
};

struct MicroscopeWindowLink : ::testing::Test
{
    WorkbenchState state;
    RecordedAcquisitionCommands commands;
    RecordedDisplay display;
    RecordTestHost records;
    RemoteManager remote;
    ToupCameraThread camera;
    MovingPlatform stage{&camera};
    WindowMicroscopeHost host{state, commands, display, records, remote, stage, camera};
};

TEST_F(MicroscopeWindowLink, AScanPointIsThePeriodCommandInTheScanState)
{
    EXPECT_TRUE(host.collectScanPoint("/scan/points"));
    commands.periodStarts = false;
    EXPECT_FALSE(host.collectScanPoint("/scan/other"));
    EXPECT_EQ(commands.calls, QStringList({QString("period /scan/points %1").arg(COLLECT_SCAN_POINT),
                                            QString("period /scan/other %1").arg(COLLECT_SCAN_POINT)}));
}

TEST_F(MicroscopeWindowLink, AScanSetsTheStateAndItsEndFinishesTheAcquisition)
{
    host.scanStarted(SpectrumRecord(), "/scan/summary.txt", "/scan/points");
    EXPECT_EQ(state.collectState(), int(COLLECT_SCAN_POINT));
    EXPECT_EQ(state.periodSavePath(), QString("/scan/points"));
    EXPECT_TRUE(commands.calls.isEmpty());
    host.scanEnded();
    EXPECT_EQ(state.collectState(), int(COLLECT_IDLE));
    EXPECT_EQ(commands.calls, QStringList({"finished"}));
}

TEST_F(MicroscopeWindowLink, TheScaleCommandsFollowTheScanView)
{
    host.setDisplayActionsEnabled(false);
    host.setDisplayActionsEnabled(true);
    EXPECT_EQ(display.events, QStringList({"scale off", "scale on"}));
}

TEST_F(MicroscopeWindowLink, ReadsTheStateAndSkipsThePagesItWasNotGiven)
{
    state.chooseRunningMode(RUNNING_MODE_CONCENTRATION);
    EXPECT_EQ(host.chosenRunningMode(), int(RUNNING_MODE_CONCENTRATION));
    EXPECT_EQ(host.laserLevel(), 0);
    EXPECT_EQ(host.integrationUs(), 0u);
    host.setSavedFrames(12);
    host.hyperCollectFinished(true);
    host.stageConnected();
    EXPECT_FALSE(host.remoteClientConnected());
    EXPECT_FALSE(host.remoteServerConnected());
    // No camera is open: the focus search has no frames to judge and is refused.
    EXPECT_FALSE(host.autoFocus());
}

} // namespace
