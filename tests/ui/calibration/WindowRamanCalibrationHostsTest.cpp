// The Raman intensity and light calibration dialogs' window adapters over a record page, a
// device panel and the window's acquisition commands.
#include "ui/mainwindow/wiring/WindowRamanCalibrationHosts.h"

#include "../records/RecordTestHost.h"
#include "RecordedAcquisitionCommands.h"
#include "app/WorkbenchState.h"
#include "ui/devicepanel/DevicePanel.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <memory>

namespace {

class RamanCalibrationWindowLink : public RecordPageFixture
{
protected:
    void SetUp() override
    {
        RecordPageFixture::SetUp();
        device = std::make_unique<DevicePanel>(state);
    }
    void TearDown() override
    {
        device.reset();
        RecordPageFixture::TearDown();
    }

    WorkbenchState state;
    std::unique_ptr<DevicePanel> device;
    RecordedAcquisitionCommands commands;
};

} // namespace

TEST_F(RamanCalibrationWindowLink, TheSelectedRecordIsTheRecordPagesCurrentOne)
{
    WindowIntensityCalibrationHost host(device.get(), *this->host);
    QVector<double> shifts, intensities;
    // Nothing is current on a fresh page.
    EXPECT_FALSE(host.selectedRecord(&shifts, &intensities));

    commitLive();
    addRecord(makeArrays(4, 200, 50, [](int i) { return 3.0 * i; }), makeRecord("first"));
    addRecord(makeArrays(3, 800, 100, [](int i) { return 7.0 + i; }), makeRecord("second"));
    QTreeWidget *tree = panel->findChild<QTreeWidget *>("treeWidget");
    ASSERT_NE(tree, nullptr);
    tree->setCurrentItem(tree->topLevelItem(2));
    ASSERT_TRUE(host.selectedRecord(&shifts, &intensities));
    EXPECT_EQ(shifts, QVector<double>({800, 900, 1000}));
    EXPECT_EQ(intensities, QVector<double>({7, 8, 9}));

    // A fresh device panel lists no spectrometer.
    EXPECT_TRUE(host.deviceKey().isEmpty());
    WindowIntensityCalibrationHost bare(nullptr, *this->host);
    EXPECT_TRUE(bare.deviceKey().isEmpty());
    bare.forgetWavelengthOffsets();
}

TEST_F(RamanCalibrationWindowLink, TheSingleAcquisitionIsTheWindowsAndCountsCommittedRecords)
{
    WindowLightCalibrationHost host(state, device.get(), *this->host, commands);
    EXPECT_EQ(host.recordedAcquisitions(), 0u);

    // A refused start: nothing committed, the workbench idle, no acquisition running.
    EXPECT_FALSE(host.startSingleAcquisition());
    EXPECT_EQ(commands.calls.count("single"), 1);

    // A start whose spectrum reaches the record page at once.
    commands.effect = [this] { commitLive(makeArrays(3, 500, 1, [](int i) { return 10.0 * i; })); };
    EXPECT_TRUE(host.startSingleAcquisition());
    EXPECT_EQ(commands.calls.count("single"), 2);
    EXPECT_EQ(host.recordedAcquisitions(), 1u);
    // The raw counts of the last acquisition, dark level included.
    EXPECT_EQ(host.lastRawIntensities(), QVector<double>({100, 110, 120}));

    // A start the window runs on: the workbench no longer idle.
    commands.effect = [this] { state.setCollectState(COLLECT_SINGLE); };
    EXPECT_TRUE(host.startSingleAcquisition());
    EXPECT_EQ(commands.calls.count("single"), 3);

    // Without a device panel nothing is started.
    WindowLightCalibrationHost bare(state, nullptr, *this->host, commands);
    EXPECT_FALSE(bare.startSingleAcquisition());
    EXPECT_EQ(commands.calls.count("single"), 3);
    EXPECT_EQ(bare.averageCount(), 1);
    EXPECT_EQ(bare.displayedIntegrationMs(), 0);
}
