// The drift dialog's adapter over the workbench state, a device panel and the status line: the
// live-temperature switch is the state's, and a temperature read reaches both the state and the
// status line's text.
#include "ui/mainwindow/wiring/WindowCompensationDriftHost.h"

#include "app/WorkbenchState.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/StatusLineMessages.h"
#include "SimulatedSdkFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

// Stands in for the real status line and records what it is given. A timed message is stored with
// its duration appended, so "Saved" with 2000 is kept as "Saved 2000" and one comparison covers
// both arguments.
class ShownTexts : public StatusLineMessages
{
public:
    void showStatusMessage(const QString &text, int ms) override { messages << QString("%1 %2").arg(text).arg(ms); }
    void showTemperatureText(const QString &text) override { temperatures << text; }

    QStringList messages;
    QStringList temperatures;
};

class WindowCompensationDriftHostTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        // The panel is built before the host because the host's constructor is given the panel
        // itself, not the pointer that owns it.
        panel = std::make_unique<DevicePanel>(state);
        panel->skipStartupScan();
        host = std::make_unique<WindowCompensationDriftHost>(state, *panel, status);
    }
    void TearDown() override
    {
        // The host goes before the panel it was constructed with, and both go before the base
        // fixture is torn down.
        host.reset();
        panel.reset();
        SimulatedSdkFixture::TearDown();
    }

    WorkbenchState state;
    ShownTexts status;
    std::unique_ptr<DevicePanel> panel;
    std::unique_ptr<WindowCompensationDriftHost> host;
};

TEST_F(WindowCompensationDriftHostTest, TheLiveTemperatureSwitchIsTheWorkbenchStates)
{
    EXPECT_FALSE(host->liveTemperatureEnabled());
    host->setLiveTemperatureEnabled(true);
    EXPECT_TRUE(state.showDeviceTemperature());
    // Changed directly on the state, past the host, so the next check passes only if the host
    // reads the state instead of a copy of its own.
    state.setShowDeviceTemperature(false);
    EXPECT_FALSE(host->liveTemperatureEnabled());
}

TEST_F(WindowCompensationDriftHostTest, ATemperatureReadReachesTheStateAndTheStatusLine)
{
    host->showTemperature(-12.25f, QStringLiteral("温度: -12.25"));
    EXPECT_FLOAT_EQ(state.deviceTemperature(), -12.25f);
    // Comparing the whole list shows that the text arrived exactly once and unaltered.
    EXPECT_EQ(status.temperatures, QStringList({QStringLiteral("温度: -12.25")}));
    EXPECT_TRUE(status.messages.isEmpty());
}

TEST_F(WindowCompensationDriftHostTest, APanelWithoutDevicesHasNoKeyAndNoAcquisition)
{
    EXPECT_TRUE(host->currentDeviceKey().isEmpty());
    EXPECT_FALSE(host->acquisitionRunning());
}

} // namespace
