/*
 * Checks the rulers' tick lines and labels against numbers worked out by hand, then the drawn
 * images, the measuring overlay and the translated caption. A side divided by the tick size gives
 * the number of intervals, and one more tick closes the ruler. The screen rulers are told the
 * pixels per tick, while the large ones derive them from a span of 1280 by 960 pixels.
 */
#include "imaging/camera/CameraRulerTicks.h"
#include "imaging/camera/PreviewOverlay.h"
#include "app/Translation.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QTranslator>

#include <cmath>

using namespace CameraRulerTicks;

namespace {

// Skips the unlabelled ticks, so a test can compare the labels alone, in ruler order.
QStringList labels(const QVector<Tick> &ticks)
{
    QStringList out;
    for (const Tick &t : ticks)
        if (!t.label.isEmpty())
            out << t.label;
    return out;
}

} // namespace

TEST(CameraRulerTicks, TickFollowsTheLongerSide)
{
    // A longer side of 0.3 mm still gets the fine tick and 0.31 mm the coarser one, whichever axis
    // it is on; without any size the fine tick is the answer.
    EXPECT_DOUBLE_EQ(tickForFieldOfView(0.3, 0.2), 0.01);
    EXPECT_DOUBLE_EQ(tickForFieldOfView(0.31, 0.2), 0.02);
    EXPECT_DOUBLE_EQ(tickForFieldOfView(0.2, 0.31), 0.02);
    EXPECT_DOUBLE_EQ(tickForFieldOfView(0, 0), 0.01);
}

