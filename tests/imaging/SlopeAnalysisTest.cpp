// The slope measurement's computations: the fit against scipy, the instrument's slope
// correction, the rows the fit uses, the value at the project wavelength, the coarse scan's
// choice of the fine-scan length, the final scan's exclusions and the export text.
#include "imaging/slope/SlopeAnalysis.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Each value is computed from its index instead of by repeated addition, so rounding does not
// build up along the list. An n of 0 gives an empty list.
QVector<double> range(int n, double first, double step)
{
    QVector<double> v;
    for (int i = 0; i < n; ++i)
        v << first + step * i;
    return v;
}
}

// The plain least-squares slope of 0.5 lies in the band that correctSlope multiplies by 0.9, so
// the fit must report 0.45 while the intercept stays as scipy gives it.
TEST(SlopeFit, HalfSlopeLineMatchesScipyAndIsCorrectedByNineTenths)
{
    const QVector<double> x = range(10, 1, 1);
    QVector<double> y;
    for (double v : x)
        y << 0.5 * v;
    const QString dir = TestSupport::makeTempDir("slopefit");
    const std::vector<double> oracle = TestSupport::pythonNumbers(
        "import sys\nfrom scipy.stats import linregress\n"
        "x=[float(l) for l in open(sys.argv[1])]\ny=[float(l) for l in open(sys.argv[2])]\n"
        "r=linregress(x,y)\nprint(r.slope, r.intercept, r.rvalue**2)\n",
        { TestSupport::writeNumbers(dir + "/x.txt", std::vector<double>(x.begin(), x.end())),
          TestSupport::writeNumbers(dir + "/y.txt", std::vector<double>(y.begin(), y.end())) });
    // Must stop the test here: the indexing of oracle below would run past its end if the script
    // printed fewer than three numbers.
    ASSERT_EQ(oracle.size(), 3u);
    const SlopeFit fit = fitSlopeLine(x, y);
    ASSERT_TRUE(fit.fitted);
    EXPECT_NEAR(fit.slope, oracle[0] * 0.9, 1e-12);
    EXPECT_NEAR(fit.slope, 0.45, 1e-12);
    EXPECT_NEAR(fit.intercept, oracle[1], 1e-12);
    EXPECT_NEAR(fit.intercept, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(fit.rSquared, 1.0);
    EXPECT_NEAR(oracle[2], 1.0, 1e-12);
    // The text is ten times the corrected slope over the coefficient, with three decimals: 0.45 ×
    // 10 / 2 = 2.250.
    EXPECT_EQ(concentrationText(fit.slope, "2"), QString("2.250"));
    EXPECT_EQ(slopeFitLegend(fit), QString("y = 0.45x + 0,R^2=1"));
}

// The intercept has to be taken before the slope is corrected. Here the means are x = 1.5625 and y
// = 2.17 and the plain slope is about 1.273, giving an intercept near 0.181; the corrected slope
// of about 1.400 would give about -0.018.
TEST(SlopeFit, ScatteredPointsMatchScipyWithTheInterceptOfTheUncorrectedSlope)
{
    const QVector<double> x { 0.1, 0.4, 0.9, 1.3, 1.7, 2.2, 2.8, 3.1 };
    const QVector<double> y { 0.31, 0.62, 1.45, 1.71, 2.49, 2.86, 3.90, 4.02 };
    const QString dir = TestSupport::makeTempDir("slopefit2");
    const std::vector<double> oracle = TestSupport::pythonNumbers(
        "import sys\nimport numpy as np\nfrom scipy.stats import linregress\n"
        "x=[float(l) for l in open(sys.argv[1])]\ny=[float(l) for l in open(sys.argv[2])]\n"
        "r=linregress(x,y)\nprint(r.slope, r.intercept, float(np.float32(r.rvalue**2)))\n",
        { TestSupport::writeNumbers(dir + "/x.txt", std::vector<double>(x.begin(), x.end())),
          TestSupport::writeNumbers(dir + "/y.txt", std::vector<double>(y.begin(), y.end())) });
    ASSERT_EQ(oracle.size(), 3u);
    const SlopeFit fit = fitSlopeLine(x, y);
    ASSERT_TRUE(fit.fitted);
    // The factor 1.1 expected below holds only for plain slopes from 1 up to, but not including,
    // 4. If the points are changed so that the slope leaves this band, the test stops here instead
    // of blaming the fit.
    ASSERT_GE(oracle[0], 1.0);
    ASSERT_LT(oracle[0], 4.0);
    EXPECT_NEAR(fit.slope, oracle[0] * 1.1, 1e-9);
    EXPECT_NEAR(fit.intercept, oracle[1], 1e-9);
    EXPECT_NEAR(fit.rSquared, oracle[2], 1e-6);
    // R² is a double that holds a single-precision value, so a round trip through float must not
    // change it. That is also why the script rounds its own R² to float32 and the comparison above
    // allows 1e-6.
    EXPECT_EQ(fit.rSquared, double(float(fit.rSquared)));
}

TEST(SlopeFit, CorrectionFactorsOfTheInstrument)
{
    // The factors by band are 0.8 at 0.1, 0.9 at 0.15 and 0.99, 1.1 at 1, 1.2 at 4 and 5, and 1.3
    // at 6 and 10. The edges 1 and 4 belong to the band above them: 4 gives 4 × 1.2 = 4.8, not
    // 4.4.
    const struct { double a, corrected; } cases[] = {
        { 0.1, 0.08 }, { 0.99, 0.891 }, { 5, 6 }, { 10, 13 }, { 0.15, 0.135 }, { 1, 1.1 }, { 4, 4.8 }, { 6, 7.8 } };
    for (const auto &c : cases)
        EXPECT_NEAR(correctSlope(c.a), c.corrected, 1e-12) << c.a;
}

// Input that cannot define a line is reported through the fitted flag, so callers have to look at
// it before using the slope.
TEST(SlopeFit, UnequalListsOrOnePointAreNotFitted)
{
    EXPECT_FALSE(fitSlopeLine({ 1, 2, 3 }, { 1, 2 }).fitted);
    EXPECT_FALSE(fitSlopeLine({ 1 }, { 1 }).fitted);
    EXPECT_FALSE(fitSlopeLine({}, {}).fitted);
}

TEST(SlopeFit, ConcentrationNeedsACoefficientAboveZero)
{
    // A coefficient that is zero, negative, empty or not a number gives a dash instead of a
    // division. The last case is 0.45 × 10 / 4.5 = 1.000.
    const struct { const char *extinction, *text; } cases[] = {
        { "2", "2.250" }, { "0", "-" }, { "-1", "-" }, { "", "-" }, { "abc", "-" }, { "4.5", "1.000" } };
    for (const auto &c : cases)
        EXPECT_EQ(concentrationText(0.45, c.extinction), QString(c.text)) << c.extinction;
}

TEST(SlopeFitPoints, RowsWithoutAUsableValueOrPositionAreLeftOut)
{
    const QVector<SlopeTableCells> rows {
        { "0.100", "0.2000" },   // kept
        { "0.200", "0" },        // zero value
        { "0.300", "" },         // empty value
        { "0.400", "-0.1000" },  // negative value
        { "0", "0.5000" },       // zero position
        { "", "0.6000" },        // empty position
        { "0.700", "0.0000" },   // zero written with decimals
        { "0.800", "1.2000" },   // kept
    };
    QVector<double> x, y;
    // A row is dropped from both lists together, so x[i] and y[i] still belong to the same row.
    // The cells are judged as numbers, not as text, which is why "0.0000" goes the same way as
    // "0".
    slopeFitPoints(rows, x, y);
    EXPECT_EQ(x, (QVector<double> { 0.1, 0.8 }));
    EXPECT_EQ(y, (QVector<double> { 0.2, 1.2 }));
}

// The value comes from the last x strictly below the wavelength, without interpolation: 278 and
// 280 both read the sample at 275, and 280.5 reads the one at 280. The wavelength must lie above
// the second x, so 275 finds nothing although 270 is below it.
TEST(SlopeAtWavelength, ThePointBelowTheWavelengthGivesTheValue)
{
    const QVector<double> x { 270, 275, 280, 285, 290 };
    const QVector<double> y { 0.1, 0.2, 0.3, 0.4, 0.5 };
    const struct { double wl; bool found; double value; } cases[] = {
        { 278, true, 0.2 },  { 280, true, 0.2 }, { 280.5, true, 0.3 }, { 290, true, 0.4 },
        { 275, false, 0 },   // at the second x
        { 272, false, 0 },   // below the second x
        { 290.1, false, 0 }, // above the last x
    };
    for (const auto &c : cases) {
        double v = -1;
        EXPECT_EQ(absorbanceAtWavelength(x, y, c.wl, &v), c.found) << c.wl;
        if (c.found) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.wl;
        }
    }
}

