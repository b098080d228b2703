// The device panel's view of the period page: the periodic path is the workbench's, the counter
// and the frame-number flag the page's, and a page gone leaves the defaults.
#include "PeriodCollectWidgetProbe.h"
#include "ui/mainwindow/wiring/WindowDevicePeriodHost.h"
#include "TestSpectrometers.h"

#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "ui/acquisition/PeriodCollectHost.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "ui/acquisition/PeriodDeviceHost.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <memory>

namespace {

TEST(WindowDevicePeriodHostTest, ReadsThePathFromTheStateAndTheCounterAndFlagFromThePage)
{
    WorkbenchState state;
    PeriodCollectHost windowHost;
    PeriodDeviceHost deviceHost;
    auto page = std::make_unique<PeriodCollectWidget>(testSpectrometers(), windowHost, deviceHost);
    WindowDevicePeriodHost host(state, *page);

    state.setPeriodSavePath(QStringLiteral("/runs/period"));
    EXPECT_EQ(host.savePath(), QStringLiteral("/runs/period"));
    ASSERT_NE(PeriodCollectWidgetProbe::savedFramesEdit(*page), nullptr);
    PeriodCollectWidgetProbe::savedFramesEdit(*page)->setText(QStringLiteral("42"));
    EXPECT_EQ(host.counterText(), QStringLiteral("42"));
    host.setFrameNumbers(true);
    EXPECT_TRUE(page->frameNumbersPresent);
    EXPECT_EQ(host.ultraFastState(), 0);
    page->store.state.store(BatchRunning);
    EXPECT_EQ(host.ultraFastState(), 1);

    page.reset();
    EXPECT_EQ(host.counterText(), QStringLiteral(""));
    EXPECT_EQ(host.ultraFastState(), 0);
    host.setFrameNumbers(false);
}

} // namespace