TEST(CameraRulerTicks, OneMillimetreXRulerHas51TicksLabelledEveryFifth)
{
    // 1.0 mm at 0.02 mm a tick over 500 pixels: 10 pixels a tick.
    const QVector<Tick> ticks = screenX(1.0, 0.02, 10.0, ScreenRuler::Small);
    // 1.0 / 0.02 = 50 intervals, plus the closing tick.
    ASSERT_EQ(ticks.size(), 51);
    EXPECT_EQ(labels(ticks), QStringList({"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}));
    EXPECT_EQ(ticks[0].line, QLine(0, 0, 0, 10));
    EXPECT_EQ(ticks[0].labelAt, QPointF(0, 22));
    EXPECT_EQ(ticks[1].line, QLine(10, 0, 10, 5));
    EXPECT_TRUE(ticks[1].label.isEmpty());
    EXPECT_EQ(ticks[5].line, QLine(50, 0, 50, 10));
    // Labels start 9 pixels left of their tick, 50 - 9 = 41, but the first stays at 0, where it
    // would otherwise begin outside the ruler.
    EXPECT_EQ(ticks[5].labelAt, QPointF(41, 22));
    // The big ruler's ticks sit 8 pixels lower, its labels at y 30.
    const QVector<Tick> big = screenX(1.0, 0.02, 10.0, ScreenRuler::Big);
    EXPECT_EQ(big[1].line, QLine(10, 8, 10, 13));
    EXPECT_EQ(big[5].line, QLine(50, 8, 50, 18));
    EXPECT_EQ(big[5].labelAt, QPointF(41, 30));
    // Positions are truncated: x = int(i * pX).
    EXPECT_EQ(screenX(1.0, 0.02, 2.7, ScreenRuler::Small)[3].line.x1(), 8);
}

// Tick i lies at y = 8 + 10 * i and its label at 11 + 10 * i. The last tick would come to 408 and
// 411 but is raised by one pixel, to 407 and 410. All lines end at x = 30, so the longer ones
// begin further left.
TEST(CameraRulerTicks, YRulerCountsDownToZeroAtTheBottom)
{
    const QVector<Tick> ticks = screenY(0.8, 0.02, 10.0);
    ASSERT_EQ(ticks.size(), 41);
    EXPECT_EQ(labels(ticks), QStringList({"0.8", "0.7", "0.6", "0.5", "0.4", "0.3", "0.2", "0.1", "0"}));
    EXPECT_EQ(ticks[0].line, QLine(20, 8, 30, 8));
    EXPECT_EQ(ticks[0].labelAt, QPointF(0, 11));
    EXPECT_EQ(ticks[1].line, QLine(25, 18, 30, 18));
    // The bottom tick: one pixel higher, 'g' label at x = 8.
    EXPECT_EQ(ticks[40].line, QLine(20, 407, 30, 407));
    EXPECT_EQ(ticks[40].label, "0");
    EXPECT_EQ(ticks[40].labelAt, QPointF(8, 410));
}

TEST(CameraRulerTicks, FineTickClassesTable)
{
    // 0.3 x 0.2 mm at 0.01 mm: the multiples of 5 and 10 get longer lines and labels.
    struct Case
    {
        int i;
        QLine x;
        QString xLabel;
        QPointF xAt;
        QLine y;
        QString yLabel;
    };
    // With 4 pixels a tick, i = 10 lies at x = 40 on the X ruler and at y = 8 + 40 = 48 on the Y
    // ruler.
    const double p = 4.0;
    const QVector<Tick> xs = screenX(0.3, 0.01, p, ScreenRuler::Small);
    const QVector<Tick> ys = screenY(0.2, 0.01, p);
    ASSERT_EQ(xs.size(), 31);
    ASSERT_EQ(ys.size(), 21);
    // Multiples of 10 are 10 pixels long, the other multiples of 5 are 7 and the rest 5. Zero
    // reads "0.0" here, not "0" as on the coarser ruler, and the bottom Y tick is not raised: 8 +
    // 20 * 4 = 88.
    const Case cases[] = {
        {0, QLine(0, 0, 0, 10), "0.0", QPointF(-9, 22), QLine(25, 8, 35, 8), "0.2"},
        {3, QLine(12, 0, 12, 5), "", QPointF(), QLine(30, 20, 35, 20), ""},
        {5, QLine(20, 0, 20, 7), "0.05", QPointF(8, 22), QLine(28, 28, 35, 28), "0.15"},
        {10, QLine(40, 0, 40, 10), "0.1", QPointF(31, 22), QLine(25, 48, 35, 48), "0.1"},
        {20, QLine(80, 0, 80, 10), "0.2", QPointF(71, 22), QLine(25, 88, 35, 88), "0.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(xs[c.i].line, c.x);
        EXPECT_EQ(xs[c.i].label, c.xLabel);
        // The label position is compared only where there is a label to place.
        if (!c.xLabel.isEmpty()) {
            EXPECT_EQ(xs[c.i].labelAt, c.xAt);
        }
        EXPECT_EQ(ys[c.i].line, c.y);
        EXPECT_EQ(ys[c.i].label, c.yLabel);
        if (!c.yLabel.isEmpty()) {
            EXPECT_EQ(ys[c.i].labelAt, QPointF(0, c.i * p + 11));
        }
    }
}

TEST(CameraRulerTicks, LargeRulersSpreadOverTheSnapshotFrame)
{
    // 1.0 x 0.8 mm at 0.02: 1280 / 50 = 25.6 pixels per X tick, 960 / 40 = 24 per Y tick.
    const QVector<Tick> x = largeX(1.0, 0.02);
    ASSERT_EQ(x.size(), 51);
    // 25.6 is cut to 25, but i = 5 gives exactly 128: the product is truncated, not the step, so
    // the error does not add up along the ruler.
    EXPECT_EQ(x[1].line, QLine(25, 0, 25, 15));
    EXPECT_EQ(x[5].line, QLine(128, 0, 128, 30));
    EXPECT_EQ(x[5].labelAt, QPointF(128 - 25, 66));
    EXPECT_EQ(x[50].line, QLine(1280, 0, 1280, 30));
    EXPECT_EQ(x[0].label, "0");
    EXPECT_EQ(x[0].labelAt, QPointF(0, 66));
    const QVector<Tick> y = largeY(0.8, 0.02);
    ASSERT_EQ(y.size(), 41);
    // The large Y ruler starts 11 pixels down, so the last line is at 40 * 24 + 11 = 971, and the
    // labels sit 12 pixels below their lines.
    EXPECT_EQ(y[0].line, QLine(60, 11, 90, 11));
    EXPECT_EQ(y[0].label, "0.8");
    EXPECT_EQ(y[0].labelAt, QPointF(0, 23));
    EXPECT_EQ(y[1].line, QLine(75, 35, 90, 35));
    EXPECT_EQ(y[40].line, QLine(60, 971, 90, 971));
    EXPECT_EQ(y[40].label, "0");
    EXPECT_EQ(y[40].labelAt, QPointF(28, 983));
    // Fine ticks: 0.3 mm -> 1280 / 30 pixels a tick.
    const QVector<Tick> fx = largeX(0.3, 0.01);
    // 5 * 1280 / 30 = 213.33, so the line is drawn at 213, while the label keeps the fraction.
    EXPECT_EQ(fx[5].line, QLine(int(5 * 1280 / 30.0), 0, int(5 * 1280 / 30.0), 21));
    EXPECT_EQ(fx[5].labelAt, QPointF(5 * 1280 / 30.0 - 34, 66));
    // 960 / 20 = 48 pixels a tick; tick 3 lies at 3 * 48 + 11 = 155.
    const QVector<Tick> fy = largeY(0.2, 0.01);
    EXPECT_EQ(fy[5].line, QLine(74, int(5 * 48.0 + 11), 105, int(5 * 48.0 + 11)));
    EXPECT_EQ(fy[10].line, QLine(75, 491, 105, 491));
    EXPECT_EQ(fy[3].line, QLine(90, 155, 105, 155));
    EXPECT_EQ(fy[10].labelAt, QPointF(0, 10 * 48.0 + 31));
}

TEST(CameraRulerTicks, NoTicksWithoutAFieldOfView)
{
    // NaN fails every comparison, so a plain test for "zero or less" would let it through. 1e12 mm
    // at 0.02 would ask for 5e13 ticks, which no list can hold.
    for (double side : {0.0, -1.0, std::nan(""), 1e12}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(screenX(side, 0.02, 10, ScreenRuler::Small).isEmpty());
        EXPECT_TRUE(screenY(side, 0.02, 10).isEmpty());
        EXPECT_TRUE(largeX(side, 0.02).isEmpty());
        EXPECT_TRUE(largeY(side, 0.02).isEmpty());
    }
}

TEST(CameraRulerTicks, LargeImagesAreWhiteWithBlackTicks)
{
    const QImage x = largeXImage(1.0, 0.02);
    ASSERT_EQ(x.size(), QSize(1310, 1280));
    // The tick at i = 5 (x = 128) is 6 pixels wide and 30 long.
    EXPECT_EQ(x.pixelColor(128, 20), QColor(Qt::black));
    EXPECT_EQ(x.pixelColor(128, 100), QColor(Qt::white));
    // x = 140 falls in the gap between the ticks at 128 and 153.
    EXPECT_EQ(x.pixelColor(140, 10), QColor(Qt::white));
    EXPECT_EQ(x.pixelColor(1300, 1270), QColor(Qt::white));
    const QImage y = largeYImage(0.8, 0.02);
    EXPECT_EQ(y.pixelColor(75, 11), QColor(Qt::black));
    EXPECT_EQ(y.pixelColor(75, 2), QColor(Qt::white));
    EXPECT_EQ(y.pixelColor(75, 35), QColor(Qt::black));
    // The second tick is a short one, from x = 75 to 90, so x = 65 on its row stays white.
    EXPECT_EQ(y.pixelColor(65, 35), QColor(Qt::white));
}

TEST(PreviewOverlay, MeasurementUsesTheXScale)
{
    PreviewOverlay o;
    // 1.0 x 0.8 mm over a 500 x 400 label: 10 pixels per 0.02 mm tick.
    o.setFieldOfView(1.0, 0.8, QSize(500, 400));
    EXPECT_DOUBLE_EQ(o.tickMm, 0.02);
    EXPECT_DOUBLE_EQ(o.pxPerTickX, 10.0);
    EXPECT_DOUBLE_EQ(o.pxPerTickY, 10.0);
    EXPECT_TRUE(o.rulerValid);
    // Makes the two scales differ, so the result shows which one is used: 100 pixels down / 50 *
    // 0.02 = 0.04 mm, where the Y scale would give 0.2.
    o.pxPerTickX = 50;
    EXPECT_FALSE(o.press(QPoint(10, 10), Qt::LeftButton, Qt::NoModifier));
    EXPECT_TRUE(o.move(QPoint(10, 110), Qt::NoModifier));
    EXPECT_EQ(o.measurement(), "0.0400(mm)");
    EXPECT_TRUE(o.release());
    EXPECT_FALSE(o.pressed);
    // Control and a right button: nothing; Control with Shift is not Control.
    EXPECT_FALSE(o.press(QPoint(5, 5), Qt::RightButton, Qt::ControlModifier));
    // The start of the earlier line is still there, which shows that the right button changed
    // nothing.
    EXPECT_EQ(o.lineStart, QPoint(10, 10));
    o.press(QPoint(30, 40), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(o.circleMode);
    EXPECT_EQ(o.lineStart, QPoint(30, 40));
}

TEST(PreviewOverlay, ZeroSideIgnoresTheMouse)
{
    PreviewOverlay o;
    // One side of zero is enough to make the ruler invalid, although the other is 0.5 mm. Presses
    // and moves then leave the overlay's state untouched.
    o.setFieldOfView(0.5, 0, QSize(400, 300));
    EXPECT_FALSE(o.rulerValid);
    EXPECT_FALSE(o.press(QPoint(10, 10), Qt::LeftButton, Qt::NoModifier));
    EXPECT_FALSE(o.move(QPoint(50, 50), Qt::NoModifier));
    EXPECT_TRUE(o.lineStart.isNull());
    EXPECT_FALSE(o.pressed);
    EXPECT_TRUE(o.measurement().isEmpty());
}

// The unit drawn beside the large rulers speaks the interface's language.
TEST(CameraRulerTicks, TheLargeRulersUnitInEveryLanguage)
{
    const struct { int language; const char *caption; } cases[] = {
        {1, "(单位：mm)"}, {2, "(單位：mm)"}, {3, "(unit: mm)"}};
    for (const auto &c : cases) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, c.language));
        QCoreApplication::installTranslator(&translator);
        EXPECT_EQ(CameraRulerTicks::largeCaption(), QString::fromUtf8(c.caption)) << c.language;
        // Taken out at the end of each round, so that the next caption comes from its own language
        // alone.
        QCoreApplication::removeTranslator(&translator);
    }
}
