// The waterfall's data without a window: colours, lines, ranges, the box and its scale, the
// time labels and the axis titles.
#include "TestSupport.h"
#include "plots3d/WaterfallLines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each value comes from its index, so no rounding error builds up. The last value is from + step *
// (n - 1): ramp(400, 1, 101) ends at 500, not 501. With n of 0 the vector is empty.
QVector<double> ramp(double from, double step, int n)
{
    QVector<double> v;
    for (int i = 0; i < n; ++i)
        v << from + step * i;
    return v;
}

// The table is held against Python's colorsys rather than against a copy of its own formula. The
// hue falls from 240 to 0 in n - 1 equal steps, at full saturation and a value of 0.95.
TEST(WaterfallColours, SixtyFourLinesRunFromBlueToRedAsPythonsHsvGivesThem)
{
    // The script prints three numbers for each line of the plot and they arrive as one flat list,
    // so red, green and blue of line i stand at 3 * i, 3 * i + 1 and 3 * i + 2.
    const std::vector<double> expected = TestSupport::pythonNumbers(R"(
import colorsys
n = 64
for i in range(n):
    h = 240.0 - i * 240.0 / (n - 1)
    print(*colorsys.hsv_to_rgb(h / 360.0, 1.0, 0.95))
)");
    // The loop below indexes this list without a bounds check, so a script that gave too few
    // numbers has to end the test here.
    ASSERT_EQ(expected.size(), 64u * 3u);
    const WaterfallModel model;
    ASSERT_EQ(model.lineCount(), 64);
    ASSERT_EQ(model.colours().size(), 64);
    for (int i = 0; i < 64; ++i) {
        const QColor c = model.colours().at(i);
        // QColor keeps its components as 16-bit integers, a step of about 0.000015, so an exact
        // comparison with Python's doubles would fail.
        EXPECT_NEAR(c.redF(), expected[3 * i], 1e-4) << i;
        EXPECT_NEAR(c.greenF(), expected[3 * i + 1], 1e-4) << i;
        EXPECT_NEAR(c.blueF(), expected[3 * i + 2], 1e-4) << i;
        EXPECT_DOUBLE_EQ(c.alphaF(), 1.0) << i;
    }
    // Line 0 blue, line 63 red.
    EXPECT_NEAR(expected[0] + expected[1], 0.0, 1e-12);
    EXPECT_NEAR(expected[2], 0.95, 1e-12);
    // 189 is 3 * 63, the red component of the last line.
    EXPECT_NEAR(expected[189], 0.95, 1e-12);
    EXPECT_NEAR(expected[190] + expected[191], 0.0, 1e-12);
}