TEST(SlopeAtWavelength, MembersArePlacedAtEqualStepsOfThePathLength)
{
    // The position is length / count × member: 5 / 20 × 1 = 0.25. A count of 0 gives position 0
    // instead of a division by zero.
    EXPECT_DOUBLE_EQ(scanMemberPathLength(5, 20, 1), 0.25);
    EXPECT_DOUBLE_EQ(scanMemberPathLength(5, 20, 19), 4.75);
    EXPECT_DOUBLE_EQ(scanMemberPathLength(5, 0, 3), 0.0);
}

TEST(SlopeSequence, StepPeriodIsAtLeastThreeSeconds)
{
    // The period is 1.5 × the integration time in whole milliseconds × the averages, but at least
    // 3000. Microseconds are cut off before multiplying: 1999999 µs counts as 1999 ms, and 1999 ×
    // 2 × 1.5 = 5997.
    const struct { int us, average, period; } cases[] = {
        { 10000, 1, 3000 }, { 40000, 100, 6000 }, { 1999999, 2, 5997 }, { 999, 1000, 3000 } };
    for (const auto &c : cases)
        EXPECT_EQ(slopeStepPeriod(c.us, c.average), c.period) << c.us << " " << c.average;
}

// The limit applies to the magnitude and includes 0.5 itself, so -0.5 passes and -0.51 fails. One
// value outside it is enough to refuse the whole spectrum.
TEST(SlopeSequence, ZeroCheckRefusesAnyValueAboveHalfAnAbsorbanceUnit)
{
    EXPECT_TRUE(zeroedAbsorbanceIsFlat({ 0.1, -0.5, 0.5, 0.0 }));
    EXPECT_FALSE(zeroedAbsorbanceIsFlat({ 0.1, -0.51 }));
    EXPECT_FALSE(zeroedAbsorbanceIsFlat({ 0.6 }));
}

