// The area-scan windows' adapter over the device panel and the window's acquisition controls.
#include "ui/mainwindow/wiring/WindowAreaScanHost.h"

#include "SettingsSandbox.h"
#include "app/WorkbenchState.h"
#include "ui/devicepanel/DevicePanel.h"

#include <gtest/gtest.h>

#include <QList>

#include <memory>

namespace {

// Joins a real device panel to the adapter under test and records each lock request the adapter
// passes on. Settings are read through the panel, while locking goes to the callback, so the two
// paths are checked apart. The adapter refers to the panel, and the panel to the state, so they
// are declared in that order and destroyed in reverse.
struct AreaScanWindowLink : ::testing::Test
{
    void SetUp() override
    {
        // The device panel takes its hardware averaging count from the settings when it is made.
        sandbox.store()->setAvgCountHard(6);
        device = std::make_unique<DevicePanel>(state);
        host = std::make_unique<WindowAreaScanHost>(*device, [this](bool enabled) { locks << enabled; });
    }

    SettingsSandbox sandbox{"areascanhost"};
    WorkbenchState state;
    std::unique_ptr<DevicePanel> device;
    QList<bool> locks;
    std::unique_ptr<WindowAreaScanHost> host;
};

TEST_F(AreaScanWindowLink, ReadsTheDevicePanelWithoutASpectrometer)
{
    EXPECT_FALSE(host->hasSpectrometer());
    EXPECT_FALSE(host->isCollecting());
    const AreaScanSettings settings = host->acquisitionSettings();
    EXPECT_TRUE(settings.deviceKey.isEmpty());
    // The 6 stored in SetUp arrives by way of the panel.
    EXPECT_EQ(settings.averageCount, 6);
    EXPECT_EQ(settings.integrationTimeUs, int64_t(device->getIntegrationTimeUs()));
}

TEST_F(AreaScanWindowLink, HandsTheLockOfTheControlsOnInOrder)
{
    host->setCollectControlsEnabled(false);
    host->setCollectControlsEnabled(true);
    EXPECT_EQ(locks, QList<bool>({false, true}));
}

TEST(AreaScanWindowLinkAlone, IgnoresTheLockWithoutACallback)
{
    SettingsSandbox sandbox("areascanalone");
    WorkbenchState state;
    DevicePanel device(state);
    WindowAreaScanHost host(device, nullptr);
    // With no callback to tell, the request must simply return.
    host.setCollectControlsEnabled(false);
    EXPECT_FALSE(host.hasSpectrometer());
}

} // namespace