// One line is a case of its own: the script's formula above would divide by n - 1 = 0. The hue
// then has to stay at the starting blue.
TEST(WaterfallColours, OneLineIsBlueAndANewCountRebuildsTheTable)
{
    WaterfallModel model;
    model.setLineCount(1);
    ASSERT_EQ(model.colours().size(), 1);
    EXPECT_NEAR(model.colours().first().hueF() * 360.0, 240.0, 0.01);
    EXPECT_EQ(model.lines().size(), 1);
    model.setLineCount(3);
    ASSERT_EQ(model.colours().size(), 3);
    // Three lines divide the hues into two steps of 120: 240 - 0, 240 - 120 and 240 - 240.
    const double hues[] = {240, 120, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(model.colours().at(i).hueF() * 360.0, hues[i], 0.01) << i;
}

TEST(WaterfallLines, AnIndexOutsideTheCountIsIgnored)
{
    WaterfallModel model;
    // With the default count of 64 the valid indices are 0 to 63, so 64 is the first one refused.
    // A refused line returns false and must widen no range, even though its points are valid.
    for (int index : {64, 65, -1}) {
        EXPECT_FALSE(model.setLine(index, ramp(400, 1, 5), ramp(10, 1, 5), "10:00:00")) << index;
        EXPECT_TRUE(model.ranges().empty()) << index;
    }
    for (const WaterfallLine &line : model.lines())
        EXPECT_TRUE(line.x.isEmpty());
}

// The ranges are a running union over the lines set so far, not a measurement of the lines now
// held. Replacing a line therefore never narrows them; a new line count starts them afresh.
TEST(WaterfallLines, RangesGrowWithEveryLineAndResetWithTheCount)
{
    WaterfallModel model;
    ASSERT_TRUE(model.setLine(0, ramp(400, 1, 101), ramp(100, 2, 101), "a")); // 400..500, 100..300
    ASSERT_TRUE(model.setLine(1, ramp(350, 1, 101), ramp(150, 1, 101), "b")); // 350..450, 150..250
    ASSERT_TRUE(model.setLine(5, {600, 700}, {-20, 1000}, "c"));
    EXPECT_DOUBLE_EQ(model.ranges().spectralMin, 350);
    EXPECT_DOUBLE_EQ(model.ranges().spectralMax, 700);
    EXPECT_DOUBLE_EQ(model.ranges().intensityMin, -20);
    EXPECT_DOUBLE_EQ(model.ranges().intensityMax, 1000);
    // A line filled again keeps what the ranges reached.
    ASSERT_TRUE(model.setLine(5, {500, 510}, {200, 210}, "d"));
    EXPECT_DOUBLE_EQ(model.ranges().spectralMax, 700);
    EXPECT_DOUBLE_EQ(model.ranges().intensityMax, 1000);
    EXPECT_EQ(model.lines().at(5).x, QVector<double>({500, 510}));

    model.setLineCount(8);
    EXPECT_TRUE(model.ranges().empty());
    // An empty range still reads as its start value of 65535 for the minimum, so callers have to
    // ask empty() before they use the limits as data.
    EXPECT_DOUBLE_EQ(model.ranges().spectralMin, 65535);
    EXPECT_DOUBLE_EQ(model.ranges().intensityMin, 65535);
    ASSERT_EQ(model.lines().size(), 8);
    // The lines below the new count stay, those above are gone.
    EXPECT_EQ(model.lines().at(5).x.size(), 2);
    model.setLineCount(64);
    EXPECT_EQ(model.lines().at(5).x.size(), 2);
    EXPECT_TRUE(model.lines().at(20).x.isEmpty());
}

TEST(WaterfallLines, TheFirstLineSetsTheRangesWhereverItsValuesLie)
{
    // The start values 65535 and 0 bound nothing: data wholly above or below them give the
    // ranges of the data alone, in one model and in a batch built apart and adopted.
    const struct
    {
        const char *name;
        QVector<double> x, y1, y2;
        double sMin, sMax, iMin, iMax;
        double margin; // 5 % of iMax - iMin
    } cases[] = {
        {"summed columns above 65535", {340, 660, 975}, {240000, 250000, 245000}, {238000, 241000, 239000},
         340, 975, 238000, 250000, 600},
        {"wave numbers above 65535", {70000, 69000}, {10, 20}, {15, 30}, 69000, 70000, 10, 30, 1},
        {"only negative values", {400, 500}, {-300, -50}, {-200, -120}, 400, 500, -300, -50, 12.5},
        {"a spectrum of the workbench", {400, 700, 1000}, {200, 575, 300}, {220, 600, 310}, 400, 1000, 200, 600, 20},
    };
    for (const auto &c : cases) {
        // Neither line need hold both limits. In the first case the minimum of 238000 comes from
        // the second line and the maximum of 250000 from the first, so a range taken from the last
        // line alone would fail.
        SCOPED_TRACE(c.name);
        WaterfallModel model(4);
        ASSERT_TRUE(model.setLine(0, c.x, c.y1, "a"));
        ASSERT_TRUE(model.setLine(1, c.x, c.y2, "b"));
        // The same two lines go the worker's way here: built apart, measured into the batch's own
        // ranges, then adopted in one go. Both ways must end in the same limits.
        WaterfallBatch batch;
        batch.lines << Waterfall::buildLine(0, c.x, c.y1, "a") << Waterfall::buildLine(1, c.x, c.y2, "b");
        for (const WaterfallLine &line : batch.lines)
            batch.ranges.include(line);
        WaterfallModel adopted(4);
        adopted.adopt(batch);
        for (const WaterfallRanges &r : {model.ranges(), adopted.ranges()}) {
            EXPECT_DOUBLE_EQ(r.spectralMin, c.sMin);
            EXPECT_DOUBLE_EQ(r.spectralMax, c.sMax);
            EXPECT_DOUBLE_EQ(r.intensityMin, c.iMin);
            EXPECT_DOUBLE_EQ(r.intensityMax, c.iMax);
        }
        // The box reaches past the data by 5 % of the intensity span. For the first case that is
        // 0.05 * (250000 - 238000) = 600, so the heights run from 237400 to 250600.
        EXPECT_DOUBLE_EQ(model.frame().heightFrom, c.iMin - c.margin);
        EXPECT_DOUBLE_EQ(model.frame().heightTo, c.iMax + c.margin);
    }
}

TEST(WaterfallLines, ALineTakesTheCommonPointsAndAnEmptyOneLeavesTheRanges)
{
    WaterfallModel model;
    // Ten x values meet four y values, so four points are kept. The ranges measure the kept
    // points: the maximum is 403, not the 409 at which the x values end.
    ASSERT_TRUE(model.setLine(2, ramp(400, 1, 10), ramp(5, 1, 4), "t")); // fewer y than x
    EXPECT_EQ(model.lines().at(2).x, ramp(400, 1, 4));
    EXPECT_EQ(model.lines().at(2).y, ramp(5, 1, 4));
    EXPECT_DOUBLE_EQ(model.ranges().spectralMax, 403);
    ASSERT_TRUE(model.setLine(3, ramp(400, 1, 3), ramp(0, 1, 8), "u")); // fewer x than y
    EXPECT_EQ(model.lines().at(3).y, ramp(0, 1, 3));

    const WaterfallRanges before = model.ranges();
    ASSERT_TRUE(model.setLine(4, {}, {}, "v"));
    // x values without y share no point with them, so the line ends up empty and 900 to 904 must
    // not widen the range. The call still returns true, because the result speaks for the index
    // and not for the content.
    ASSERT_TRUE(model.setLine(6, ramp(900, 1, 5), {}, "w"));
    EXPECT_TRUE(model.lines().at(4).x.isEmpty());
    EXPECT_TRUE(model.lines().at(6).x.isEmpty());
    EXPECT_DOUBLE_EQ(model.ranges().spectralMin, before.spectralMin);
    EXPECT_DOUBLE_EQ(model.ranges().spectralMax, before.spectralMax);
    EXPECT_DOUBLE_EQ(model.ranges().intensityMin, before.intensityMin);
    EXPECT_DOUBLE_EQ(model.ranges().intensityMax, before.intensityMax);
}

TEST(WaterfallLines, ADescendingAxisIsBoundedByItsEnds)
{
    WaterfallModel model;
    // The first point is the largest here. Taking it as the minimum would give a range from 25000
    // down to 10000 and a negative width for the scale rule.
    ASSERT_TRUE(model.setLine(0, {25000, 20000, 10000}, {1, 2, 3}, "t"));
    EXPECT_DOUBLE_EQ(model.ranges().spectralMin, 10000);
    EXPECT_DOUBLE_EQ(model.ranges().spectralMax, 25000);
}

TEST(WaterfallFrame, TheEmptyBoxBeforeAnyLineAndAfterTheRangesAreReset)
{
    WaterfallModel model;
    // These are fixed values, not a result of the scale rule: widths of 2048 over 64 lines would
    // give a scaleX of 32, not 30.
    const auto expectEmptyBox = [](const WaterfallFrame &f) {
        EXPECT_DOUBLE_EQ(f.lineFrom, 0);
        EXPECT_DOUBLE_EQ(f.lineTo, 64);
        EXPECT_DOUBLE_EQ(f.spectralFrom, 0);
        EXPECT_DOUBLE_EQ(f.spectralTo, 2048);
        EXPECT_DOUBLE_EQ(f.heightFrom, 0);
        EXPECT_DOUBLE_EQ(f.heightTo, 2048);
        EXPECT_DOUBLE_EQ(f.scaleX, 30);
        EXPECT_DOUBLE_EQ(f.scaleY, 1);
        EXPECT_DOUBLE_EQ(f.scaleZ, 1);
    };
    {
        SCOPED_TRACE("before any line");
        expectEmptyBox(model.frame());
    }
    ASSERT_TRUE(model.setLine(0, ramp(400, 1, 601), ramp(100, 0.5, 601), "t"));
    EXPECT_FALSE(model.ranges().empty());
    model.resetRanges();
    {
        SCOPED_TRACE("after the reset");
        expectEmptyBox(model.frame());
    }
    // The lines themselves stay.
    EXPECT_EQ(model.lines().at(0).x.size(), 601);
}

// The larger of the two data widths becomes the side, and the other axes are stretched to match
// it. A width of zero counts as 1, which keeps the divisions finite.
TEST(WaterfallFrame, TheScaleRuleMakesTheWiderRangeTheCubesSide)
{
    // Worked by hand: s and h the spectral and intensity widths, n the line count.
    const struct
    {
        const char *name;
        double sMin, sMax, iMin, iMax;
        int n;
        double sx, sy, sz;
        double margin; // 5 % of h, of a flat spectrum 5 % of its level
    } cases[] = {
        // s = 600 > h = 300: (600/64, 1, 600/300)
        {"spectral wider", 400, 1000, 100, 400, 64, 600.0 / 64, 1, 2, 15},
        // s = 500 <= h = 40000: (40000/64, 40000/500, 1)
        {"intensity taller", 200, 700, 0, 40000, 64, 625, 80, 1, 2000},
        // s = h = 1000: the second form
        {"equal", 0, 1000, 500, 1500, 10, 100, 1, 1, 50},
        // a flat spectrum: h counts as 1, s = 100 > 1
        {"flat intensity", 500, 600, 200, 200, 64, 100.0 / 64, 1, 100, 10},
        // one point: s counts as 1, h = 50
        {"single wavelength", 532, 532, 0, 50, 64, 50.0 / 64, 50, 1, 2.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WaterfallRanges r;
        r.spectralMin = c.sMin;
        r.spectralMax = c.sMax;
        r.intensityMin = c.iMin;
        r.intensityMax = c.iMax;
        const WaterfallFrame f = Waterfall::frameFor(r, c.n);
        EXPECT_DOUBLE_EQ(f.scaleX, c.sx);
        EXPECT_DOUBLE_EQ(f.scaleY, c.sy);
        EXPECT_DOUBLE_EQ(f.scaleZ, c.sz);
        EXPECT_DOUBLE_EQ(f.lineTo, c.n);
        EXPECT_DOUBLE_EQ(f.spectralFrom, c.sMin);
        EXPECT_DOUBLE_EQ(f.spectralTo, c.sMax);
        // The margin widens the box but not the scale. In the taller case the scaled heights span
        // 44000 against a side of 40000, which is where this rule differs from the line-order one.
        EXPECT_DOUBLE_EQ(f.heightFrom, c.iMin - c.margin);
        EXPECT_DOUBLE_EQ(f.heightTo, c.iMax + c.margin);
        EXPECT_TRUE(std::isfinite(f.scaleX) && std::isfinite(f.scaleY) && std::isfinite(f.scaleZ));
    }
}

// Here the margins count towards the height before the scale is chosen, so b is 1.1 times the
// intensity width: 0.5 becomes 0.55 and 1000 becomes 1100.
TEST(WaterfallFrame, LinesInLineOrderSizeTheCubeOnTheBoxHeight)
{
    // Worked by hand: s the spectral width, b the box height (intensity width + 2 x 5 %).
    const struct
    {
        const char *name;
        double sMin, sMax, iMin, iMax;
        int n;
        double sx, sy, sz;
    } cases[] = {
        // nearly flat sums: s = 634.57 > b = 0.55: (634.57/8, 1, 634.57/0.55)
        {"flat sums", 340, 974.57, 246000, 246000.5, 8, 634.57 / 8, 1, 634.57 / 0.55},
        // s = 100 <= b = 1100: (1100/4, 1100/100, 1)
        {"tall", 500, 600, 0, 1000, 4, 275, 11, 1},
        // one wavelength: s counts as 1, b = 55
        {"single wavelength", 532, 532, 0, 50, 64, 55.0 / 64, 55, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WaterfallRanges r;
        r.spectralMin = c.sMin;
        r.spectralMax = c.sMax;
        r.intensityMin = c.iMin;
        r.intensityMax = c.iMax;
        r.measured = true;
        const WaterfallFrame f = Waterfall::orderFrameFor(r, c.n);
        EXPECT_DOUBLE_EQ(f.scaleX, c.sx);
        EXPECT_DOUBLE_EQ(f.scaleY, c.sy);
        // The box height is a small difference of large numbers, about 0.55 between values near
        // 246000, so rounding costs several digits and the tolerance has to be relative.
        EXPECT_NEAR(f.scaleZ, c.sz, 1e-9 * c.sz);
        // The added 1e-12 keeps the tolerance above zero where the limit itself is 0, as in the
        // tall case.
        EXPECT_NEAR(f.heightFrom, c.iMin - 0.05 * (c.iMax - c.iMin), 1e-9 * std::abs(c.iMin) + 1e-12);
        EXPECT_NEAR(f.heightTo, c.iMax + 0.05 * (c.iMax - c.iMin), 1e-9 * std::abs(c.iMax) + 1e-12);
        // The box, scaled, is a cube: its three sides are equal.
        const double side = (f.lineTo - f.lineFrom) * f.scaleX;
        // A single wavelength has no width, so it counts as 1 here as in the rule: 1 * 55 equals
        // 64 * 55 / 64.
        EXPECT_NEAR((f.spectralTo - f.spectralFrom > 0 ? f.spectralTo - f.spectralFrom : 1) * f.scaleY, side, 1e-9 * side);
        EXPECT_NEAR((f.heightTo - f.heightFrom) * f.scaleZ, side, 1e-9 * side);
    }
    // The waterfall (a time axis) keeps the data-width rule; the empty box is the same for both.
    WaterfallModel model(8);
    model.setLine(0, {340, 974.57}, {246000, 246000.5}, "a");
    EXPECT_NEAR(model.frame().scaleZ, 634.57 / 0.55, 1e-6);
    // The rule is chosen when frame() is called, so switching timeAxis takes effect without
    // setting the line again. The divisor changes from the box height of 0.55 to the data width of
    // 0.5.
    model.timeAxis = true;
    EXPECT_DOUBLE_EQ(model.frame().scaleZ, 634.57 / 0.5);
    model.resetRanges();
    EXPECT_DOUBLE_EQ(model.frame().scaleX, 30);
    model.timeAxis = false;
    EXPECT_DOUBLE_EQ(model.frame().scaleX, 30);
}

TEST(WaterfallTimeLabels, OnlyTicksOneToSixtyThreeAreLabelled)
{
    WaterfallModel model;
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(model.setLine(i, {1, 2}, {1, 2}, QString("10:00:%1").arg(i, 2, 10, QChar('0'))));
    EXPECT_EQ(model.timeTickLabel(0), QString());
    EXPECT_EQ(model.timeTickLabel(1), QString("10:00:01"));
    EXPECT_EQ(model.timeTickLabel(63), QString("10:00:63"));
    EXPECT_EQ(model.timeTickLabel(64), QString());
    EXPECT_EQ(model.timeTickLabel(100), QString());
    EXPECT_EQ(model.timeTickLabel(-1), QString());
    // Each model keeps its own labels.
    WaterfallModel other;
    EXPECT_EQ(other.timeTickLabel(1), QString());
}

TEST(WaterfallTitles, TheSpectralAxisFollowsThePlotPagesUnit)
{
    // Units 0, 2 and 3 have titles of their own; 1 and the unlisted 7 both end in the wavelength
    // title.
    const struct { int unit; const char *title; } cases[] = {
        {0, "Pixel"}, {2, "Raman Shift(cm-1)"}, {3, "Wave Number(cm-1)"}, {1, "Wavelength(nm)"}, {7, "Wavelength(nm)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Waterfall::spectralTitle(c.unit), QString(c.title)) << c.unit;
    const WaterfallModel model;
    // A new model starts with its own lower-case title, which differs from the text spectralTitle
    // gives, and the comparison is case-sensitive.
    EXPECT_EQ(model.xTitle, QString("wavelength(nm)"));
    EXPECT_EQ(model.zTitle, QString("intensity"));
    EXPECT_FALSE(model.timeAxis);
}

} // namespace

TEST(WaterfallFrame, TheHeightRangeHoldsTheTallestAndLowestPointsWithRoomForEveryHeight)
{
    // Spectra of very different heights, with and without a time axis: the box's heights hold
    // every point, with a free band above and below of at least 4 % of the data's span (of a flat
    // spectrum, of its level, and at least one count), and not more than a tenth of it.
    const struct
    {
        const char *name;
        QVector<double> y;
    } cases[] = {
        {"a few counts", {3, 7, 12, 5}},
        {"a peak of 60,000 counts", {900, 1200, 60000, 1500}},
        {"saturated, 65,535 counts", {2000, 65535, 65535, 3000}},
        {"negative values", {-5200, -300, 2500, -4000}},
        {"all below zero", {-60000, -55000, -59000, -58000}},
        {"flat", {1000, 1000, 1000, 1000}},
        {"flat at zero", {0, 0, 0, 0}},
        {"summed columns", {246000, 246000.5, 246000.25, 246000}},
    };
    for (const auto &c : cases) {
        // The two settings scale the cube by different rules, but the free band above and below
        // the data has to hold for both.
        for (bool timeAxis : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (timeAxis ? ", time axis" : ", line order"));
            WaterfallModel model(8);
            model.timeAxis = timeAxis;
            ASSERT_TRUE(model.setLine(0, {400, 500, 600, 700}, c.y, "a"));
            ASSERT_TRUE(model.setLine(3, {400, 500, 600, 700}, {c.y[1], c.y[0], c.y[3], c.y[2]}, "b"));
            const double lowest = *std::min_element(c.y.begin(), c.y.end());
            const double highest = *std::max_element(c.y.begin(), c.y.end());
            // A flat spectrum keeps at least one count free on either side.
            const double room = highest > lowest ? highest - lowest : std::max(std::abs(highest), 20.0);
            // For the spectrum flat at zero, room is 20, so the band on either side must lie
            // between 0.8 and 2 counts. For the one flat at 1000 it must lie between 40 and 100.
            const WaterfallFrame f = model.frame();
            EXPECT_LE(f.heightTo - highest, 0.1 * room);
            EXPECT_GE(f.heightTo - highest, 0.04 * room);
            EXPECT_LE(lowest - f.heightFrom, 0.1 * room);
            EXPECT_GE(lowest - f.heightFrom, 0.04 * room);
            EXPECT_TRUE(std::isfinite(f.scaleX) && std::isfinite(f.scaleY) && std::isfinite(f.scaleZ));
            EXPECT_GT(f.scaleZ, 0);
        }
    }
}
