/*
 * Checks a chart panel that stores read times in a fixed-size ring and draws them against their
 * index, with a vertical marker on the latest point. Points go in one at a time or as a block, and
 * the tests then compare the stored vectors, the write position, the marker and the axis ranges.
 * Storing and drawing are separate: a point may be stored without touching the chart, and chart
 * updates are queued so that several additions share one redraw. The ring tests fill the panel
 * silently first, then make the few visible additions whose effect on the ranges is of interest.
 */
#include "ui/acquisition/CollectEfficiencyPanel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include "ui/plots/QcpInclude.h"

namespace {

QCPRange xRange(const CollectEfficiencyPanel &p)
{
    return p.plotWidget()->xAxis->range();
}

QCPRange yRange(const CollectEfficiencyPanel &p)
{
    return p.plotWidget()->yAxis->range();
}

// Counts the points the chart holds, which differs from the count stored in the panel while points
// are added with replot set to false.
int graphPoints(const CollectEfficiencyPanel &p)
{
    return p.plotWidget()->graph(0)->data()->size();
}

} // namespace

TEST(CollectEfficiencyPanel, StartsWithItsChartSetUp)
{
    CollectEfficiencyPanel panel;
    QCustomPlot *plot = panel.plotWidget();
    EXPECT_EQ(plot->graphCount(), 1);
    EXPECT_EQ(plot->xAxis->label(), "索引(index)");
    EXPECT_EQ(plot->yAxis->label(), "时间(ms)");
    EXPECT_EQ(xRange(panel), QCPRange(0, 100));
    EXPECT_EQ(yRange(panel), QCPRange(0, 10));
    // Compares the whole flag set, so an interaction added or dropped by mistake fails here.
    EXPECT_EQ(int(plot->interactions()), 0x3A);
    EXPECT_EQ(plot->itemCount(), 1);
    // The cast gives null for another kind of item, and the assertion stops the test before the
    // pointer is used.
    auto *line = qobject_cast<QCPItemStraightLine *>(plot->item(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->pen().color(), QColor(Qt::red));
}

TEST(CollectEfficiencyPanel, SinglePointsKeepTheRangesUntilOneLeavesThem)
{
    CollectEfficiencyPanel panel;
    panel.addIndex(5.0);
    panel.addIndex(7.5);
    panel.addIndex(3.0);
    EXPECT_EQ(panel.indexValues(), (QVector<double> { 0, 1, 2 }));
    EXPECT_EQ(panel.readTimes(), (QVector<double> { 5.0, 7.5, 3.0 }));
    // The marker sits on the last point written, not on the next free slot: three points give 2.
    EXPECT_EQ(panel.markerPosition(), 2.0);
    EXPECT_EQ(xRange(panel), QCPRange(0, 100));
    EXPECT_EQ(yRange(panel), QCPRange(0, 10));
    EXPECT_EQ(graphPoints(panel), 3);
    panel.addIndex(12.0);
    // A value outside the range moves only the limit it crosses, to 10 beyond itself: 12 + 10 = 22
    // above, and below, -4 - 10 = -14.
    EXPECT_EQ(yRange(panel), QCPRange(0, 22.0));
    panel.addIndex(-4.0);
    EXPECT_EQ(yRange(panel).lower, -14.0);
}

TEST(CollectEfficiencyPanel, TheXRangeGrowsWithTheWritePosition)
{
    CollectEfficiencyPanel panel;
    for (int i = 0; i < 101; ++i)
        panel.addIndex(1.0);
    // After 101 points the write position has passed the initial upper limit of 100, so the limit
    // becomes 1.2 * 101 = 121.2.
    EXPECT_DOUBLE_EQ(xRange(panel).upper, 1.2 * 101);
    EXPECT_EQ(xRange(panel).lower, 0.0);
}

TEST(CollectEfficiencyPanel, ReplotFalseOnlyStores)
{
    CollectEfficiencyPanel panel;
    panel.addIndex(50.0, false);
    EXPECT_EQ(panel.readTimes(), QVector<double> { 50.0 });
    EXPECT_EQ(panel.writePosition(), 1);
    EXPECT_EQ(graphPoints(panel), 0);
    // 50 lies far above the upper limit of 10, so an unchanged range shows that the range update
    // was skipped as well as the drawing.
    EXPECT_EQ(yRange(panel), QCPRange(0, 10));
    EXPECT_EQ(panel.markerPosition(), 0.0);
}

TEST(CollectEfficiencyPanel, TheRingWrapsAtItsSize)
{
    CollectEfficiencyPanel panel;
    // Silent filling stops two short of the end, so the next two visible additions are the last
    // point before the wrap and the one that causes it.
    for (int i = 0; i < CollectEfficiencyPanel::RingSize - 2; ++i)
        panel.addIndex(double(i % 7), false);
    panel.addIndex(3.0);
    EXPECT_DOUBLE_EQ(xRange(panel).upper, 1.2 * (CollectEfficiencyPanel::RingSize - 1));
    panel.addIndex(3.0);
    // The 30000th point: the position wraps and the x range starts again.
    EXPECT_EQ(panel.writePosition(), 0);
    EXPECT_EQ(xRange(panel), QCPRange(0, 100));
    EXPECT_EQ(panel.readTimes().size(), CollectEfficiencyPanel::RingSize);
    EXPECT_EQ(panel.indexValues().size(), CollectEfficiencyPanel::RingSize);
    EXPECT_EQ(panel.indexValues().back(), double(CollectEfficiencyPanel::RingSize - 1));
    // The 30001st overwrites the first.
    panel.addIndex(9.5);
    EXPECT_EQ(panel.readTimes()[0], 9.5);
    // Slot 1 still holds the fill value 1 % 7 = 1, so only the oldest point was overwritten.
    EXPECT_EQ(panel.readTimes()[1], 1.0);
    EXPECT_EQ(panel.writePosition(), 1);
    EXPECT_EQ(panel.markerPosition(), 0.0);
    EXPECT_EQ(panel.indexValues().size(), CollectEfficiencyPanel::RingSize);
}

TEST(CollectEfficiencyPanel, ABlockWrapsAcrossTheEndOfTheRing)
{
    CollectEfficiencyPanel panel;
    for (int i = 0; i < 29800; ++i)
        panel.addIndex(1.0, false);
    QVector<double> block;
    for (int i = 0; i < 500; ++i)
        block.append(100.0 + i);
    // The block starts at 29800. Its first 200 values, 100 to 299, fill the slots up to 29999, and
    // the other 300, 300 to 599, go to slots 0 to 299.
    panel.addIndexs(block);
    EXPECT_EQ(panel.writePosition(), 300);
    EXPECT_EQ(panel.readTimes()[29800], 100.0);
    EXPECT_EQ(panel.readTimes()[29999], 299.0);
    EXPECT_EQ(panel.readTimes()[0], 300.0);
    EXPECT_EQ(panel.readTimes()[299], 599.0);
    // The first slot after the block keeps its old value, which guards against writing one too
    // many.
    EXPECT_EQ(panel.readTimes()[300], 1.0);
    EXPECT_EQ(panel.markerPosition(), 299.0);
    // y follows the block's extremes: 599 + 10 above, nothing below 0.
    EXPECT_EQ(yRange(panel), QCPRange(0, 609.0));
    // The x range follows the write position after the wrap, 1.2 * 300 = 360, although the graph
    // still holds the full ring.
    EXPECT_DOUBLE_EQ(xRange(panel).upper, 1.2 * 300);
    EXPECT_EQ(graphPoints(panel), CollectEfficiencyPanel::RingSize);
}

TEST(CollectEfficiencyPanel, AnEmptyBlockOnlyRedrawsWithTheMarker)
{
    CollectEfficiencyPanel panel;
    panel.addIndex(4.0);
    panel.addIndex(6.0);
    // An empty block has no extremes to derive a y range from, so both ranges must stay as they
    // were.
    panel.addIndexs({});
    EXPECT_EQ(panel.writePosition(), 2);
    EXPECT_EQ(panel.markerPosition(), 1.0);
    EXPECT_EQ(yRange(panel), QCPRange(0, 10));
    EXPECT_EQ(xRange(panel), QCPRange(0, 100));
}

TEST(CollectEfficiencyPanel, RescaleFitsTheDataWithMargins)
{
    CollectEfficiencyPanel panel;
    for (int i = 0; i <= 10; ++i)
        panel.addIndex(2.0 + i);  // 2 .. 12 ms at x 0 .. 10
    panel.rescaleAxes();
    // Data from 2 to 12 gives a y range of 0 to 14, 2 more on either side. The x limit is 1.2
    // times the last index, 10.
    EXPECT_DOUBLE_EQ(yRange(panel).lower, 0.0);
    EXPECT_DOUBLE_EQ(yRange(panel).upper, 14.0);
    EXPECT_DOUBLE_EQ(xRange(panel).upper, 1.2 * 10);
}

TEST(CollectEfficiencyPanel, ReplotsAreQueued)
{
    CollectEfficiencyPanel panel;
    panel.resize(400, 300);
    panel.show();
    // Handles the events caused by showing the panel before the spy exists, so that they are not
    // counted below.
    QCoreApplication::processEvents();
    QSignalSpy replots(panel.plotWidget(), &QCustomPlot::afterReplot);
    panel.addIndex(1.0);
    panel.addIndex(2.0);
    panel.addIndexs({ 3.0, 4.0 });
    // Three additions have been made and nothing is drawn yet; the drawing waits for the event
    // loop, where the three requests become one.
    EXPECT_EQ(replots.count(), 0);
    ASSERT_TRUE(replots.wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(replots.count(), 1);
}

TEST(CollectEfficiencyPanel, AHiddenChartIsReplottedOnceWhenShown)
{
    CollectEfficiencyPanel panel;
    panel.resize(400, 300);
    // The chart's first drawing, queued when it was made.
    QCoreApplication::processEvents();
    QSignalSpy replots(panel.plotWidget(), &QCustomPlot::afterReplot);
    for (int i = 0; i < 50; ++i)
        panel.addIndex(1.0 + i);
    // The event loop runs here, so a queued redraw would have happened; none does while the panel
    // is hidden.
    QCoreApplication::processEvents();
    EXPECT_EQ(replots.count(), 0);
    // The data is the chart's already; only the drawing waited.
    EXPECT_EQ(graphPoints(panel), 50);
    panel.show();
    ASSERT_TRUE(replots.wait(10000));
}

TEST(CollectEfficiencyPanel, MousePressesOnThePanelAreSwallowed)
{
    CollectEfficiencyPanel panel;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &press);
    // Handled here, not passed up to a parent.
    EXPECT_TRUE(press.isAccepted());
}
