/*
 * Checks the blackbody curve and the calibration text built from it, partly against a second
 * computation in Python and partly against inputs whose outcome is known. The two comparison tests
 * write their arrays to files in a temporary directory, run a script on those files and compare
 * the printed numbers or the whole text, so they need a Python with numpy and scipy. The other
 * tests work on small arrays made in place and cover the sum of the curve, refused inputs and
 * pixels without signal.
 */
#include "calibration/BlackbodyCalibration.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

std::vector<double> toStd(const QVector<double> &v)
{
    return std::vector<double>(v.cbegin(), v.cend());
}

// Each value comes from its index instead of from the value before it, so rounding does not add up
// along a long axis: axis(400, 0.5, 3) gives 400, 400.5 and 401.
QVector<double> axis(double first, double step, int n)
{
    QVector<double> x;
    for (int i = 0; i < n; ++i)
        x.append(first + step * i);
    return x;
}

} // namespace

TEST(BlackbodyCalibration, PlanckCurveSumsToThePower)
{
    // The sum must be the power whatever the step and the number of pixels. On the axis with one
    // pixel the whole 5000 has to land on that pixel.
    const std::vector<QVector<double>> axes = {axis(350, 0.5, 2048), axis(200, 1.7, 500), axis(900, 3, 100),
                                               QVector<double>{555.5}};
    for (const QVector<double> &x : axes) {
        const QVector<double> curve = BlackbodyCalibration::planckCurve(x, 5000, 3200);
        ASSERT_EQ(curve.size(), x.size());
        const double sum = std::accumulate(curve.cbegin(), curve.cend(), 0.0);
        EXPECT_NEAR(sum, 5000.0, 5000.0 * 1e-12) << x.size();
    }
    EXPECT_TRUE(BlackbodyCalibration::planckCurve({}, 5000, 3200).isEmpty());
}

TEST(BlackbodyCalibration, PlanckCurveMatchesNumpyAndThePhysicalConstants)
{
    const QVector<double> x = axis(300, 0.73, 1500);
    const QString dir = TestSupport::makeTempDir("planck");
    // The script prints two curves of 1500 values one after the other: first the one with the
    // rounded radiation constants, then the one computed from scipy's physical constants. Each is
    // scaled to the sum P, so the constant factor in front and the unit of wavelength cancel out.
    const QString script = R"(
import sys, numpy as np
from scipy import constants as k
w = np.loadtxt(sys.argv[1]); P = 5000.0; T = 3200.0
x = w / 1000.0
m = 3.7414e8 / x**5 / (np.exp(14387.9 / x / T) - 1.0)
m = m * P / m.sum()
lam = w * 1e-9
c1 = 2 * np.pi * k.h * k.c**2
c2 = k.h * k.c / k.k
s = c1 / lam**5 / (np.exp(c2 / (lam * T)) - 1.0)
s = s * P / s.sum()
print(' '.join(repr(v) for v in m)); print(' '.join(repr(v) for v in s))
)";
    const std::vector<double> oracle = TestSupport::pythonNumbers(script, {TestSupport::writeNumbers(dir + "/w", toStd(x))});
    // Both halves are indexed below, so a script that failed or printed too little has to stop the
    // test here.
    ASSERT_EQ(oracle.size(), std::size_t(2 * x.size()));
    const QVector<double> curve = BlackbodyCalibration::planckCurve(x, 5000, 3200);
    for (int i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(curve[i], oracle[i], std::abs(oracle[i]) * 1e-12) << i;
        // The second half of the output starts at x.size(). Its tolerance is a thousandth, because
        // the rounded constant in the exponent differs slightly from scipy's; the first half uses
        // the same constants as the code and must agree to 1e-12.
        const double physical = oracle[x.size() + i];
        EXPECT_NEAR(curve[i], physical, std::abs(physical) * 1e-3) << i;
    }
}

