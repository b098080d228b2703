// The radiometric calibration widgets' window adapter over the workbench state, the window's
// acquisition commands and tips, the record page's plots and a device panel attached later.
#include "ui/mainwindow/wiring/WindowRadiometryHost.h"

#include "../../fileformats/TipProbe.h"
#include "../records/RecordTestHost.h"
#include "RecordedAcquisitionCommands.h"
#include "SettingsSandbox.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "ui/devicepanel/DevicePanel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class RadiometryWindowLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("radiometryhost");
        records = std::make_unique<RecordTestHost>();
        host = std::make_unique<WindowRadiometryHost>(state, commands, tips, *records);
    }
    void TearDown() override
    {
        host.reset();
        device.reset();
        records.reset();
        sandbox.reset();
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    WorkbenchState state;
    RecordedAcquisitionCommands commands;
    TipProbe tips;
    std::unique_ptr<RecordTestHost> records;
    std::unique_ptr<DevicePanel> device;
    std::unique_ptr<WindowRadiometryHost> host;
};

} // namespace

TEST_F(RadiometryWindowLink, AcquisitionsTipsAndModeAreTheWindowsBeforeAnyDevicePanel)
{
    host->singleCollect();
    EXPECT_EQ(commands.calls.count("single"), 1);
    // A client's request of the result server starts the same single acquisition.
    RadiaRequestHost &requests = *host;
    requests.requestAcquisition();
    EXPECT_EQ(commands.calls.count("single"), 2);

    host->showTip("测量完成", 500);
    EXPECT_EQ(tips.texts, QStringList({"测量完成"}));
    EXPECT_EQ(tips.durations, QList<int>({500}));

    state.setRunningMode(RUNNING_MODE_RAMAN);
    EXPECT_EQ(host->runningMode(), int(RUNNING_MODE_RAMAN));

    // The record page's host holds a bare plot and no plot panel: the label goes nowhere.
    host->setPlotYLabel("W/m²-sr-nm");
}

TEST_F(RadiometryWindowLink, TheTwoLampCalibrationGoesToTheAttachedDevicePanel)
{
    device = std::make_unique<DevicePanel>(state);
    host->attachDevicePanel(*device);
    device->referenceSpectra().blackbodyCalibration = true;
    device->modeGathering().gatheringDevicesCaptured = true;
    device->referenceSpectra().radiaCalibrationArea = 7.0;

    host->installTwoLampCalibration({400, 500, 600}, {1.5, 2.5, 4.0});
    EXPECT_EQ(device->referenceSpectra().radiaCalibrationX, QVector<double>({400, 500, 600}));
    EXPECT_EQ(device->referenceSpectra().radiaCalibrationY, QVector<double>({1.5, 2.5, 4.0}));
    EXPECT_EQ(device->referenceSpectra().radiaCalibrationArea, 1.0);
    EXPECT_FALSE(device->referenceSpectra().blackbodyCalibration);
    EXPECT_FALSE(device->modeGathering().gatheringDevicesCaptured);

    // A fresh panel lists no spectrometer and has no spectrum yet.
    EXPECT_TRUE(host->listedDevices().isEmpty());
    EXPECT_TRUE(host->selectedDevice().isEmpty());
    EXPECT_TRUE(host->latestSpectrum().isEmpty());
}
