/*
 * Checks the smoothing filters and the derivatives in two ways: against small results worked out
 * by hand, and against scipy and numpy run on the same input. The Python scripts print one flat
 * list of numbers, so the loops that read it must nest in the same order as those that printed it.
 * Tolerances against Python scale with the size of the data, while unusable input must come back
 * exactly.
 */
#include "processing/Derivatives.h"
#include "processing/Smoothing.h"
#include "SmoothingOracle.h"

#include <gtest/gtest.h>

using Eigen::VectorXd;
using namespace SmoothingOracle;


// Samples beyond the ends count as zero but the divisor stays the full window: the first of four
// 3s under window 3 gives (0 + 3 + 3) / 3 = 2. Windows of 1 and below leave the data as it is.
TEST(MovingWindow, ZeroPaddedBoxAlwaysDividedByTheWindow)
{
    const struct { VectorXd y; int window; VectorXd expected; } cases[] = {
        {vec({3, 3, 3, 3}), 3, vec({2, 3, 3, 2})},
        {vec({3, 3, 3, 3}), 1, vec({3, 3, 3, 3})},
        {vec({3, 3, 3, 3}), 0, vec({3, 3, 3, 3})},
        {vec({3, 3, 3, 3}), -4, vec({3, 3, 3, 3})},
        // An even window of 4 averages y[i-2] … y[i+1].
        {vec({0, 0, 4, 0, 0}), 4, vec({0, 1, 1, 1, 1})},
        {vec({6}), 3, vec({2})},
        {VectorXd(), 5, VectorXd()},
    };
    for (const auto &c : cases) {
        const VectorXd z = smoothMovingWindow(c.y, c.window);
        ASSERT_EQ(z.size(), c.expected.size());
        for (Eigen::Index i = 0; i < z.size(); ++i)
            EXPECT_DOUBLE_EQ(z[i], c.expected[i]) << "window " << c.window << " at " << i;
    }
}

// In interp mode scipy fits one polynomial to the last full window at each end and evaluates it
// there, so the comparison covers the end samples as well as the interior.
TEST(SavitzkyGolay, MatchesScipyInterpModeForOddWindowsAndOrders)
{
    const QString dir = TestSupport::makeTempDir("sg");
    const VectorXd y = testSignal(97);
    const QString path = writeValues(dir, "y.txt", y);
    const std::vector<double> expected = python(R"(
import sys, numpy as np
from scipy.signal import savgol_filter
y = np.loadtxt(sys.argv[1])
for w in range(5, 22, 2):
    for order in range(1, 5):
        for v in savgol_filter(y, w, order, mode='interp'):
            print(repr(float(v)))
)", {path});
    // Nine odd windows from 5 to 21, four orders and 97 samples make 3492 numbers. Checking the
    // count first keeps the running index at within the list.
    ASSERT_EQ(expected.size(), size_t(9 * 4 * y.size()));
    size_t at = 0;
    for (int w = 5; w <= 21; w += 2)
        for (int order = 1; order <= 4; ++order) {
            const VectorXd z = savitzkyGolaySmooth(y, order, w);
            for (Eigen::Index i = 0; i < y.size(); ++i, ++at)
                EXPECT_NEAR(z[i], expected[at], 1e-10 * maxAbs(y)) << "w " << w << " order " << order << " i " << i;
        }
}

// The projection maps a window of samples to its fitted values, so row (w - 1) / 2 holds the
// weights for the middle sample. With use='dot' scipy lists them in sample order, ready to compare
// column by column.
TEST(SavitzkyGolay, ProjectionCentreRowIsScipysCoefficients)
{
    const std::vector<double> expected = python(R"(
from scipy.signal import savgol_coeffs
for w in (5, 7, 11, 21):
    for order in (1, 2, 3, 4):
        for v in savgol_coeffs(w, order, use='dot'):
            print(repr(float(v)))
)");
    size_t at = 0;
    ASSERT_FALSE(expected.empty());
    for (int w : {5, 7, 11, 21})
        for (int order = 1; order <= 4; ++order) {
            const Eigen::MatrixXd B = savitzkyGolayProjection(order, w);
            ASSERT_EQ(B.rows(), w);
            ASSERT_EQ(B.cols(), w);
            for (int j = 0; j < w; ++j, ++at)
                EXPECT_NEAR(B((w - 1) / 2, j), expected[at], 1e-12) << w << "/" << order;
            // Point symmetry of the projection for symmetric abscissae.
            for (int i = 0; i < w; ++i)
                for (int j = 0; j < w; ++j)
                    EXPECT_NEAR(B(i, j), B(w - 1 - i, w - 1 - j), 1e-12);
        }
}

