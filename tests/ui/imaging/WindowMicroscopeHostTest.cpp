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
#include "LiveArrays.h"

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

// The end of a scan shows the plot over the range the device measured: a spectrometer from 340 nm
// never shows a blank 200-320 nm. The concentration mode keeps its absorbance scale.
TEST_F(MicroscopeWindowLink, AScanResultIsShownOverTheMeasuredRange)
{
    struct Case
    {
        double from;
        int points;
        int mode;
        double x0, x1;
        bool absorbanceScale;
    };
    const Case cases[] = {
        {340.0, 661, RUNNING_MODE_SPECTROMETER, 340.0, 1000.0, false},
        {340.0, 661, RUNNING_MODE_CONCENTRATION, 340.0, 1000.0, true},
        {250.0, 51, RUNNING_MODE_CONCENTRATION, 250.0, 300.0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        SCOPED_TRACE(c.mode);
        records.store.clear();
        records.workbench.setXAxisType(XAXIS_WAVELENGTH);
        records.store.append(flatLiveArrays(c.points, c.from, 1500.0), SpectrumRecord());
        state.chooseRunningMode(c.mode);
        records.plot.xAxis->setRange(0, 1);
        records.plot.yAxis->setRange(0, 1);
        host.showScanResult();
        EXPECT_DOUBLE_EQ(records.plot.xAxis->range().lower, c.x0);
        EXPECT_DOUBLE_EQ(records.plot.xAxis->range().upper, c.x1);
        if (c.absorbanceScale) {
            EXPECT_DOUBLE_EQ(records.plot.yAxis->range().lower, -0.5);
            EXPECT_DOUBLE_EQ(records.plot.yAxis->range().upper, 3.0);
        }
    }
}

} // namespace
