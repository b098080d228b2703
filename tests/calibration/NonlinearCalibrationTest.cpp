/*
 * Checks a calibration that straightens a spectrometer's count-versus-exposure-time curve pixel by
 * pixel, from sweeps of two lamps to the text stored per pixel. Sweep results are built either
 * through record(), which drives beginSweep, recordStep and finishSweep in that order, or through
 * withRows(), which fills the public fields directly so that a test can choose each count. Data
 * then runs through calibrate(), which needs step rows, and verify(), which needs the coefficients
 * calibrate() leaves behind. Expected values come from closed formulas, from Python and numpy run
 * as separate processes, or from the call log of a simulated device. Throughout, a zero count
 * marks an invalid reading.
 */
#include "calibration/nonlinear/NonlinearCalibration.h"
#include "calibration/nonlinear/NonlinearCalibrationStore.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cmath>
#include <vector>

namespace {

using Rows = QVector<QVector<double>>;

// Seventeen significant digits are enough to bring a double back bit for bit, so Python works on
// exactly the numbers the C++ side used.
QString joined(const QVector<double> &values)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v, 'g', 17);
    return parts.join(',');
}

// Horner's scheme, with c[k] as the factor of x^k. This lowest-first order is that of the fit's
// coefficients, while the rows of the calibration file run from X^7 down. An empty vector gives 0.
double polyval(const QVector<double> &c, double x)
{
    double sum = 0.0;
    for (int k = c.size() - 1; k >= 0; --k)
        sum = sum * x + c[k];
    return sum;
}

// The axis 200, 250, … 1100 nm (19 pixels): 450 nm is pixel 5.
QVector<double> axis19()
{
    QVector<double> a;
    for (int i = 0; i < 19; ++i)
        a << 200.0 + 50.0 * i;
    return a;
}

NonlinearCalibration::SweepParameters params(double split, double start, double end, double step, int average = 1)
{
    NonlinearCalibration::SweepParameters p;
    p.splitNm = split;
    p.startMs = start;
    p.endMs = end;
    p.stepMs = step;
    p.average = average;
    return p;
}

// Records a whole sweep without a device: step i of the lamp reads `level + i` at every pixel.
NonlinearCalibration::SweepEnd record(NonlinearCalibration &c, NonlinearCalibration::Lamp lamp,
                                      const NonlinearCalibration::SweepParameters &p, double level)
{
    // The step count is read back from integrationTimes, so beginSweep has to run before the loop.
    // With params(450, 10, 30, 10) that is 10, 20 and 30 ms, and the rows read level, level + 1
    // and level + 2. Levels must lie inside the valid count band, or the rows turn into zeros.
    const QVector<double> a = axis19();
    c.beginSweep(lamp, p, a.size(), a);
    for (int i = 0; i < c.integrationTimes.size(); ++i)
        c.recordStep(i, QVector<double>(a.size(), level + i), a.size());
    return c.finishSweep();
}

// A calibration whose step rows are given directly, times t_r for every pixel.
NonlinearCalibration withRows(const Rows &counts, const QVector<double> &times)
{
    NonlinearCalibration c;
    // value(0) yields an empty row when there are no counts, so the pixel count becomes 0 instead
    // of the access failing. The width of the first row stands for all rows.
    c.pixelCount = counts.value(0).size();
    for (int p = 0; p < c.pixelCount; ++p)
        c.wavelengths << 400.0 + p;
    c.integrationTimes = times;
    c.mergedStepCount = counts.size();
    c.stepIntensities = counts;
    for (int r = 0; r < counts.size(); ++r) {
        QVector<double> row;
        // An invalid count also gets time 0, the same pairing recordStep produces. The times
        // vector needs an entry for each row of counts.
        for (double v : counts[r])
            row << (v != 0.0 ? times[r] : 0.0);
        c.stepTimes << row;
    }
    return c;
}

} // namespace

// ---- steps and split ------------------------------------------------------------------------

TEST(NonlinearStepsTest, StepsAccumulateByRepeatedAddition)
{
    // The end time itself belongs to the list when the additions reach it.
    EXPECT_EQ(NonlinearCalibration::stepList(10, 50, 10), (QVector<double>{10, 20, 30, 40, 50}));
    // Python's floats are the same doubles, so the loop drifts in the same way: after ten
    // additions t is 0.9999999999999999, still within the end, and the count is 11.
    const std::vector<double> count = TestSupport::pythonNumbers(
        "t = 0.0\nn = 0\nwhile t <= 1.0:\n    n += 1\n    t += 0.1\nprint(n)\n");
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(NonlinearCalibration::stepList(0, 1, 0.1).size(), int(count[0]));
}