TEST(BlackbodyCalibration, FileEqualsThePythonRendering)
{
    const int n = 600;
    const QVector<double> x = axis(400, 0.5, n);
    QVector<double> bright, dark;
    for (int i = 0; i < n; ++i) {
        dark.append(1000 + 3 * std::sin(i * 0.37));
        // Bright minus dark is never below 500 - 40 = 460, so the test can expect that no pixel is
        // zeroed.
        bright.append(dark[i] + 20000 * std::exp(-std::pow((i - 300) / 180.0, 2)) + 40 * std::sin(i * 1.3) + 500);
    }
    const double t = 5000000000.0; // above 35 minutes: no 32-bit wrap
    const BlackbodyCalibration::Result result = BlackbodyCalibration::build(x, bright, dark, t, 5000, 3200);
    ASSERT_EQ(result.status, BlackbodyCalibration::Status::Ok);
    EXPECT_EQ(result.zeroedPixels, 0);

    const QString dir = TestSupport::makeTempDir("bb");
    const QString script = R"(
import sys, numpy as np, scipy.sparse as sp, scipy.sparse.linalg as sl
w = np.loadtxt(sys.argv[1]); b = np.loadtxt(sys.argv[2]); d = np.loadtxt(sys.argv[3]); t = float(sys.argv[4])
x = w / 1000.0
m = 3.7414e8 / x**5 / (np.exp(14387.9 / x / 3200.0) - 1.0)
p = m * 5000.0 / m.sum()
n = len(b)
D = sp.diags([1.0, -2.0, 1.0], [0, 1, 2], shape=(n - 2, n))
B = sl.spsolve((sp.identity(n) + 500.0 * D.T @ D).tocsc(), b - d)
sys.stdout.write('#area 1\n' + ''.join('%g,%g\n' % (w[i], t * p[i] / B[i]) for i in range(n)))
)";
    bool ok = false;
    // The time is passed with 17 significant digits, which is enough for Python to read back
    // exactly the same double.
    const QString expected = TestSupport::runPython(
        script,
        {TestSupport::writeNumbers(dir + "/w", toStd(x)), TestSupport::writeNumbers(dir + "/b", toStd(bright)),
         TestSupport::writeNumbers(dir + "/d", toStd(dark)), QString::number(t, 'g', 17)},
        &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(QString::fromUtf8(result.text), expected);
}

TEST(BlackbodyCalibration, RefusedInputsWriteNothing)
{
    using BlackbodyCalibration::Status;
    const QVector<double> x = axis(400, 1, 50);
    const QVector<double> ones(50, 1.0);
    const QVector<double> twos(50, 2.0);
    struct Case
    {
        QVector<double> x, bright, dark;
        Status status;
    };
    // Each row spoils one thing in a set of 50 pixels. A wavelength axis of the wrong length
    // counts as no wavelengths, while a dark of the wrong length counts as a bad difference.
    const std::vector<Case> cases = {
        {x, {}, ones, Status::NoBright},
        {x, twos, {}, Status::NoDark},
        {{}, twos, ones, Status::NoWavelengths},
        {axis(400, 1, 49), twos, ones, Status::NoWavelengths},
        {x, twos, QVector<double>(49, 1.0), Status::BadDifference},
        {x, ones, ones, Status::BadDifference},   // bright equal to dark: no signal anywhere
        {x, ones, twos, Status::BadDifference},   // dark above bright
    };
    for (const Case &c : cases) {
        const auto result = BlackbodyCalibration::build(c.x, c.bright, c.dark, 1000, 5000, 3200);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.text.isEmpty());
    }
}

TEST(BlackbodyCalibration, PixelsWithoutSignalGetFactorZero)
{
    const int n = 200;
    const QVector<double> x = axis(400, 1, n);
    QVector<double> bright, dark(n, 100.0);
    for (int i = 0; i < n; ++i)
        bright.append(i < 100 ? 100.0 - 50.0 : 100.0 + 1000.0); // the first half below the dark
    const auto result = BlackbodyCalibration::build(x, bright, dark, 1000, 5000, 3200);
    ASSERT_EQ(result.status, BlackbodyCalibration::Status::Ok);
    // Only "more than none" is asked, because the difference is smoothed before the division and
    // the step at pixel 100 spreads to its neighbours.
    EXPECT_GT(result.zeroedPixels, 0);
    const QList<QByteArray> lines = result.text.split('\n');
    EXPECT_EQ(lines.first(), "#area 1");
    EXPECT_EQ(lines.at(1), "400,0");
    // The factor follows the comma in each line, so ",-" finds a negative factor, while "inf" and
    // "nan" find a division that went wrong.
    for (const QByteArray &line : lines) {
        EXPECT_FALSE(line.contains("inf")) << line.constData();
        EXPECT_FALSE(line.contains("nan")) << line.constData();
        EXPECT_FALSE(line.contains(",-")) << line.constData();
    }
}
