// The 3-D line plot on Debian's QwtPlot3D, drawn by Mesa under the virtual display.
#include "Plot3DTestSupport.h"
#include "ui/plots3d/WT3DPlotBase.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>
#include <memory>

namespace {

// In this box x is the line axis, y the spectral axis and z the intensity.
void expectHull(const WT3DPlotBase &plot, double x0, double x1, double y0, double y1, double z0, double z1)
{
    const Qwt3D::ParallelEpiped hull = plot.hull();
    EXPECT_NEAR(hull.minVertex.x, x0, 1e-9);
    EXPECT_NEAR(hull.maxVertex.x, x1, 1e-9);
    EXPECT_NEAR(hull.minVertex.y, y0, 1e-9);
    EXPECT_NEAR(hull.maxVertex.y, y1, 1e-9);
    EXPECT_NEAR(hull.minVertex.z, z0, 1e-9);
    EXPECT_NEAR(hull.maxVertex.z, z1, 1e-9);
}

// The plot's axis scales are the box's shape (sx, sy, sz) times one factor, chosen so the box
// drawn has the diagonal of the box in data units (the length the view is sized on).
void expectScale(const WT3DPlotBase &plot, double sx, double sy, double sz)
{
    // For the empty box, 64 x 2048 x 2048 with shape (30, 1, 1), raw is about 2897.0 and drawn
    // about 3474.9, so k is about 0.834 and the x scale about 25.0.
    const Qwt3D::ParallelEpiped hull = plot.hull();
    const Qwt3D::Triple d = hull.maxVertex - hull.minVertex;
    const double raw = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const double drawn = std::sqrt(std::pow(d.x * sx, 2) + std::pow(d.y * sy, 2) + std::pow(d.z * sz, 2));
    const double k = raw / drawn;
    // The tolerance is relative to the expected scale, since the three factors can differ widely
    // in size.
    EXPECT_NEAR(plot.xScale(), k * sx, 1e-9 * k * sx);
    EXPECT_NEAR(plot.yScale(), k * sy, 1e-9 * k * sy);
    EXPECT_NEAR(plot.zScale(), k * sz, 1e-9 * k * sz);
    EXPECT_DOUBLE_EQ(plot.shownFrame().scaleX, sx);
    EXPECT_DOUBLE_EQ(plot.shownFrame().scaleY, sy);
    EXPECT_DOUBLE_EQ(plot.shownFrame().scaleZ, sz);
}

void expectEmptyBox(const WT3DPlotBase &plot)
{
    // The grid 2xy over 0..64 x 0..2048, clamped to heights 0..2048.
    expectHull(plot, 0, 64, 0, 2048, 0, 2048);
    // A factor of 30 stretches the 64 line positions to 1920 units, close to the 2048 of the other
    // two sides.
    expectScale(plot, 30, 1, 1);
}

TEST(WT3DPlotBaseTest, IsBuiltWithItsLinesFrameAndView)
{
    // These are the settings of a bare plot. The panel's own test expects a different z rotation
    // and the time axis switched on.
    WT3DPlotBase plot;
    EXPECT_EQ(plot.lineCount(), 64);
    EXPECT_EQ(plot.model().colours().size(), 64);
    EXPECT_EQ(plot.xTitle(), QString("wavelength(nm)"));
    EXPECT_EQ(plot.zTitle(), QString("intensity"));
    EXPECT_FALSE(plot.timeAxis());
    EXPECT_EQ(plot.coordinates()->style(), Qwt3D::FRAME);
    const Qwt3D::RGBA bg = plot.backgroundRGBAColor();
    EXPECT_NEAR(bg.r, 0xe6 / 255.0, 1e-9);
    EXPECT_NEAR(bg.g, 0xe7 / 255.0, 1e-9);
    EXPECT_NEAR(bg.b, 0xe8 / 255.0, 1e-9);
    // With the USER style the plot's data is drawn by the program's own code instead of a built-in
    // Qwt3D style.
    EXPECT_EQ(plot.plotStyle(), Qwt3D::USER);
    for (const Qwt3D::Axis &axis : plot.coordinates()->axes) {
        EXPECT_EQ(axis.majors(), 5);
        EXPECT_EQ(axis.minors(), 5);
    }
    EXPECT_TRUE(plot.ortho());
    EXPECT_DOUBLE_EQ(plot.xRotation(), 30);
    EXPECT_DOUBLE_EQ(plot.yRotation(), 0);
    EXPECT_DOUBLE_EQ(plot.zRotation(), 60);
    EXPECT_DOUBLE_EQ(plot.zoom(), 0.65);
}

TEST(WT3DPlotBaseTest, ShowsTheEmptyBoxBeforeAnyLineAndAfterTheViewIsReset)
{
    WT3DPlotBase plot;
    plot.resize(640, 480);
    plot.show();
    plot.replot();
    {
        SCOPED_TRACE("before any line");
        expectEmptyBox(plot);
    }
    QVector<double> x;
    QVector<double> y;
    scriptedSpectrum(0, 601, &x, &y); // 400..1000 nm, 200..575
    plot.setLine(0, x, y, "10:00:00");
    // The waterfall's time axis: s = 600 > h = 375: scale (600/64, 1, 600/375); heights clamped
    // to 200 - 18.75 .. 575 + 18.75 (5 % of 375 either side).
    plot.setTimeAxis(true);
    plot.replot();
    // The x side stays 0 to 64 although one line is set: it follows the line count, not the lines
    // present.
    expectHull(plot, 0, 64, 400, 1000, 181.25, 593.75);
    expectScale(plot, 600.0 / 64, 1, 1.6);
    // In line order the box's own height b = 412.5 sizes the cube: (600/64, 1, 600/412.5).
    plot.setTimeAxis(false);
    plot.replot();
    expectHull(plot, 0, 64, 400, 1000, 181.25, 593.75);
    // The hull is the same as before, with height 593.75 - 181.25 = 412.5; only the z scale drops,
    // from 1.6 to about 1.455.
    expectScale(plot, 600.0 / 64, 1, 600.0 / 412.5);
    for (const Qwt3D::Axis &axis : plot.coordinates()->axes) {
        EXPECT_EQ(axis.majors(), 5);
        EXPECT_EQ(axis.minors(), 5);
    }

    // Moves the rotation and the zoom away from every value the reset must restore, so that a
    // reset that does nothing would be noticed.
    plot.setRotation(10, 20, 30);
    plot.setZoom(2);
    plot.resetView();
    EXPECT_TRUE(plot.model().ranges().empty());
    EXPECT_DOUBLE_EQ(plot.xRotation(), 30);
    EXPECT_DOUBLE_EQ(plot.yRotation(), 0);
    // The reset goes to -100 degrees, not back to the 60 the plot was built with.
    EXPECT_DOUBLE_EQ(plot.zRotation(), -100);
    EXPECT_DOUBLE_EQ(plot.zoom(), 0.65);
    {
        SCOPED_TRACE("after the reset");
        expectEmptyBox(plot);
    }
}

TEST(WT3DPlotBaseTest, ARepaintWithoutNewLinesRebuildsNothing)
{
    WT3DPlotBase plot;
    plot.resize(640, 480);
    plot.show();
    QVector<double> x;
    QVector<double> y;
    scriptedSpectrum(3, 201, &x, &y);
    plot.setLine(0, x, y, "10:00:03");
    plot.replot();
    const int fills = plot.vertexFills();
    plot.repaint();
    plot.frameImage();
    plot.repaint();
    EXPECT_EQ(plot.vertexFills(), fills);
    // A replot without new lines keeps the arrays; new lines fill them once.
    plot.replot();
    EXPECT_EQ(plot.vertexFills(), fills);
    plot.setLine(1, x, y, "10:00:04");
    plot.replot();
    plot.repaint();
    // Exactly one fill for the new line, although a replot and a repaint followed it.
    EXPECT_EQ(plot.vertexFills(), fills + 1);
}

TEST(WT3DPlotBaseTest, IgnoresALineAboveTheCount)
{
    WT3DPlotBase plot;
    // With 64 lines the valid numbers are 0 to 63, so 64 is the first one ignored.
    plot.setLine(64, {400, 500}, {1000, 2000}, "x");
    EXPECT_TRUE(plot.model().ranges().empty());
    plot.setLineCount(2);
    plot.setLine(1, {400, 500}, {1000, 2000}, "x");
    plot.setLine(2, {100, 900}, {0, 9000}, "y");
    EXPECT_DOUBLE_EQ(plot.model().ranges().spectralMin, 400);
    EXPECT_DOUBLE_EQ(plot.model().ranges().intensityMax, 2000);
}

TEST(TimeItemsTest, LabelsMajorTicksOneToSixtyThreeWithTheLinesTimes)
{
    QStringList labels;
    // More labels than lines, so that the empty answer at 64 comes from the limit and not from the
    // end of the list.
    for (int i = 0; i < 70; ++i)
        labels << QString("t%1").arg(i);
    TimeItems items(labels);
    EXPECT_EQ(items.ticLabel(0), QString());
    EXPECT_EQ(items.ticLabel(1), QString("t1"));
    EXPECT_EQ(items.ticLabel(63), QString("t63"));
    EXPECT_EQ(items.ticLabel(64), QString());
    // clone() hands back a new object that the caller owns, and it must carry the labels with it.
    std::unique_ptr<TimeItems> copy(static_cast<TimeItems *>(items.clone()));
    EXPECT_EQ(copy->ticLabel(5), QString("t5"));

    // Lines drawn from the far end: a tick takes the time of the line at its position.
    const TimeItems reversed(labels, 64);
    // The position is rounded and counted back from the last line: 40.2 becomes 40, and 63 - 40 =
    // 23. Positions 64 and -1 fall outside the 64 lines and stay empty, even though the list has a
    // label t64.
    EXPECT_EQ(reversed.labelAt(63), QString("t0"));
    EXPECT_EQ(reversed.labelAt(0), QString("t63"));
    EXPECT_EQ(reversed.labelAt(40.2), QString("t23"));
    EXPECT_EQ(reversed.labelAt(64), QString());
    EXPECT_EQ(reversed.labelAt(-1), QString());
}

TEST(WT3DPlotBaseTest, ReversedLinesAreDrawnFromTheFarEnd)
{
    WT3DPlotBase plot;
    plot.setLineCount(64);
    EXPECT_FALSE(plot.linesReversed());
    EXPECT_DOUBLE_EQ(plot.linePosition(0), 0);
    EXPECT_DOUBLE_EQ(plot.linePosition(63), 63);
    plot.setLinesReversed(true);
    EXPECT_DOUBLE_EQ(plot.linePosition(0), 63);
    EXPECT_DOUBLE_EQ(plot.linePosition(63), 0);
    EXPECT_DOUBLE_EQ(plot.linePosition(10), 53);
}

TEST(LineMappingTest, GivesTwiceTheProduct)
{
    WT3DPlotBase plot;
    LineMapping mapping(plot);
    // The mapping itself does not clamp: 2 * 64 * 2048 = 262144 comes back whole, far above the
    // 2048 at which the empty box is cut off. Negative input keeps its sign.
    const double cases[][3] = {{0, 500, 0}, {1, 1, 2}, {3, 400, 2400}, {64, 2048, 262144}, {-2, 5, -20}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(mapping(c[0], c[1]), c[2]);
}

} // namespace