// A least-squares fit whose order is at least the polynomial's degree reproduces it exactly, so
// the output must equal the input up to rounding. The cases take orders equal to the degree and
// one above it.
TEST(SavitzkyGolay, PolynomialsUpToTheOrderPassUnchangedIncludingTheEnds)
{
    VectorXd quadratic(12), cubic(12);
    for (int i = 0; i < 12; ++i) {
        quadratic[i] = 3.0 * i * i - 7.0 * i + 2.0;
        cubic[i] = 0.5 * i * i * i - i * i + 4.0;
    }
    const struct { VectorXd y; int order, window; } cases[] = {
        {quadratic, 2, 5}, {quadratic, 2, 7}, {quadratic, 3, 9}, {cubic, 3, 5}, {cubic, 4, 11},
    };
    for (const auto &c : cases) {
        const VectorXd z = savitzkyGolaySmooth(c.y, c.order, c.window);
        for (Eigen::Index i = 0; i < z.size(); ++i)
            EXPECT_NEAR(z[i], c.y[i], 1e-9 * maxAbs(c.y)) << c.order << "/" << c.window << " at " << i;
    }
}

TEST(SavitzkyGolay, UnusableParametersReturnACopy)
{
    const VectorXd y = testSignal(9);
    const struct { int order, window; } cases[] = {
        {5, 5},   // order not below the window
        {7, 5},
        {2, 11},  // window longer than the spectrum
        {2, 0},   // window below 1
        {2, -3},
        {-1, 5},  // negative order
    };
    for (const auto &c : cases) {
        const VectorXd z = savitzkyGolaySmooth(y, c.order, c.window);
        ASSERT_EQ(z.size(), y.size());
        // Compared exactly, since a copy involves no arithmetic.
        EXPECT_EQ(z, y) << c.order << "/" << c.window;
    }
    EXPECT_EQ(savitzkyGolaySmooth(VectorXd(), 2, 5).size(), 0);
    // The projection has no input to hand back, so for the same kinds of bad parameters it returns
    // an empty matrix.
    EXPECT_EQ(savitzkyGolayProjection(5, 5).size(), 0);
    EXPECT_EQ(savitzkyGolayProjection(-1, 5).size(), 0);
    EXPECT_EQ(savitzkyGolayProjection(0, 0).size(), 0);
}

// The slopes between the points are 1, 3 and 5. Inner points take the mean of both sides, 2 and 4,
// and the end points take their single slope, 1 and 5.
TEST(Derivative, AveragesNeighbouringSlopes)
{
    const VectorXd d = computeDerivative(vec({0, 1, 2, 3}), vec({0, 1, 4, 9}));
    EXPECT_EQ(d, vec({1, 2, 4, 5}));
}

// The axis must be uniform here: on uneven spacing numpy weights the two slopes by the distances,
// which differs from their plain mean. The second derivative is the first one applied twice, which
// is how the script forms it.
TEST(Derivative, MatchesNumpyGradientOnAUniformAxis)
{
    const QString dir = TestSupport::makeTempDir("grad");
    const int n = 80;
    VectorXd x(n);
    for (int i = 0; i < n; ++i)
        x[i] = 400.0 + 0.5 * i;
    const VectorXd y = testSignal(n, 77);
    const std::vector<double> expected = python(R"(
import sys, numpy as np
x = np.loadtxt(sys.argv[1]); y = np.loadtxt(sys.argv[2])
g = np.gradient(y, x, edge_order=1)
for v in np.concatenate([g, np.gradient(g, x, edge_order=1)]):
    print(repr(float(v)))
)", {writeValues(dir, "x.txt", x), writeValues(dir, "y.txt", y)});
    // The first n numbers are the first derivative and the next n the second, hence the offset n +
    // i below.
    ASSERT_EQ(expected.size(), size_t(2 * n));
    const VectorXd first = computeDerivative(x, y);
    const VectorXd second = computeSecondDerivative(x, y);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(first[i], expected[size_t(i)], 1e-9 * maxAbs(first));
        EXPECT_NEAR(second[i], expected[size_t(n + i)], 1e-9 * maxAbs(second));
    }
}

// Fewer than two points give no slope, and axes of unequal length cannot be paired. Both
// derivatives then return y itself, at y's own length.
TEST(Derivative, TooShortOrMismatchedInputReturnsYUnchanged)
{
    const struct { VectorXd x, y; } cases[] = {
        {VectorXd(), VectorXd()},
        {vec({1}), vec({5})},
        {VectorXd(), vec({1, 2, 3})},  // a pixel-axis record with no Raman axis
        {vec({1, 2}), vec({1, 2, 3})},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(computeDerivative(c.x, c.y), c.y);
        EXPECT_EQ(computeSecondDerivative(c.x, c.y), c.y);
    }
}
