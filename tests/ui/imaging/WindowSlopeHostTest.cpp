// The concentration tab's window adapter over the workbench state, the window's acquisition and
// display commands, the record page's host, the device panel and the stage panel.
#include "ui/mainwindow/wiring/WindowSlopeHost.h"

#include "../records/RecordTestHost.h"
#include "SettingsSandbox.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "imaging/stage/MovingPlatform.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/wiring/SpectrumDisplayCommands.h"
#include "ui/widgets/AcquisitionCommands.h"
#include "RecordedAcquisitionCommands.h"
#include "LiveArrays.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {


class SlopeDisplay : public SpectrumDisplayCommands
{
public:
    void originalMode() override { events << "raw"; }
    void currentReduceDarkMode() override { events << "processed"; }
    void setScaleCommandsEnabled(bool on) override { events << (on ? "scale on" : "scale off"); }

    QStringList events;
};

// A record whose raw intensities are the level and whose processed ones are ten times it.
SpectrumArraySet levelArrays(double level)
{
    SpectrumArraySet a = flatLiveArrays(3, 250.0, level);
    a.darkSpectra.fill(0.0);
    a.resampledDarkSpectra.fill(0.0);
    a.processedSpectra.fill(10 * level);
    return a;
}

struct SlopeWindowLink : ::testing::Test
{
    WorkbenchState state;
    RecordedAcquisitionCommands commands;
    SlopeDisplay display;
    RecordTestHost records;
    MovingPlatform stage;
    WindowSlopeHost host{state, commands, display, records, stage};
};

TEST_F(SlopeWindowLink, HandsTheAcquisitionAndTheDisplayModesToTheWindow)
{
    host.singleCollect();
    host.showRawSpectra();
    host.showProcessedSpectra();
    EXPECT_EQ(commands.calls, QStringList({"single"}));
    EXPECT_EQ(display.events, QStringList({"raw", "processed"}));
}

TEST_F(SlopeWindowLink, AnAcquisitionRunsWhileTheStateIsNotIdle)
{
    EXPECT_FALSE(host.acquisitionRunning());
    state.setCollectState(COLLECT_SCAN_POINT);
    EXPECT_TRUE(host.acquisitionRunning());
}

TEST_F(SlopeWindowLink, ReadsTheNewestRecordOfTheStore)
{
    EXPECT_TRUE(host.newestRawIntensities().isEmpty());
    records.store.append(levelArrays(2.0), SpectrumRecord());
    records.store.append(levelArrays(5.0), SpectrumRecord());
    EXPECT_EQ(host.newestRawIntensities(), QVector<double>({2.0, 2.0, 2.0}));
    // The record host shows the processed kind.
    EXPECT_EQ(host.newestProcessedValues(), QVector<double>({20.0, 20.0, 20.0}));
}

TEST_F(SlopeWindowLink, WithoutItsPagesThereIsNoScanAndNoGroup)
{
    host.setScanGrid("3", "3", "1", "1");
    QString why;
    EXPECT_EQ(host.startScan(&why), SlopeStageHost::ScanStart::Refused);
    EXPECT_FALSE(why.isEmpty());
    QVector<SlopeScanMember> members{SlopeScanMember()};
    EXPECT_FALSE(host.newestScanGroup(&members));
    EXPECT_EQ(members.size(), 1);
    host.uncheckRecordsExceptFirst();
}

TEST_F(SlopeWindowLink, TheReferencesGoToTheDevicePanelWithTheTimeInForce)
{
    SettingsSandbox sandbox("slopehost");
    DevicePanel device(state);
    host.setDevicePanel(&device);
    host.setConcentrationDark({1.0, 2.0});
    host.setConcentrationBright({30.0, 40.0});
    EXPECT_EQ(device.referenceSpectra().references(RUNNING_MODE_CONCENTRATION).dark, QVector<double>({1.0, 2.0}));
    EXPECT_EQ(device.referenceSpectra().references(RUNNING_MODE_CONCENTRATION).white, QVector<double>({30.0, 40.0}));
    EXPECT_EQ(device.referenceSpectra().referenceIntegrationUs, device.integrationTimeInForceUs());
}

} // namespace