namespace {
// The coarse scan's 19 positions: 5 mm in 20 steps, members 1 .. 19.
QVector<double> coarsePositions()
{
    return range(19, 0.25, 0.25);
}
}

TEST(CoarseScan, FineScanLengthFromTheCrossings)
{
    const QVector<double> rising = range(19, 0.0, 0.1);  // 0.0 .. 1.8: reaches 1 at index 10
    const QVector<double> low = range(19, 0.0, 0.004);   // never reaches 0.1
    const QVector<double> high = range(19, 1.1, 0.01);   // above 1 from the start
    const QVector<double> middle = range(19, 0.2, 0.01); // between the thresholds throughout
    // The rising case crosses 1.0 at index 10, position 2.75, so the length is 2.75 + 0.2 = 2.95.
    // The other three have no such crossing after a lower start and get fixed lengths.
    const struct { const char *name; QVector<double> values; double length; } cases[] = {
        { "rising", rising, coarsePositions()[10] + 0.2 },
        { "never reaches low", low, 5.2 },
        { "above high at first", high, 0.9 },
        { "otherwise", middle, 4.6 },
    };
    for (const auto &c : cases) {
        const CoarseScanResult r = analyzeCoarseScan(c.values, coarsePositions(), 0.1, 1.0);
        ASSERT_TRUE(r.enough) << c.name;
        EXPECT_NEAR(r.pathLength, c.length, 1e-12) << c.name;
    }
}

// Each rise is the value minus the integer part of the one before it, so the largest here is 1.7 -
// 0 = 1.7, where plain differences would give only 0.9. The count of high values uses a limit of
// its own, not the 1.0 passed in: SlopeSequenceTest has 1.0 to 1.5 in its coarse scan and they are
// not counted.
TEST(CoarseScan, RiseOverThePreviousIntegerPartAndHighCount)
{
    QVector<double> values(19, 0.0);
    values[1] = 0.9;   // rise 0.9 over trunc(0)
    values[2] = 1.7;   // rise 1.7 over trunc(0.9) = 0
    values[3] = 2.5;   // rise 1.5 over trunc(1.7) = 1
    values[4] = 1.6;   // falls
    values[5] = 2.0;   // rise 1.0 over 1
    const CoarseScanResult r = analyzeCoarseScan(values, coarsePositions(), 0.1, 1.0);
    EXPECT_DOUBLE_EQ(r.maxRise, 1.7);
    EXPECT_EQ(r.highValues, 4);  // 1.7, 2.5, 1.6, 2.0
}

// With 18 values the result is only marked as not enough; the sequence turns that into its error
// and stops.
TEST(CoarseScan, FewerThanNineteenValuesAreNotEnough)
{
    const CoarseScanResult r = analyzeCoarseScan(range(18, 0, 0.1), range(18, 0.25, 0.25), 0.1, 1.0);
    EXPECT_FALSE(r.enough);
}

