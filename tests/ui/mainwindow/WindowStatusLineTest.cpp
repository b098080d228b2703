// The window's progress and status widgets on their own: what each operation shows, and that
// nothing fails before the widgets are made.
#include "ui/mainwindow/WindowStatusLine.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

namespace {
// Decodes the literal as UTF-8, so the Chinese texts compare equal to the labels whatever the
// platform's local encoding is.
QString lineText(const char *text)
{
    return QString::fromUtf8(text);
}

// A status line with all three of its build steps run on a real window. The window is declared
// before the bar, which needs it as parent, and it outlives the line, since members are destroyed
// in reverse order.
struct BuiltStatusLine
{
    QMainWindow window;
    QToolBar *bar = new QToolBar(&window);
    WindowStatusLine line;
    BuiltStatusLine()
    {
        line.buildProgress(*bar);
        line.buildPermanentWidgets(*window.statusBar());
        line.buildTexts(window, *window.statusBar());
    }
};
} // namespace

// With no bar to fill, completeProgress() still answers true, so a caller is not held up by a
// missing widget.
TEST(WindowStatusLine, BeforeItsWidgetsAreMadeEveryOperationIsDropped)
{
    WindowStatusLine line;
    line.showProgress(100);
    EXPECT_TRUE(line.completeProgress());
    line.showStatus("status");
    line.showTemperature("temperature");
    line.showSecondsLeft(3);
    line.showRemoteState("remote");
    line.showSync(true);
    line.advanceSync(50);
    EXPECT_EQ(line.progressBar(), nullptr);
    EXPECT_EQ(line.statusTextLabel(), nullptr);
    EXPECT_EQ(line.syncProgressBar(), nullptr);
}

TEST(WindowStatusLine, TheProgressAtItsMaximumSaysTheOperationIsDone)
{
    BuiltStatusLine b;
    EXPECT_EQ(b.line.progressLabel()->text(), lineText("进度："));
    EXPECT_EQ(b.line.statusTextLabel()->objectName(), QString("statusTextLabel"));
    b.line.showProgress(40);
    EXPECT_EQ(b.line.progressBar()->value(), 40);
    EXPECT_EQ(b.line.statusTextLabel()->text(), QString());
    b.line.showProgress(100);
    EXPECT_EQ(b.line.statusTextLabel()->text(), lineText("操作完成"));

    // The bar is moved back to 10 directly, so reaching 100 afterwards can only be the work of
    // completeProgress().
    b.line.progressBar()->setValue(10);
    EXPECT_TRUE(b.line.completeProgress());
    EXPECT_EQ(b.line.progressBar()->value(), 100);
    // A bar whose end lies beyond 100 is not full at 100.
    b.line.progressBar()->setMaximum(200);
    EXPECT_FALSE(b.line.completeProgress());
}

TEST(WindowStatusLine, AnEmptyReportLeavesTheOperationText)
{
    BuiltStatusLine b;
    b.line.showStatus(lineText("单次：完成"));
    b.line.showStatus(QString());
    EXPECT_EQ(b.line.statusTextLabel()->text(), lineText("单次：完成"));
    // The countdown is built on the last status that was not empty and goes to the temperature
    // label, where the next temperature replaces it.
    b.line.showSecondsLeft(12);
    EXPECT_EQ(b.line.temperatureLabel()->text(), lineText("单次：完成...  (剩余12s)"));
    b.line.showTemperature(lineText("当前温度:31.25℃"));
    EXPECT_EQ(b.line.temperatureLabel()->text(), lineText("当前温度:31.25℃"));
    b.line.showRemoteState(lineText("连接成功:127.0.0.1:5000"));
    EXPECT_EQ(b.line.remoteStatusLabel()->text(), lineText("连接成功:127.0.0.1:5000"));
}

TEST(WindowStatusLine, TheSynchronisationBarOnlyRisesAndStartsAgainFromZero)
{
    BuiltStatusLine b;
    // The window is never shown, so isVisible() would be false throughout; isHidden() tells the
    // explicit hiding apart.
    EXPECT_TRUE(b.line.syncProgressLabel()->isHidden());
    EXPECT_TRUE(b.line.syncProgressBar()->isHidden());
    b.line.showSync(true);
    EXPECT_FALSE(b.line.syncProgressLabel()->isHidden());
    EXPECT_FALSE(b.line.syncProgressBar()->isHidden());
    b.line.advanceSync(60);
    // A lower value arriving late is ignored: after 60, a report of 30 leaves the bar at 60.
    b.line.advanceSync(30);
    EXPECT_EQ(b.line.syncProgressBar()->value(), 60);
    b.line.showSync(false);
    EXPECT_TRUE(b.line.syncProgressBar()->isHidden());
    b.line.showSync(true);
    EXPECT_EQ(b.line.syncProgressBar()->value(), 0);
}