TEST(NonlinearStepsTest, UnusableParametersAreRefused)
{
    // The end must lie beyond the start, so even a single-step range such as 50 to 50 is refused.
    // The step must be positive, since zero or less would never reach the end, and the average
    // must be at least 1.
    const struct { NonlinearCalibration::SweepParameters p; bool ok; } rows[] = {
        {params(0, 10, 50, 10), true},  {params(0, 50, 50, 10), false}, {params(0, 60, 50, 10), false},
        {params(0, 10, 50, 0), false},  {params(0, 10, 50, -1), false}, {params(0, 10, 50, 10, 0), false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(NonlinearCalibration::parametersValid(row.p), row.ok)
            << row.p.startMs << " " << row.p.endMs << " " << row.p.stepMs << " " << row.p.average;
}

TEST(NonlinearStepsTest, SplitIndexIsTheNearestPixelAndTheLowerOnATie)
{
    // 450 is 50 nm from both 400 and 500 and goes to index 0, while 451 is nearer to 500 and goes
    // to index 1. Queries beyond the axis end at its first or last pixel. An empty axis gives 0,
    // unlike nearestPixel, which answers -1.
    const QVector<double> a{400, 500, 600};
    const struct { QVector<double> axis; double nm; int index; } rows[] = {
        {a, 450, 0}, {a, 451, 1}, {a, 590, 2}, {a, 10000, 2}, {a, 0, 0}, {{700}, 700, 0}, {{}, 500, 0},
    };
    for (const auto &row : rows)
        EXPECT_EQ(NonlinearCalibration::splitIndex(row.axis, row.nm), row.index) << row.nm;
}

// ---- merging the two lamps -------------------------------------------------------------------

TEST(NonlinearMergeTest, DeuteriumBelowTheSplitTungstenAbove)
{
    NonlinearCalibration c;
    // Here 450 nm is index 5, so pixels 0 to 4 keep the deuterium counts and pixels 5 to 18 take
    // the tungsten ones. Both sweeps have three steps, so no row needs filling up.
    EXPECT_EQ(record(c, NonlinearCalibration::Deuterium, params(450, 10, 30, 10), 2000),
              NonlinearCalibration::DeuteriumCollected);
    EXPECT_EQ(c.mergedStepCount, 3);
    EXPECT_EQ(record(c, NonlinearCalibration::Tungsten, params(450, 10, 30, 10), 5000),
              NonlinearCalibration::TungstenCollected);
    ASSERT_EQ(c.stepIntensities.size(), 3);
    for (int r = 0; r < 3; ++r) {
        ASSERT_EQ(c.stepIntensities[r].size(), 19) << r;
        ASSERT_EQ(c.stepTimes[r].size(), 19) << r;
        for (int p = 0; p < 19; ++p) {
            EXPECT_EQ(c.stepIntensities[r][p], p < 5 ? 2000.0 + r : 5000.0 + r) << r << " " << p;
            // Both halves of a row share the step's time: row 0 is 10 ms, row 2 is 30 ms.
            EXPECT_EQ(c.stepTimes[r][p], 10.0 * (r + 1));
        }
        EXPECT_EQ(c.stepWavelengths[r], axis19()) << "every pixel valid, in pixel order";
    }
}

TEST(NonlinearMergeTest, MoreTungstenStepsAddRowsThatStartWithZeros)
{
    NonlinearCalibration c;
    record(c, NonlinearCalibration::Deuterium, params(450, 10, 20, 10), 2000);
    EXPECT_EQ(record(c, NonlinearCalibration::Tungsten, params(450, 10, 40, 10), 5000),
              NonlinearCalibration::TungstenCollected);
    EXPECT_EQ(c.mergedStepCount, 4);
    ASSERT_EQ(c.stepIntensities.size(), 4);
    // Rows 2 and 3 exist only in the tungsten sweep. Five zeros stand in for the missing deuterium
    // part, so that a column index still equals the pixel index.
    for (int r = 2; r < 4; ++r) {
        ASSERT_EQ(c.stepIntensities[r].size(), 19);
        for (int p = 0; p < 19; ++p)
            EXPECT_EQ(c.stepIntensities[r][p], p < 5 ? 0.0 : 5000.0 + r);
        // Wavelength rows hold just the valid pixels, so their index is not a pixel index: entry 0
        // here is pixel 5.
        EXPECT_EQ(c.stepWavelengths[r], axis19().mid(5)) << "wavelength rows get no leading zeros";
    }
}

TEST(NonlinearMergeTest, FewerTungstenStepsPadTheDeuteriumRows)
{
    NonlinearCalibration c;
    record(c, NonlinearCalibration::Deuterium, params(450, 10, 40, 10), 2000);
    EXPECT_EQ(record(c, NonlinearCalibration::Tungsten, params(450, 10, 20, 10), 5000),
              NonlinearCalibration::TungstenCollected);
    // The merged count stays at the longer sweep's four steps. Rows 2 and 3 have no tungsten
    // reading, so pixels 5 to 18 are zeros there, keeping each row 19 wide.
    EXPECT_EQ(c.mergedStepCount, 4);
    for (int r = 0; r < 4; ++r) {
        ASSERT_EQ(c.stepIntensities[r].size(), 19);
        ASSERT_EQ(c.stepTimes[r].size(), 19);
        for (int p = 5; p < 19; ++p)
            EXPECT_EQ(c.stepIntensities[r][p], r < 2 ? 5000.0 + r : 0.0);
    }
}

TEST(NonlinearMergeTest, SplitZeroAppendsTheTungstenRows)
{
    NonlinearCalibration c;
    EXPECT_EQ(record(c, NonlinearCalibration::Deuterium, params(0, 10, 20, 10), 2000),
              NonlinearCalibration::DeuteriumCollected);
    // With the split at pixel 0 there is no deuterium part to join, and the merged count is -1
    // until a tungsten sweep sets it. Code that uses it as a size has to allow for that.
    EXPECT_EQ(c.mergedStepCount, -1);
    EXPECT_EQ(record(c, NonlinearCalibration::Tungsten, params(0, 10, 30, 10), 5000),
              NonlinearCalibration::TungstenCollected);
    // The merged count covers the tungsten steps alone, while the rows of both sweeps are kept: 2
    // + 3 = 5. Row 2 is therefore the first tungsten row and row 4 the last, at 5000 + 2.
    EXPECT_EQ(c.mergedStepCount, 3);
    ASSERT_EQ(c.stepIntensities.size(), 5);
    EXPECT_EQ(c.stepIntensities[0], QVector<double>(19, 2000.0));
    EXPECT_EQ(c.stepIntensities[2], QVector<double>(19, 5000.0));
    EXPECT_EQ(c.stepIntensities[4], QVector<double>(19, 5002.0));
}

TEST(NonlinearMergeTest, DeuteriumRowsThatDoNotMatchTheStepsAskForANewSweep)
{
    NonlinearCalibration c;
    record(c, NonlinearCalibration::Deuterium, params(0, 10, 20, 10), 2000);
    // Without a split, a repeated deuterium sweep appends instead of replacing: four rows now face
    // two steps, and the mismatch is what brings the Recollect answer.
    EXPECT_EQ(record(c, NonlinearCalibration::Deuterium, params(0, 10, 20, 10), 2000), NonlinearCalibration::Recollect);
    EXPECT_EQ(c.stepIntensities.size(), 4) << "the rows stay";
}

TEST(NonlinearMergeTest, ASecondTungstenSweepReplacesTheFirstOnesPart)
{
    NonlinearCalibration c;
    record(c, NonlinearCalibration::Deuterium, params(450, 10, 30, 10), 2000);
    record(c, NonlinearCalibration::Tungsten, params(450, 10, 30, 10), 5000);
    // The repeated tungsten sweep must overwrite from pixel 5 on. Appending would make the rows
    // wider than 19 and list wavelengths twice; pixel 4 shows that the deuterium side is left
    // alone.
    record(c, NonlinearCalibration::Tungsten, params(450, 10, 30, 10), 7000);
    for (int r = 0; r < 3; ++r) {
        ASSERT_EQ(c.stepIntensities[r].size(), 19);
        EXPECT_EQ(c.stepIntensities[r][4], 2000.0 + r);
        EXPECT_EQ(c.stepIntensities[r][5], 7000.0 + r);
        EXPECT_EQ(c.stepWavelengths[r], axis19());
    }
}

TEST(NonlinearMergeTest, CountsOutsideTheTrustedBandAndUnreadPixelsAreInvalid)
{
    NonlinearCalibration c;
    const QVector<double> a{400, 410, 420, 430, 440, 450};
    // A range of 10 to 10 gives one step. It would not pass parametersValid, but beginSweep is
    // called directly here.
    c.beginSweep(NonlinearCalibration::Deuterium, params(0, 10, 10, 1), a.size(), a);
    // The last two values were not answered by the read.
    c.recordStep(0, {1000.0, 1000.5, 53999.0, 54000.0, 20000.0, 20000.0}, 4);
    // The band is open at both ends: 1000 and 54000 are dropped, 1000.5 and 53999 are kept. The
    // two values of 20000 lie inside it but come after the four answered pixels, so they become
    // zeros as well.
    EXPECT_EQ(c.stepIntensities[0], (QVector<double>{0, 1000.5, 53999.0, 0, 0, 0}));
    EXPECT_EQ(c.stepTimes[0], (QVector<double>{0, 10, 10, 0, 0, 0}));
    EXPECT_EQ(c.stepWavelengths[0], (QVector<double>{410, 420}));
    // A read that answered nothing, and one whose vector is shorter than it claims.
    c.recordStep(0, {}, 6);
    // Each recordStep call adds a row, even for a step number already used, so this result sits at
    // index 1. A missing value is treated as invalid rather than read past the end of the vector.
    EXPECT_EQ(c.stepIntensities[1], QVector<double>(6, 0.0));
}

// ---- the polynomial fit ------------------------------------------------------------------------

TEST(NonlinearFitTest, AnExactOrderSevenPolynomialIsRecovered)
{
    const QVector<double> c{0.5, -1.25, 2.0, 0.75, -3.0, 1.5, 0.25, -0.125};
    QVector<double> x, y;
    for (int j = 0; j <= 20; ++j) {
        x << -1.0 + j * 0.1;
        y << polyval(c, x.last());
    }
    // Starting from true means the check below passes only if the fit really writes the flag.
    bool singular = true;
    const QVector<double> fit = NonlinearCalibration::polynomialFit(x, y, x.size(), 7, &singular);
    EXPECT_FALSE(singular);
    ASSERT_EQ(fit.size(), 8);
    // The coefficients get a wider tolerance than the predictions below, because small errors in
    // neighbouring powers largely cancel once the polynomial is evaluated at the fitted points.
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(fit[k], c[k], 1e-6) << k;
    for (double v : x)
        EXPECT_NEAR(polyval(fit, v), polyval(c, v), 1e-12) << v;
}

TEST(NonlinearFitTest, PredictionsOnSaturatingResponsesEqualNumpy)
{
    // Counts s·(1 − e^(−E/s)) of exposures E = rate·t up to the trusted ceiling; the expected
    // counts are the mean rate times t, as the pixel fit builds them.
    for (double rate : {120.0, 600.0, 2500.0}) {
        const double s = 200000.0;
        QVector<double> x, t;
        for (double ms = 0.25; ms < 1000; ms *= 1.08) {
            // expm1 keeps the digits that 1 − e^x would lose for short exposures, where the
            // exponent is close to 0.
            const double v = s * -std::expm1(-rate * ms / s);
            if (NonlinearCalibration::countsValid(v)) {
                x << v;
                t << ms;
            }
        }
        // An order 7 polynomial has eight coefficients, so fewer points could not determine it.
        ASSERT_GE(x.size(), 8) << rate;
        double mean = 0.0;
        for (int j = 0; j < x.size(); ++j)
            mean += x[j] / t[j];
        mean /= x.size();
        QVector<double> y;
        for (double ms : t)
            y << mean * ms;
        // Predictions are compared, not coefficients: numpy's Polynomial.fit maps x to a scaled
        // domain first, so its raw coefficients belong to another variable. The tolerance is
        // relative to the predicted value.
        const QVector<double> fit = NonlinearCalibration::polynomialFit(x, y, x.size(), 7);
        const std::vector<double> numpy = TestSupport::pythonNumbers(
            "import sys\nimport numpy as np\n"
            "x = np.array([float(v) for v in sys.argv[1].split(',')])\n"
            "y = np.array([float(v) for v in sys.argv[2].split(',')])\n"
            "print(' '.join(repr(float(v)) for v in np.polynomial.Polynomial.fit(x, y, 7)(x)))\n",
            {joined(x), joined(y)});
        ASSERT_EQ(int(numpy.size()), x.size());
        for (int j = 0; j < x.size(); ++j)
            EXPECT_NEAR(polyval(fit, x[j]), numpy[j], 1e-6 * std::abs(numpy[j])) << rate << " " << x[j];
    }
}

TEST(NonlinearFitTest, ProportionalCountsHaveRatiosOfOne)
{
    QVector<double> times;
    Rows counts;
    for (int r = 0; r < 10; ++r) {
        times << 10.0 * (r + 1);
        counts << QVector<double>{123.0 * times.last(), 77.7 * times.last()};
    }
    // A ratio is the count divided by mean rate times step time. For pixel 0, 1230 counts at 10 ms
    // and a mean rate of 123 give 1. The 777 counts of pixel 1 at 10 ms are below the band used
    // while recording, yet they are expected to take part, as nonzero entries.
    NonlinearCalibration c = withRows(counts, times);
    ASSERT_TRUE(c.calibrate());
    for (int p = 0; p < 2; ++p) {
        for (double q : c.uncorrectedRatios[p])
            EXPECT_NEAR(q, 1.0, 1e-12);
        EXPECT_NEAR(NonlinearCalibration::linearity(c.uncorrectedRatios[p]), 100.0, 1e-9);
    }
    EXPECT_NEAR(c.meanRates[0], 123.0, 1e-9);
    EXPECT_EQ(c.identityPixels, 0);
}

TEST(NonlinearFitTest, AnInvalidStepTakesNoPartInMeanAndLinearity)
{
    QVector<double> times;
    Rows counts;
    for (int r = 0; r < 10; ++r) {
        times << 10.0 * (r + 1);
        counts << QVector<double>{100.0 * times.last() * (1.0 + 0.01 * (r % 3))};
    }
    // This must happen before withRows, which derives the zero time from the zero count.
    counts[4][0] = 0.0;
    NonlinearCalibration c = withRows(counts, times);
    ASSERT_TRUE(c.calibrate());
    // The ratios keep one entry per step, with 0 at the invalid one, so the index still names the
    // step. The fitted points leave it out and number nine.
    EXPECT_EQ(c.uncorrectedRatios[0][4], 0.0);
    EXPECT_EQ(c.pointIntensities[0].size(), 9);
    double mean = 0.0;
    for (int r = 0; r < 10; ++r)
        if (r != 4)
            mean += counts[r][0] / times[r];
    // The remaining rates are 100, 101 or 102 and average about 100.889. Dividing by 10 would pull
    // the mean down and shift each ratio.
    mean /= 9;
    EXPECT_NEAR(c.meanRates[0], mean, 1e-9);
    double sum = 0.0;
    for (int r = 0; r < 10; ++r)
        if (r != 4) {
            const double q = counts[r][0] / (mean * times[r]);
            EXPECT_NEAR(c.uncorrectedRatios[0][r], q, 1e-12);
            sum += (q - 1) * (q - 1);
        }
    // Linearity is 100 times one minus the root mean square of (ratio − 1), taken over nonzero
    // ratios. Were the zero included, it would add a full 1 to the sum and swamp the deviations of
    // about one percent.
    EXPECT_NEAR(NonlinearCalibration::linearity(c.uncorrectedRatios[0]), (1 - std::sqrt(sum / 9)) * 100, 1e-9);
}

TEST(NonlinearFitTest, FewerThanEightValidStepsKeepTheIdentity)
{
    QVector<double> times;
    Rows counts;
    // Seven steps are one short of the eight coefficients. Pixel 0 has good data but too little of
    // it, and pixel 1 has none; both must end with the polynomial y = x, which leaves counts
    // unchanged.
    for (int r = 0; r < 7; ++r) {
        times << 10.0 * (r + 1);
        counts << QVector<double>{100.0 * times.last(), 0.0};
    }
    NonlinearCalibration c = withRows(counts, times);
    ASSERT_TRUE(c.calibrate());
    EXPECT_EQ(c.coefficients[0], (QVector<double>{0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.coefficients[1], (QVector<double>{0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.identityPixels, 2);
    EXPECT_EQ(c.meanRates[1], 0.0) << "a pixel without valid steps has no rate, not NaN";
    ASSERT_TRUE(c.verify());
    // With no valid step there is no deviation to measure, so the linearity reads 100. That figure
    // alone does not show that a pixel has data.
    EXPECT_EQ(c.correctedLinearities[1], 100.0);
}

TEST(NonlinearFitTest, CalibratingTwiceKeepsOneRowPerPixelAndVerifyingTwiceTheSameLinearities)
{
    QVector<double> times;
    Rows counts;
    for (int r = 0; r < 12; ++r) {
        times << 5.0 * (r + 1);
        const double e = 600.0 * times.last();
        // Pixel 0 saturates gently, and pixel 1 has a constant offset of 2000 counts, so both have
        // ratios that vary with time.
        counts << QVector<double>{200000 * -std::expm1(-e / 200000), 2000 + 0.9 * e};
    }
    NonlinearCalibration c = withRows(counts, times);
    EXPECT_FALSE(c.verify()) << "no coefficients yet";
    EXPECT_TRUE(c.correctedIntensities.isEmpty());
    ASSERT_TRUE(c.calibrate());
    const Rows first = c.coefficients;
    // A change of 0.1 percent in one count makes the second run's coefficients differ, so a run
    // that kept the first results or appended to them would show up.
    c.stepIntensities[3][0] *= 1.001;
    ASSERT_TRUE(c.calibrate());
    EXPECT_EQ(c.coefficients.size(), 2);
    EXPECT_EQ(c.meanRates.size(), 2);
    EXPECT_NE(c.coefficients[0], first[0]) << "the second run's values";
    ASSERT_TRUE(c.verify());
    const QVector<double> once = c.correctedLinearities;
    // verify() must replace its rows. If it appended, there would be 24 corrected rows instead of
    // 12.
    ASSERT_TRUE(c.verify());
    EXPECT_EQ(c.correctedLinearities, once);
    EXPECT_EQ(c.correctedIntensities.size(), 12);
    EXPECT_GT(once[0], 99.9);
    EXPECT_GT(once[0], c.uncorrectedLinearities[0]);
}

TEST(NonlinearFitTest, RowsShorterThanThePixelCountReadAsInvalid)
{
    // A fit after the deuterium sweep alone: the rows end at the split.
    NonlinearCalibration c;
    record(c, NonlinearCalibration::Deuterium, params(450, 10, 100, 10), 2000);
    // The row now has 5 entries against 19 pixels, so calibrate() must check a row's length before
    // indexing it. Pixel 10 then counts as invalid at all ten steps, and its ratios are ten zeros.
    c.stepIntensities[0].resize(5);
    ASSERT_TRUE(c.calibrate());
    EXPECT_EQ(c.coefficients.size(), 19);
    EXPECT_EQ(c.uncorrectedRatios[10], QVector<double>(10, 0.0));
    EXPECT_TRUE(c.verify());
}

TEST(NonlinearFitTest, TheQueryHalfwayBetweenTwoPixelsPicksTheLowerOne)
{
    NonlinearCalibration c;
    c.wavelengths = {400, 410, 420};
    // 405 is 5 nm from both neighbours and goes to the lower index. An empty axis has no pixel to
    // offer, so callers must handle -1 before indexing.
    EXPECT_EQ(c.nearestPixel(405), 0);
    EXPECT_EQ(c.nearestPixel(415), 1);
    EXPECT_EQ(c.nearestPixel(416), 2);
    c.wavelengths.clear();
    EXPECT_EQ(c.nearestPixel(405), -1);
}

TEST(NonlinearFitTest, ClearingForgetsEverything)
{
    NonlinearCalibration c;
    record(c, NonlinearCalibration::Deuterium, params(450, 10, 100, 10), 2000);
    record(c, NonlinearCalibration::Tungsten, params(450, 10, 100, 10), 5000);
    ASSERT_TRUE(c.calibrate());
    c.clear();
    EXPECT_EQ(c.pixelCount, 0);
    // Clearing sets the merged count to 0, not to the -1 that a deuterium sweep without a split
    // leaves. With no pixels left, calibrate() refuses to run.
    EXPECT_EQ(c.mergedStepCount, 0);
    EXPECT_TRUE(c.stepIntensities.isEmpty());
    EXPECT_TRUE(c.coefficients.isEmpty());
    EXPECT_FALSE(c.calibrate());
}

// ---- numbers and the file -------------------------------------------------------------------------

TEST(NonlinearStoreTest, NumbersHaveSixSignificantDigits)
{
    // The switch to exponent form follows the usual %g rule at precision 6: 123456.7 has exponent
    // 5 and stays plain, 1500000 has exponent 6 and changes. At the small end, exponent -4 stays
    // plain and -5 changes. Trailing zeros are dropped.
    const struct { double v; const char *text; } rows[] = {
        {0.0001234567, "0.000123457"}, {-0.00001234567, "-1.23457e-05"}, {1500000, "1.5e+06"},
        {1.0, "1"}, {0.0, "0"}, {123456.7, "123457"}, {-2.5e-30, "-2.5e-30"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(NonlinearCalibration::number(row.v), QString::fromLatin1(row.text)) << row.v;
}

TEST(NonlinearStoreTest, TheFileHasOneLineOfEightNumbersPerPixel)
{
    QList<QStringList> rows;
    for (int p = 0; p < 2048; ++p) {
        QStringList cells;
        // Powers run downwards, so cell 7 − k holds X^k. For k = 1 the value is 1 / 10^4, the 1e-4
        // expected below in cell 6.
        for (int k = 7; k >= 0; --k)
            cells << NonlinearCalibration::number((k == 1 ? 1.0 : 1e-3 * (p + 1)) / std::pow(10.0, 4 * k));
        rows << cells;
    }
    const QByteArray text = NonlinearCalibrationStore::fileText(rows);
    const QString folder = TestSupport::makeTempDir("nonlinfile");
    ASSERT_TRUE(NonlinearCalibrationStore::writeFile(folder, text));
    const QString path = folder + "/IntensityCalibration.txt";
    QFile file(path);
    // Opened without the text flag, so Qt leaves the line ends as they are on disk and the
    // carriage returns can be counted.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_EQ(bytes, text);
    EXPECT_EQ(bytes.count("\r\n"), 2048);
    // As many line feeds as CR LF pairs means that no bare line feed slipped in.
    EXPECT_EQ(bytes.count('\n'), 2048);
    EXPECT_EQ(bytes.count('\r'), 2048) << "one carriage return per line";
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // newline='' stops Python from translating line ends too. The final CR LF leaves one empty
    // piece after the split, which is why one is subtracted from the line count.
    const std::vector<double> shape = TestSupport::pythonNumbers(
        "import sys\nlines = open(sys.argv[1], newline='').read().split('\\r\\n')\n"
        "assert lines[-1] == ''\n"
        "print(len(lines) - 1, min(len(l.split(',')) for l in lines[:-1]), max(len(l.split(',')) for l in lines[:-1]))\n",
        {path});
    EXPECT_EQ(shape, (std::vector<double>{2048, 8, 8}));
    ASSERT_TRUE(NonlinearCalibrationStore::writeFile(folder, text));
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes) << "saving twice replaces the file";
    // Nothing but the target may remain, so a temporary file used while saving would have to be
    // gone by now.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"IntensityCalibration.txt"});

    QList<QVector<double>> parsed;
    ASSERT_TRUE(NonlinearCalibrationStore::parseFile(bytes, &parsed));
    ASSERT_EQ(parsed.size(), 2048);
    EXPECT_EQ(parsed[0][6], 1e-4) << "list[0] is X^7, list[6] X^1";
}

TEST(NonlinearStoreTest, AFileThatCannotBeWrittenKeepsTheOldOne)
{
    const QString folder = TestSupport::makeTempDir("nonlinfolder");
    // The target name is taken by a folder: it cannot be replaced.
    ASSERT_TRUE(QDir(folder).mkdir("IntensityCalibration.txt"));
    QString why;
    EXPECT_FALSE(NonlinearCalibrationStore::writeFile(folder, "1,2,3,4,5,6,7,8\r\n", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(QFileInfo(folder + "/IntensityCalibration.txt").isDir());
}

TEST(NonlinearStoreTest, SlotBuffersNeedEightNumbersThatFit)
{
    QList<QByteArray> buffers;
    const QStringList good{"1.5e-30", "-2e-25", "3e-20", "0", "0", "1e-06", "0.98", "-12.5"};
    ASSERT_TRUE(NonlinearCalibrationStore::slotBuffers(good, &buffers));
    ASSERT_EQ(buffers.size(), 8);
    // Each number travels as text, filled with zero bytes to a fixed 15 bytes.
    EXPECT_EQ(buffers[0], QByteArray("1.5e-30").leftJustified(15, '\0'));
    EXPECT_EQ(buffers[7], QByteArray("-12.5").leftJustified(15, '\0'));
    // One unusable entry refuses the whole set: an empty text, a non-number, 16 characters for a
    // 15-byte buffer, or too few entries. The output list must stay as it was, so a caller never
    // holds a partly filled set.
    for (const QStringList &bad : {QStringList{"1", "2", "3", "", "5", "6", "7", "8"},
                                   QStringList{"1", "2", "3", "x", "5", "6", "7", "8"},
                                   QStringList{"1", "2", "3", "1234567890123456", "5", "6", "7", "8"},
                                   QStringList{"1", "2", "3"}}) {
        QList<QByteArray> untouched{"keep"};
        EXPECT_FALSE(NonlinearCalibrationStore::slotBuffers(bad, &untouched)) << bad.join(',').toStdString();
        EXPECT_EQ(untouched, QList<QByteArray>{"keep"});
    }
    EXPECT_EQ(NonlinearCalibrationStore::coefficientSlots(), (QList<int>{13, 12, 11, 10, 9, 8, 7, 6}));
}

// ---- the sweep over the simulated device ------------------------------------------------------

class NonlinearSweepTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        // The base class has to set up first, since sdk, manager and openUsb are used below.
        SimulatedSdkFixture::SetUp();
        ZelSimDeviceScript s;
        s.channels = {ZelSimDeviceScript::Channel{"SIM64", "SIB~LIN0001"}};
        s.pixelCount = 64;
        s.wavelengthPolynomial = {200.0, 14.0}; // 200 … 1082 nm
        s.darkLevel = 0;
        s.darkSlope = 0;
        s.peaks = {ZelSimDeviceScript::Peak{300.0, 400.0, 300.0}};
        key = openUsb(0, s);
        // The waits are recorded instead of slept through, which keeps the tests quick and lets
        // them check the length asked for.
        calibration.setPause([this](int nominal) { pauses << nominal; });
        // Opening the device makes calls of its own; clearing the log leaves only those of the
        // sweep to be counted.
        sdk->clearCallLog();
    }

    // The filter is a prefix, so "setIntegrationTime" also finds setIntegrationTimeMicrosec. The
    // order of the calls is kept.
    QStringList calls(const QString &filter) const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method.startsWith(filter))
                out << call.method + " " + call.args;
        return out;
    }

    QString key;
    NonlinearCalibration calibration;
    QList<int> pauses;
};

TEST_F(NonlinearSweepTest, EachStepSetsTheTimeInWholeMicrosecondsWaitsAndReads)
{
    EXPECT_EQ(calibration.sweep(*manager, key, NonlinearCalibration::Deuterium, params(0, 10.5, 13.0, 1.2345, 3)),
              NonlinearCalibration::DeuteriumCollected);
    // The next step would be 14.2035 ms, beyond the end of 13, so three remain.
    EXPECT_EQ(calibration.integrationTimes.size(), 3);
    // 10.5, 11.7345, 12.969 ms: truncated, not rounded.
    EXPECT_EQ(calls("setIntegrationTime"),
              (QStringList{"setIntegrationTimeMicrosec us=10500", "setIntegrationTimeMicrosec us=11734",
                           "setIntegrationTimeMicrosec us=12969"}));
    EXPECT_EQ(pauses, (QList<int>{100, 100, 100}));
    // One read per step although the average is 3: the sweep does not loop over reads to average
    // them.
    EXPECT_EQ(sdk->callCount("getFormattedSpectrum", 0), 3);
    EXPECT_EQ(calibration.pixelCount, 64);
    EXPECT_EQ(calibration.stepIntensities.size(), 3);
}

TEST_F(NonlinearSweepTest, AFailedReadLeavesItsPixelsInvalidAndAsksForANewSweep)
{
    // Only the next read fails. The sweep carries on, so steps 1 and 2 hold data, and the failed
    // step keeps a row of zeros that holds its place in the row order.
    sdk->failNext(0, "getFormattedSpectrum", 11);
    EXPECT_EQ(calibration.sweep(*manager, key, NonlinearCalibration::Deuterium, params(0, 10, 30, 10)),
              NonlinearCalibration::Recollect);
    ASSERT_EQ(calibration.stepIntensities.size(), 3) << "the rows are kept";
    EXPECT_EQ(calibration.stepIntensities[0], QVector<double>(64, 0.0));
    EXPECT_NE(calibration.stepIntensities[1], QVector<double>(64, 0.0));
}

TEST_F(NonlinearSweepTest, NoDeviceChangesNothing)
{
    // The device is looked up before any state is touched, so earlier results would survive a
    // sweep with an unknown key.
    EXPECT_EQ(calibration.sweep(*manager, "nobody", NonlinearCalibration::Deuterium, params(0, 10, 30, 10)),
              NonlinearCalibration::NoDevice);
    EXPECT_EQ(calibration.pixelCount, 0);
    EXPECT_TRUE(calibration.stepIntensities.isEmpty());
}

// A pixel the sweep cannot fit: a dead pixel whose counts sit on a floor with a jitter that does
// not follow the time. Its order-7 fit makes its own recorded steps less linear than they were;
// it is not applied (the identity stays), and it is counted. The healthy pixel keeps its fit.
TEST(NonlinearFitTest, AFitThatFailsItsVerificationIsNotApplied)
{
    const double jitter[] = {13, -7, 22, -15, 3, 9, -21, 17, -2, 5};
    QVector<double> times;
    Rows counts;
    for (int r = 0; r < 10; ++r) {
        times << 10.0 + 5.0 * r;
        const double exposure = 900.0 * times.last();
        // Pixel 0 bends smoothly: at 10 ms, 9000 becomes 8797.5, and at 55 ms, 49500 becomes about
        // 43374. Pixel 1 stays near 1500 at whatever time.
        counts << QVector<double>{exposure * (1.0 - exposure / 400000.0), 1500.0 + jitter[r]};
    }
    // The fit as it would be applied, and the linearity it would give (the verification's own rule).
    QVector<double> x, expected;
    double mean = 0.0;
    for (int r = 0; r < 10; ++r)
        mean += counts[r][1] / times[r];
    mean /= 10;
    QVector<double> before, after;
    for (int r = 0; r < 10; ++r) {
        x << counts[r][1];
        expected << mean * times[r];
        before << counts[r][1] / (mean * times[r]);
    }
    const QVector<double> fit = NonlinearCalibration::polynomialFit(x, expected, 10, 7);
    // The corrected counts get a mean rate of their own. Measured against the old mean, a mere
    // change of scale would look like a loss of linearity.
    double correctedMean = 0.0;
    for (int r = 0; r < 10; ++r)
        correctedMean += polyval(fit, x[r]) / times[r];
    correctedMean /= 10;
    for (int r = 0; r < 10; ++r)
        after << polyval(fit, x[r]) / (correctedMean * times[r]);
    // Guards the test data: if the fit happened to improve this pixel, the rejection checks below
    // would prove nothing.
    ASSERT_LT(NonlinearCalibration::linearity(after), NonlinearCalibration::linearity(before))
        << "the case must be a fit that fails its verification";

    NonlinearCalibration c = withRows(counts, times);
    ASSERT_TRUE(c.calibrate());
    // A rejected pixel is listed by index and is not added to identityPixels, which counts the
    // pixels with too few steps, although both end with the same coefficients.
    EXPECT_EQ(c.rejectedPixels, QVector<int>{1});
    EXPECT_EQ(c.identityPixels, 0);
    EXPECT_EQ(c.coefficients[1], (QVector<double>{0, 1, 0, 0, 0, 0, 0, 0}));
    // Uncorrected: the verification shows the pixel as it is.
    EXPECT_DOUBLE_EQ(c.correctedLinearities[1], c.uncorrectedLinearities[1]);
    EXPECT_NEAR(c.uncorrectedLinearities[1], NonlinearCalibration::linearity(before), 1e-9);
    // The healthy saturating pixel is corrected, and better for it.
    EXPECT_NE(c.coefficients[0], (QVector<double>{0, 1, 0, 0, 0, 0, 0, 0}));
    // The corrected linearities are read without a call to verify(), so calibrate() itself has to
    // run the verification and fill them.
    EXPECT_GT(c.correctedLinearities[0], c.uncorrectedLinearities[0]);
    EXPECT_GT(c.correctedLinearities[0], 99.9);

    // A second calibration gives the same verdict.
    ASSERT_TRUE(c.calibrate());
    // Exactly one entry again: the list is rebuilt by each run, not extended.
    EXPECT_EQ(c.rejectedPixels, QVector<int>{1});
}
