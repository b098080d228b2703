// The busy indicator: its place over the main window, its look, and start and stop.
#include "ChildWidget.h"
#include "ui/devicepanel/DevicePanel.h"
#include "SettingsSandbox.h"
#include "ui/widgets/WaitingSpinner.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

TEST(WaitingSpinner, StartsStopsAndTurns)
{
    // The spinner has no parent here, so it is a top-level window of its own and the hint flags
    // can be read from it directly.
    WaitingSpinner spinner;
    EXPECT_FALSE(spinner.isSpinning());
    EXPECT_FALSE(spinner.isVisible());
    const Qt::WindowFlags flags = spinner.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // 1000 ms / 12 lines is 83.33, cut to a whole 83 ms per step.
    EXPECT_EQ(spinner.stepIntervalMs(), 83); // 12 lines a second

    spinner.start();
    EXPECT_TRUE(spinner.isSpinning());
    EXPECT_TRUE(spinner.isVisible());
    // The counter moves on a timer, so the check has to keep the event loop running. The 20 s is
    // only an upper limit for a slow machine; the wait ends at the first non-zero value seen.
    QTRY_VERIFY_WITH_TIMEOUT(spinner.currentCounter() != 0, 20000);
    spinner.stop();
    EXPECT_FALSE(spinner.isSpinning());
    EXPECT_FALSE(spinner.isVisible());
    // Stopping also puts the counter back to 0, so a later start does not go on from the line
    // where the last run ended.
    EXPECT_EQ(spinner.currentCounter(), 0);
}

TEST(WaitingSpinner, TrailFadesToTheMinimumOpacity)
{
    WaitingSpinner spinner;
    EXPECT_EQ(spinner.lineColor(0), QColor(81, 4, 71));
    // 70 % of the 11 trailing lines (rounded up: 8) fade in equal steps down from full; the rest
    // keep the minimum of 15 %.
    const double step = 0.85 / 9.0;
    // The step is about 0.094: d = 1 gives 0.906 and d = 8 gives 0.244, and a ninth step would
    // land on the minimum of 0.15. The tolerance is one step of an 8-bit alpha channel.
    for (int d = 1; d <= 8; ++d)
        EXPECT_NEAR(spinner.lineColor(d).alphaF(), 1.0 - d * step, 1.0 / 255) << d;
    for (int d = 9; d < 12; ++d)
        EXPECT_NEAR(spinner.lineColor(d).alphaF(), 0.15, 1.0 / 255) << d;
    // Only the alpha may change along the trail; a fade towards another colour would fail here.
    for (int d = 0; d < 12; ++d) {
        EXPECT_EQ(spinner.lineColor(d).red(), 81);
        EXPECT_EQ(spinner.lineColor(d).green(), 4);
        EXPECT_EQ(spinner.lineColor(d).blue(), 71);
    }

    // The drawing holds the colour at full strength somewhere.
    QImage image(spinner.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and a stray one could match the colour looked for
    // below.
    image.fill(Qt::transparent);
    spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    bool full = false;
    for (int y = 0; y < image.height() && !full; ++y)
        for (int x = 0; x < image.width() && !full; ++x)
            full = image.pixelColor(x, y) == QColor(81, 4, 71);
    EXPECT_TRUE(full);
}

TEST(WaitingSpinner, TheDevicePanelPutsItOverTheMainWindow)
{
    SettingsSandbox sandbox("spinner");
    QMainWindow window;
    auto *holder = new QWidget(&window);
    window.setCentralWidget(holder);
    auto *panel = new DevicePanel(holder);
    panel->skipStartupScan();
    // panel->window() climbs from the panel through the holder to the main window, so the search
    // starts at the top and the next check can tell a spinner parented to the window from one
    // parented to the panel.
    ASSERT_NE(childNamed<WaitingSpinner>(*panel->window(), "waitingSpinner"), nullptr);
    EXPECT_EQ(childNamed<WaitingSpinner>(*panel->window(), "waitingSpinner")->parentWidget(), &window);
    EXPECT_FALSE(childNamed<WaitingSpinner>(*panel->window(), "waitingSpinner")->isSpinning());
    EXPECT_TRUE(window.isEnabled());
}
