// The automatic chain of finished spectra: the interpolation grid with whole-number or raw
// limits, resampling against scipy and numpy, the smoothers and the Savitzky-Golay window rule,
// the derivative orders, the rounding by the labels, and the master switch.
#include "processing/AcquisitionChain.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

namespace {

// Seventeen significant digits bring any finite double back unchanged in Python, so the reference
// scripts compute on exactly the inputs the chain gets.
QString pyList(const QVector<double> &v)
{
    QStringList out;
    for (double x : v)
        out << QString::number(x, 'g', 17);
    return "[" + out.join(",") + "]";
}

// The size check leaves this helper at once, so the loop cannot index past a shorter result,
// though the calling test carries on. The tolerance is relative for large values and absolute near
// zero: with tol 1e-9, an expected 1000 may be off by about 1e-6.
void expectNear(const QVector<double> &got, const std::vector<double> &want, double tol)
{
    ASSERT_EQ(size_t(got.size()), want.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * (1.0 + std::abs(want[i]))) << "index " << i;
}

ProcessingChainSettings on()
{
    ProcessingChainSettings s;
    s.autoProcess = true;
    return s;
}

// A wavy spectrum on an uneven axis.
void sample(QVector<double> &x, QVector<double> &y, int n)
{
    // Points are appended, so both vectors have to come in empty. The spacing grows from 3.71
    // upwards, which keeps the axis strictly increasing, as the spline and numpy's interp require;
    // 40 points reach about 504.7.
    for (int i = 0; i < n; ++i) {
        x << 345.2 + 3.7 * i + 0.01 * i * i;
        y << 1000.0 + 300.0 * std::sin(0.4 * i) + 5.0 * i;
    }
}

TEST(AcquisitionChain, TheGridLiesOnWholeNumbersInsideTheAxisOrOnTheRawLimits)
{
    ProcessingChainSettings s = on();
    s.interpolate = true;
    s.interpStart = 200;
    s.interpEnd = 3100;
    s.interpStep = 0.5;
    const QVector<double> axis{345.2, 500.0, 1040.8};
    const QVector<double> whole = AcquisitionChain(s, {}).grid(axis);
    // The settings ask for 200 to 3100, but the axis only covers 345.2 to 1040.8. Whole-number
    // limits inside it are 346 and 1040, and steps of 0.5 give 694 / 0.5 + 1 = 1389 points.
    ASSERT_EQ(whole.size(), 1389);
    EXPECT_DOUBLE_EQ(whole.first(), 346.0);
    EXPECT_NEAR(whole.last(), 1040.0, 1e-9);

    AcquisitionChainOptions raw;
    raw.integerLimits = false;
    const QVector<double> exact = AcquisitionChain(s, raw).grid(axis);
    EXPECT_DOUBLE_EQ(exact.first(), 345.2);
    // Steps of 0.5 from 345.2 need not hit 1040.8 (1040.7 is the last that fits), so only the
    // upper bound is checked.
    EXPECT_LE(exact.last(), 1040.8);

    // A range outside the axis gives no grid, and resampling onto it changes nothing.
    s.interpStart = 2000;
    const AcquisitionChain outside(s, {});
    EXPECT_TRUE(outside.grid(axis).isEmpty());
    QVector<double> y{1, 2, 3};
    EXPECT_FALSE(outside.resample(axis, {}, {&y}));
    EXPECT_EQ(y, (QVector<double>{1, 2, 3}));
}

TEST(AcquisitionChain, ResamplingMatchesScipyCubicSplineAndNumpyInterp)
{
    QVector<double> x, y;
    sample(x, y, 40);
    ProcessingChainSettings s = on();
    s.interpolate = true;
    // The range 360 to 480 lies well within the 40-point axis, so neither side of the comparison
    // has to extrapolate.
    s.interpStart = 360;
    s.interpEnd = 480;
    s.interpStep = 0.5;
    for (bool spline : {true, false}) {
        s.splineInterpolation = spline;
        const AcquisitionChain chain(s, {});
        const QVector<double> grid = chain.grid(x);
        // Resampling replaces the values in place, so it works on a copy and y stays available as
        // the script's input.
        QVector<double> values = y;
        ASSERT_TRUE(chain.resample(x, grid, {&values}));
        // The spline's end condition has to be named, because scipy's default is not the natural
        // one. The last argument becomes a Python literal that selects the spline or the linear
        // reference.
        const QString script = QString(R"(
import numpy as np
from scipy.interpolate import CubicSpline
x = np.array(%1); y = np.array(%2); g = np.array(%3)
r = CubicSpline(x, y, bc_type='natural')(g) if %4 else np.interp(g, x, y)
print(' '.join(repr(float(v)) for v in r))
)").arg(pyList(x), pyList(y), pyList(grid), spline ? "True" : "False");
        expectNear(values, TestSupport::pythonNumbers(script), 1e-9);
    }
}

TEST(AcquisitionChain, TheElevenTapKernelMatchesNumpysFullConvolutionTrimmed)
{
    QVector<double> x, y;
    sample(x, y, 30);
    ProcessingChainSettings s = on();
    s.smooth = true;
    s.smoothMethod = 2;
    QVector<double> smoothed = y;
    AcquisitionChain(s, {}).applySteps(smoothed, x);
    // Convolving 30 points with 11 taps in full gives 40 values; dropping five at each end leaves
    // 30, centred on the inputs. Points beyond the ends count as zero, so the edges are pulled
    // down rather than renormalised.
    const QString script = QString(R"(
import numpy as np
k = np.array([0.0014, -0.0136, 0.0614, -0.1637, 0.2864, 0.6563, 0.2864, -0.1637, 0.0614, -0.0136, 0.0014])
r = np.convolve(np.array(%1), k, 'full')[5:-5]
print(' '.join(repr(float(v)) for v in r))
)").arg(pyList(y));
    expectNear(smoothed, TestSupport::pythonNumbers(script), 1e-12);
}

TEST(AcquisitionChain, AnEvenSavitzkyGolayWindowIsSkippedWithItsCorrection)
{
    QVector<double> x, y;
    sample(x, y, 40);
    ProcessingChainSettings s = on();
    s.smooth = true;
    s.smoothMethod = 1;
    s.smoothOrder = 2;
    struct Case
    {
        double lambda;
        bool even;
        QString corrected;
    };
    // With this method the lambda setting is the window length. An even length leaves the data
    // alone and reports the odd number to use instead: 20 gives 19, while 0 goes up to 1. An odd
    // length reports no correction.
    for (const Case &c : {Case{20, true, "19"}, Case{0, true, "1"}, Case{21, false, ""}, Case{1, false, ""}}) {
        s.smoothLambda = c.lambda;
        QVector<double> v = y;
        const AcquisitionChainOutcome out = AcquisitionChain(s, {}).applySteps(v, x);
        EXPECT_EQ(out.evenWindow, c.even) << c.lambda;
        EXPECT_EQ(out.correctedLambdaText, c.corrected) << c.lambda;
        if (c.even || c.lambda == 1)
            EXPECT_EQ(v, y) << c.lambda; // skipped, or a window of one point
        else
            EXPECT_NE(v, y) << c.lambda;
    }
}

TEST(AcquisitionChain, DerivativesOfAParabolaOnAnEvenGrid)
{
    QVector<double> x, y;
    for (int i = 0; i < 12; ++i) {
        x << 0.5 * i;
        y << x.last() * x.last();
    }
    ProcessingChainSettings s = on();
    s.derivative = true;
    s.derivativeOrder = 0;
    QVector<double> first = y;
    AcquisitionChain(s, {}).applySteps(first, x);
    // Midpoint slopes averaged: 2 x inside, the end slopes at the ends.
    for (int i = 1; i + 1 < x.size(); ++i)
        EXPECT_NEAR(first[i], 2.0 * x[i], 1e-12) << i;
    s.derivativeOrder = 1;
    QVector<double> second = y;
    AcquisitionChain(s, {}).applySteps(second, x);
    // Two points are left out at each end. The first derivative ends in a one-sided slope, 0.5 at
    // x = 0 instead of 0, and differencing that again is also off one point further in.
    for (int i = 2; i + 2 < x.size(); ++i)
        EXPECT_NEAR(second[i], 2.0, 1e-12) << i;
    // An axis that does not pair with the values leaves them alone.
    QVector<double> unpaired = y;
    // Dropping the first position leaves 11 positions for 12 values.
    AcquisitionChain(s, {}).applySteps(unpaired, x.mid(1));
    EXPECT_EQ(unpaired, y);
}

TEST(AcquisitionChain, RoundingFollowsTheLabelsInsideTheMasterSwitch)
{
    struct Case
    {
        int mode;
        QVector<double> in, out;
    };
    // 0 up, 1 down, 2 half up, 3 toward zero.
    const Case cases[] = {{0, {2.1, -2.9}, {3, -2}}, {1, {2.9, -2.1}, {2, -3}},
                          {2, {2.5, -2.5, -2.6}, {3, -2, -3}}, {3, {2.7, -2.7}, {2, -2}}};
    // Mode 2 sends ties upwards, not away from zero: -2.5 becomes -2, where std::round would give
    // -3. Rounding needs no positions, so the axis stays empty.
    for (const Case &c : cases) {
        AcquisitionChainOptions o;
        o.rounding = true;
        o.roundingMode = c.mode;
        QVector<double> v = c.in;
        AcquisitionChain(on(), o).applySteps(v, {});
        EXPECT_EQ(v, c.out) << c.mode;
        // Without the master switch nothing changes.
        QVector<double> off = c.in;
        // Rounding is switched on in the options, not in the settings, yet it still depends on the
        // settings' master switch.
        AcquisitionChain(ProcessingChainSettings(), o).applySteps(off, {});
        EXPECT_EQ(off, c.in) << c.mode;
    }
}

TEST(AcquisitionChain, EmptySpectraPassEveryStep)
{
    ProcessingChainSettings s = on();
    s.smooth = s.derivative = s.normalize = s.baseline = true;
    for (int method = 0; method < 4; ++method) {
        s.smoothMethod = method;
        // A window of 5 is odd, so the Savitzky-Golay method is not skipped by the even-window
        // rule before it meets the empty data.
        s.smoothLambda = 5;
        AcquisitionChainOptions o;
        o.baselineAllowed = true;
        o.rounding = true;
        QVector<double> v;
        AcquisitionChain(s, o).applySteps(v, {});
        EXPECT_TRUE(v.isEmpty());
    }
}
}
