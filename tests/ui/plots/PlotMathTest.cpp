/*
 * Checks PlotMath's arithmetic on plain vectors, without a plot widget. The axis-range tests fill
 * an AxisRangeInput, pass it to applyAxisRanges with wavelengths, Raman shifts and intensities,
 * and compare the returned bounds only where a set flag says they count. Later tests call the
 * index, read-out, interval and nearest-position searches, where -1 or an untouched output means
 * nothing was found. The last test compares copied text with Python's own formatting, so it needs
 * a Python interpreter.
 */
#include "ui/plots/PlotMath.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using PlotMath::AxisRangeInput;
using PlotMath::AxisRanges;

namespace {
// A five-point spectrum: wavelengths 500..900 nm, Raman shifts 100..500 cm-1.
const QVector<double> W = {500, 600, 700, 800, 900};
const QVector<double> R = {100, 200, 300, 400, 500};
const QVector<double> Y = {10, 50, 30, 90, 20};

// Expected bounds count only when the flag before them is true, so the zeros of the "unknown mode"
// row are not compared.
struct RangeCase
{
    const char *name;
    // 0 is pixels, 1 wavelength, 2 Raman shift and 3 wavenumber, matching the row names.
    int unit;
    // 1 is maximum, 2 fit and 3 custom; 4 lies outside these and must leave both axes unset.
    int scaleMode;
    bool xAuto;
    bool yAuto;
    // In the max and fit rows these differ from the expected bounds (0..3200 against 0..4), so a
    // stored limit leaking into an automatic range fails the row.
    double xMin, xMax;
    // expected
    bool setX;
    double xLower, xUpper;
    bool setY;
    double yLower, yUpper;
};

class AxisRangeTable : public ::testing::TestWithParam<RangeCase>
{
};
}

TEST_P(AxisRangeTable, GivesTheRangesOfTheScaleMode)
{
    const RangeCase c = GetParam();
    AxisRangeInput in;
    in.unit = c.unit;
    in.scaleMode = c.scaleMode;
    in.xAuto = c.xAuto;
    in.yAuto = c.yAuto;
    in.xMin = c.xMin;
    in.xMax = c.xMax;
    // Fit expects 2..98 and maximum -10000..70000, so -5..500 in a custom row can only come from
    // these limits.
    in.yMin = -5;
    in.yMax = 500;
    const AxisRanges out = PlotMath::applyAxisRanges(in, W, R, Y);
    EXPECT_EQ(out.setX, c.setX);
    EXPECT_EQ(out.setY, c.setY);
    if (c.setX) {
        EXPECT_NEAR(out.xLower, c.xLower, 1e-9);
        EXPECT_NEAR(out.xUpper, c.xUpper, 1e-9);
    }
    if (c.setY) {
        EXPECT_NEAR(out.yLower, c.yLower, 1e-9);
        EXPECT_NEAR(out.yUpper, c.yUpper, 1e-9);
    }
}