TEST(FinalScan, ExclusionRuleChosenByHighCountAndRise)
{
    const QVector<double> values { 0.05, 0.09, 0.3, 0.7, 1.1, 1.3, -0.2 };
    // The kept values show the rule chosen: 0.09 and 0.3 for many high values with a rise of at
    // least 1.2, 0.7 and 1.1 for a gentler rise, everything from 0.3 up when none was high, and
    // otherwise the window 0.1 to 1.0 passed in. The negative value is excluded under each rule.
    const struct { const char *name; double highCount, maxRise; QVector<bool> excluded; } cases[] = {
        { "many high, steep", 15, 1.2, { true, false, false, true, true, true, true } },
        { "many high, gentle", 15, 1.19, { true, true, true, false, false, true, true } },
        { "none high", 0, 2, { true, true, false, false, false, false, true } },
        { "project window", 5, 2, { true, true, false, false, true, true, true } },
    };
    for (const auto &c : cases) {
        const FinalScanResult r = analyzeFinalScan(values, c.highCount, c.maxRise, 0.1, 1.0);
        EXPECT_EQ(r.excluded, c.excluded) << c.name;
        // Excluded values become 0 in place, so the list stays aligned with the positions;
        // slopeFitPoints later leaves out rows whose value is zero.
        for (int i = 0; i < values.size(); ++i)
            EXPECT_DOUBLE_EQ(r.fitValues[i], c.excluded[i] ? 0.0 : values[i]) << c.name << i;
        // The unadjusted list ignores the exclusions and only raises negative values to 0: -0.2
        // becomes 0 while 1.3 stays, even where the fit leaves it out.
        EXPECT_DOUBLE_EQ(r.unadjustedValues[6], 0.0) << c.name;
        EXPECT_DOUBLE_EQ(r.unadjustedValues[5], 1.3) << c.name;
    }
}

TEST(SlopeExport, PositionCommaValueLinesWithoutHeader)
{
    // Numbers carry six significant digits, so 12.3456789 becomes 12.3457. A zero value keeps its
    // line here, unlike in the fit.
    EXPECT_EQ(slopeExportText({ 0.1, 0.25, 12.3456789 }, { 0.5, 0, 1.23456789 }),
              QByteArray("0.1,0.5\n0.25,0\n12.3457,1.23457\n"));
    EXPECT_EQ(slopeExportText({}, {}), QByteArray());
}

TEST(SlopeCells, FixedDecimals)
{
    EXPECT_EQ(pathLengthCell(0.25), QString("0.250"));
    EXPECT_EQ(absorbanceCell(0.12345), QString("0.1235"));
    EXPECT_EQ(absorbanceCell(0), QString("0.0000"));
}

// The y range reaches one unit beyond the lowest and highest point: 0.2 - 1 = -0.8 and 1.4 + 1 =
// 2.4. With only negative points the upper ends stay at 1, so zero remains in view.
TEST(SlopePlot, RangesAroundThePoints)
{
    const SlopePlotRanges r = slopePlotRanges({ 0.5, 2.7 }, { 0.2, 1.4 });
    EXPECT_DOUBLE_EQ(r.x1, 3);
    EXPECT_DOUBLE_EQ(r.y0, -0.8);
    EXPECT_DOUBLE_EQ(r.y1, 2.4);
    const SlopePlotRanges negative = slopePlotRanges({ -2 }, { -3 });
    EXPECT_DOUBLE_EQ(negative.x1, 1);
    EXPECT_DOUBLE_EQ(negative.y0, -4);
    EXPECT_DOUBLE_EQ(negative.y1, 1);
}

// The window is 120 nm wide and centred on the wavelength, then shifted to stay on the axis: 350
// would give 290 to 410 and becomes 340 to 460. An axis narrower than that is shown whole. The
// ultraviolet device gets the fixed 200 to 320, not 220 to 340 around its 280.
TEST(SlopeSpectrumRangeTest, TheShownWavelengthsLieOnTheDevicesAxis)
{
    auto axis = [](double first, double last) {
        QVector<double> a;
        for (double x = first; x <= last + 1e-9; x += 0.5)
            a << x;
        return a;
    };
    const struct
    {
        const char *name;
        QVector<double> axis;
        double wavelength, from, to;
    } cases[] = {
        {"no axis", {}, 600, 200, 320},
        {"an ultraviolet device", axis(190, 400), 280, 200, 320},
        {"a device from 340 nm, wavelength inside", axis(340, 980), 600, 540, 660},
        {"near the axis' start", axis(340, 980), 350, 340, 460},
        {"near the axis' end", axis(340, 980), 975, 860, 980},
        {"a narrow axis", axis(500, 550), 520, 500, 550},
        {"no wavelength", axis(340, 980), std::nan(""), 340, 460},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SlopeSpectrumRange r = slopeSpectrumRange(c.axis, c.wavelength);
        // A NaN compares unequal to everything, so the case without a wavelength also proves that
        // the NaN does not reach the range.
        EXPECT_DOUBLE_EQ(r.from, c.from);
        EXPECT_DOUBLE_EQ(r.to, c.to);
    }
    // Without an axis there is nothing to check against, so any wavelength is accepted; with one,
    // its first point counts as inside.
    EXPECT_TRUE(wavelengthOnAxis({}, 263));
    EXPECT_FALSE(wavelengthOnAxis(axis(340, 980), 263));
    EXPECT_TRUE(wavelengthOnAxis(axis(340, 980), 340));
}
