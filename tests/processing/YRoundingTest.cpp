/*
 * Checks Y rounding mode by mode on single values, including NaN and the 32-bit limits, and the
 * shape of the multi-spectrum smoothing kernel.
 */
#include "processing/Smoothing.h"
#include "processing/YRounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(YRoundingTest, modesBehaveAsTheirLabelsSay)
{
    struct Case {
        int mode;
        double in, out;
    };
    // Halves go upward, not away from zero: mode 2 turns -2.5 into floor(-2.0) = -2.
    const Case cases[] = {
        {0, 2.1, 3},   {0, -2.1, -2}, // ceil
        {1, 2.1, 2},   {1, -2.1, -3}, // floor
        {2, 2.5, 3},   {2, -2.5, -2}, // floor(v + 0.5)
        {3, -2.7, -2}, {3, 2.7, 2},   // toward zero
        {7, 2.5, 3},   {7, -2.5, -2}, // any other mode as 2
        {0, 3e9, 2147483647.0},  {1, -3e9, -2147483648.0}, // held in the 32-bit range
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " value " << c.in);
        QVector<double> v{c.in};
        applyYRounding(v, c.mode);
        EXPECT_EQ(v[0], c.out);
    }
    QVector<double> nan{std::numeric_limits<double>::quiet_NaN(), 1.4};
    // NaN must pass through without stopping the values after it.
    applyYRounding(nan, 2);
    EXPECT_TRUE(std::isnan(nan[0]));
    EXPECT_EQ(nan[1], 1.0);
}

TEST(YRoundingTest, multiSpectrumKernelIsSymmetric)
{
    const Eigen::VectorXd &k = multiSpectrumSmoothingKernel();
    ASSERT_EQ(k.size(), 11);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(k[i], k[10 - i]);
    // The sum is not exactly 1, so normalising the coefficients would fail here.
    EXPECT_NEAR(k.sum(), 1.0001, 1e-12);
    EXPECT_EQ(k[3], -0.1637);
}