// Fit ranges are widened by 5 % (x) and 10 % (y) of their span on each side. With y over all
// points, 10..90 becomes 2..98. Wavenumbers: 1e7/900 = 11111.11 .. 1e7/500 = 20000.
INSTANTIATE_TEST_SUITE_P(
    UnitsAndModes, AxisRangeTable,
    ::testing::Values(
        RangeCase{"pixel max", 0, 1, true, true, 0, 3200, true, 0, 4, true, -10000, 70000},
        RangeCase{"pixel fit", 0, 2, true, true, 0, 3200, true, -0.2, 4.2, true, 2, 98},
        RangeCase{"pixel custom", 0, 3, false, false, 1, 3, true, 1, 3, true, -5, 500},
        RangeCase{"wavelength max", 1, 1, true, true, 0, 4096, true, 500, 900, true, -10000, 70000},
        RangeCase{"wavelength fit", 1, 2, true, true, 0, 4096, true, 480, 920, true, 2, 98},
        RangeCase{"wavelength custom", 1, 3, false, false, 550, 850, true, 550, 850, true, -5, 500},
        RangeCase{"raman max", 2, 1, true, true, 0, 4096, true, 100, 500, true, -10000, 70000},
        RangeCase{"raman fit", 2, 2, true, true, 0, 4096, true, 80, 520, true, 2, 98},
        RangeCase{"raman custom", 2, 3, false, false, 150, 450, true, 150, 450, true, -5, 500},
        RangeCase{"wavenumber max", 3, 1, true, true, 0, 99999, true, 1e7 / 900, 20000, true, -10000, 70000},
        RangeCase{"wavenumber fit", 3, 2, true, true, 0, 99999, true, 1e7 / 900 - (20000 - 1e7 / 900) * 0.05,
                  20000 + (20000 - 1e7 / 900) * 0.05, true, 2, 98},
        RangeCase{"wavenumber custom", 3, 3, false, false, 12000, 18000, true, 12000, 18000, true, -5, 500},
        RangeCase{"unknown mode", 1, 4, true, true, 0, 4096, false, 0, 0, false, 0, 0}),
    [](const ::testing::TestParamInfo<RangeCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and each
        // must be unique: "pixel max" becomes "pixel_max". Other punctuation in a row name would
        // need replacing here too.
        std::string name = info.param.name;
        for (char &c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(AxisRanges, WideRangeSpectrometerGetsTheWiderMaximum)
{
    AxisRangeInput in;
    in.scaleMode = 1;
    in.wideRange = true;
    const AxisRanges out = PlotMath::applyAxisRanges(in, W, R, Y);
    EXPECT_EQ(out.yLower, -20000);
    EXPECT_EQ(out.yUpper, 300000);
}

TEST(AxisRanges, AllNegativeIntensitiesInFitModeWithoutXAutorangeKeepTheTopAtZero)
{
    AxisRangeInput in;
    in.unit = 1;
    in.scaleMode = 2;
    in.xAuto = false;
    in.yAuto = true;
    in.xMin = 0;
    in.xMax = 4096;
    // The -50 at index 0 lies outside the window. If it were read, the span would be 50 and the
    // range -55..5 instead of -44..4.
    const QVector<double> y = {-50, -40, -30, -20, -10};
    const AxisRanges out = PlotMath::applyAxisRanges(in, W, R, y);
    ASSERT_TRUE(out.setY);
    // The window 1..5 is clamped to 1..4: minimum -40, maximum stays at its start 0.
    EXPECT_NEAR(out.yLower, -44, 1e-9);
    EXPECT_NEAR(out.yUpper, 4, 1e-9);
    EXPECT_GE(out.yUpper, 0);
}

TEST(AxisRanges, EmptyIntensitiesLeaveTheYRange)
{
    AxisRangeInput in;
    in.scaleMode = 2;
    // The x range does not depend on intensities, so it is still set while setY stays false.
    const AxisRanges out = PlotMath::applyAxisRanges(in, W, R, QVector<double>());
    EXPECT_TRUE(out.setX);
    EXPECT_FALSE(out.setY);
}

TEST(AxisRanges, WavenumberRangeComesFromTheInvertedWavelengths)
{
    AxisRangeInput in;
    in.unit = 3;
    in.scaleMode = 1;
    // Maximum mode ignores these limits for the x bounds, which span the whole spectrum, but first
    // and last are still searched with them.
    in.xMin = 12000;
    in.xMax = 18000;
    const AxisRanges out = PlotMath::applyAxisRanges(in, W, R, Y);
    // The first wavelength gives the upper end.
    EXPECT_NEAR(out.xUpper, 1e7 / 500, 1e-9);
    EXPECT_NEAR(out.xLower, 1e7 / 900, 1e-9);
    // Only 20000 lies above 18000 (first 0); 11111 is the first at or below 12000 (four scanned).
    EXPECT_EQ(out.first, 0);
    // W inverts to 20000, 16666.7, 14285.7, 12500, 11111.1. The order is descending, so first is
    // found against xMax and last against xMin.
    EXPECT_EQ(out.last, 4);
}

TEST(AxisRanges, PixelWindowPastTheSpectrumReadsOnlyTheArray)
{
    // A 2048-pixel spectrum with the stored pixel range 0..3200: the window is clamped, the
    // maximum at the last pixel is found and nothing past the array is read.
    QVector<double> w(2048);
    QVector<double> y(2048);
    for (int i = 0; i < 2048; ++i) {
        w[i] = 400 + i * 0.25;
        // Each value equals its index, so the fitted bounds reveal exactly which elements were
        // read.
        y[i] = i;
    }
    AxisRangeInput in;
    in.unit = 0;
    in.scaleMode = 2;
    in.xAuto = false;
    in.yAuto = true;
    in.xMin = 0;
    in.xMax = 3200;
    const AxisRanges out = PlotMath::applyAxisRanges(in, w, QVector<double>(), y);
    EXPECT_EQ(out.dataHigh, 2047);
    EXPECT_EQ(out.first, 0);
    // Only dataHigh is clamped to the array; last keeps the requested 3200 and must not be used as
    // an index unchecked.
    EXPECT_EQ(out.last, 3200);
    ASSERT_TRUE(out.setY);
    // Indexes 1..2047: 1 .. 2047 widened by 10 %.
    EXPECT_NEAR(out.yLower, 1 - 204.6, 1e-9);
    // The span is 2047 - 1 = 2046, and a tenth of it is 204.6.
    EXPECT_NEAR(out.yUpper, 2047 + 204.6, 1e-9);
}

TEST(AxisRangeIndices, Cases)
{
    struct Case
    {
        double low, high;
        // last is one past the last point below high, so it can equal the size of W: all five
        // points lie below 1000, giving 5.
        int first, last;
    } cases[] = {
        {550, 850, 0, 4},  // 500 < 550 gives first 0; 500 .. 800 < 850 give last 4
        {450, 1000, 7, 5}, // no point below low keeps first's default
        {900, 500, 7, 9},  // low > high: nothing changes
        {100, 400, 7, 9},  // no point below high: the defaults stay
    };
    for (const Case &c : cases) {
        // 7 and 9 are no valid indexes of W and match no found result, so an output left untouched
        // is recognisable.
        int first = 7;
        int last = 9;
        PlotMath::axisRangeIndices(W, c.low, c.high, first, last);
        EXPECT_EQ(first, c.first) << c.low << " " << c.high;
        EXPECT_EQ(last, c.last) << c.low << " " << c.high;
    }
}

TEST(ReadOut, PicksTheNearerOfTheFirstKeyAboveAndItsNeighbour)
{
    const QVector<double> keys = {10, 20, 30, 40, 50};
    EXPECT_EQ(PlotMath::readOutIndex(keys, 24), 1); // j = 2 (30): 24-20 < 30-24, so 1
    EXPECT_EQ(PlotMath::readOutIndex(keys, 27), 2);
    EXPECT_EQ(PlotMath::readOutIndex(keys, 41), 3); // j = 4 (50): 41-40 < 9
    EXPECT_EQ(PlotMath::readOutIndex(keys, 60), -1); // no key above
    // Left of the first key: the missing neighbour counts as 0.
    EXPECT_EQ(PlotMath::readOutIndex(keys, 4), -1);  // nearer to 0 than to 10
    // At 4 the distances are 4 to zero and 6 to the key 10; at 6 they are 6 and 4, which selects
    // index 0.
    EXPECT_EQ(PlotMath::readOutIndex(keys, 6), 0);   // nearer to 10
    EXPECT_EQ(PlotMath::readOutIndex({}, 6), -1);
}

TEST(IntervalSearch, IsStrict)
{
    const QVector<double> x = {1, 2, 3, 4};
    // The result is the index of the interval's left end: 2.5 lies between x[1] = 2 and x[2] = 3.
    // A value equal to a point belongs to neither neighbouring interval.
    EXPECT_EQ(PlotMath::intervalIndex(x, 2.5, false), 1);
    EXPECT_EQ(PlotMath::intervalIndex(x, 2.0, false), -1);
    EXPECT_EQ(PlotMath::intervalIndex(x, 0.5, false), -1);
    const QVector<double> k = {4, 3, 2, 1};
    // The last argument tells the search that the values descend: 3 > 2.5 > 2 gives index 1.
    EXPECT_EQ(PlotMath::intervalIndex(k, 2.5, true), 1);
    EXPECT_EQ(PlotMath::intervalIndex(k, 3.0, true), -1);
}

TEST(NearestPeak, StrictlySmallerDistanceReplaces)
{
    // The distances are 90, 10 and 110, so the middle position wins.
    EXPECT_EQ(PlotMath::nearestPosition({100, 200, 300}, 190), 1);
    // Equal distances keep the first.
    EXPECT_EQ(PlotMath::nearestPosition({100, 200}, 150), 0);
    EXPECT_EQ(PlotMath::nearestPosition({}, 150), -1);
    // Nothing nearer than the starting distance 999999.
    EXPECT_EQ(PlotMath::nearestPosition({2e6}, 0), -1);
}

TEST(CopiedText, MatchesPythonsSixDigitG)
{
    // The numbers cover rounding to six digits (500.123), both switches to exponent form (1e-05,
    // 1.23457e+08), a small value that stays decimal (0.000123457) and a negative one.
    const QVector<double> keys = {500.123456789, 1e-5, 123456789.0, -12.5, 0.0001234567, 1001.4};
    const QVector<double> values = {65535, 3.14159265, -0.000012345678, 1e21, 42, 7.0};
    QStringList args;
    for (int i = 0; i < keys.size(); ++i)
        args << QString::number(keys[i], 'r', 17) << QString::number(values[i], 'r', 17);
    bool ok = false;
    // The doubled backslashes leave the escapes for Python to interpret. The script takes the
    // arguments in pairs, so key and value must alternate in args.
    const QString expected = TestSupport::runPython(
        "import sys\n"
        "a = [float(v) for v in sys.argv[1:]]\n"
        "sys.stdout.write(''.join('%g\\t%g\\r\\n' % (a[i], a[i+1]) for i in range(0, len(a), 2)))\n",
        args, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(PlotMath::pointsText(keys, values).toStdString(), expected.toStdString());
    EXPECT_TRUE(PlotMath::pointsText({}, {}).isEmpty());
}
