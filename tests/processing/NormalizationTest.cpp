/*
 * Checks the in-place spectrum normalisation against hand-worked values, against numpy and scipy,
 * and on empty input, then the display scaling that a ConfigManager setting switches on. The
 * functions under test overwrite the vector they are given, so the table-driven tests pass a copy
 * and compare it afterwards. The fixture resets the ConfigManager singleton and turns the setting
 * off before each test, so a value left by one test does not decide the next.
 */
#include "app/ConfigManager.h"
#include "SmoothingOracle.h"
#include "processing/SpectrumNormalization.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <cmath>

namespace {

class NormalizationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigManager::resetInstance();
        ConfigManager::getInstance()->setDisplayNormalization(false);
    }
};

// The largest values stand at the two ends: a window that reached them would scale by 50 or 100
// instead of by the 8 in the middle.
const QVector<double> axis{100, 110, 120, 130, 140};
const QVector<double> peaks{50, 4, 8, 2, 100};

// Maps the reference value m to 10000 and scales the rest alike, so points outside the window may
// exceed 10000: with m = 8 the peaks become 62500, 5000, 10000, 2500, 125000. m must not be 0.
QVector<double> scaled(const QVector<double> &y, double m)
{
    QVector<double> r;
    for (double v : y)
        r << v * 10000.0 / m;
    return r;
}

// NaN equals nothing, itself included, and equal infinities subtract to NaN, so both are tested
// apart from the tolerance. That is absolute up to magnitude 1 and relative above it: 1e-5 for
// 10000.
void expectSame(const QVector<double> &got, const QVector<double> &expected, const char *what)
{
    // Guards the indexing below; it leaves only this helper, so the caller goes on with its next
    // case.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (int i = 0; i < got.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got[i])) << what << " at " << i;
        else if (std::isinf(expected[i]))
            EXPECT_EQ(got[i], expected[i]) << what << " at " << i;
        else
            EXPECT_NEAR(got[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i]))) << what << " at " << i;
    }
}

} // namespace

TEST_F(NormalizationTest, MethodsAndTheirEdgeCases)
{
    const double inf = INFINITY;
    const struct {
        const char *what;
        int method;
        QVector<double> x, y, expected;
        double peak = 500, width = 20;
    } cases[] = {
        {"max", 0, {}, {1, 2, 4}, {2500, 5000, 10000}},
        {"negative max flips the signs", 0, {}, {-2, -4}, {10000, 20000}},
        {"zero max", 0, {}, {-1, 0, -3}, {-1, 0, -3}},
        {"unit vector", 1, {}, {3, 4}, {0.6, 0.8}},
        {"all zeros", 1, {}, {0, 0, 0}, {0, 0, 0}},
        {"standard normal variate", 2, {}, {1, 2, 3}, {-1, 0, 1}},
        {"all equal", 2, {}, {7, 7, 7}, {7, 7, 7}},
        {"single point", 2, {}, {7}, {7}},
        {"log10", 3, {}, {100, 0, -1}, {2, -inf, NAN}},
        {"peak window 1..3", 4, axis, peaks, scaled(peaks, 8), 118, 10},
        {"peak below the axis", 4, axis, peaks, scaled(peaks, 50), 50, 10},
        {"peak above the axis", 4, axis, peaks, scaled(peaks, 100), 200, 10},
        {"zero half-window", 4, axis, peaks, scaled(peaks, 8), 118, 0},
        {"decreasing axis", 4, {140, 130, 120, 110, 100}, peaks, peaks, 118, 10},
        {"equal neighbours", 4, {100, 110, 110, 130, 140}, peaks, peaks, 118, 10},
        {"axis of another length", 4, {100, 110}, peaks, peaks, 118, 10},
        {"empty axis", 4, {}, peaks, peaks, 118, 10},
        {"zero reference", 4, axis, {5, 0, 0, 0, 5}, {5, 0, 0, 0, 5}, 120, 10},
        {"no method", 5, {}, {1, 2, 4}, {1, 2, 4}},
        {"out of range", 9, {}, {1, 2, 4}, {1, 2, 4}},
    };
    for (const auto &c : cases) {
        QVector<double> y = c.y;
        normalizeSpectrum(c.x, y, c.method, c.peak, c.width);
        expectSame(y, c.expected, c.what);
    }
    // The value the peak window finds counts from x[c]: 120 ± 10 holds 110..130.
    EXPECT_EQ(peaks.mid(1, 3), QVector<double>({4, 8, 2}));
}

TEST_F(NormalizationTest, MethodsZeroToTwoMatchNumpyAndScipy)
{
    const Eigen::VectorXd signal = SmoothingOracle::testSignal(50, 3);
    QVector<double> y(int(signal.size()));
    for (int i = 0; i < y.size(); ++i)
        y[i] = signal[i];
    const QString dir = TestSupport::makeTempDir("norm");
    // Prints three blocks of y.size() values in method order, so value i of a method sits at
    // method * y.size() + i. ddof=1 divides by n - 1, which is what turns {1, 2, 3} into {-1, 0,
    // 1} above.
    const std::vector<double> expected = SmoothingOracle::python(R"(
import sys, numpy as np
from scipy.stats import zscore
y = np.loadtxt(sys.argv[1])
for v in np.concatenate([y / y.max() * 10000, y / np.linalg.norm(y), zscore(y, ddof=1)]):
    print(repr(float(v)))
)", {SmoothingOracle::writeValues(dir, "y", signal)});
    ASSERT_EQ(expected.size(), size_t(3 * y.size()));
    for (int method = 0; method < 3; ++method) {
        QVector<double> z = y;
        normalizeSpectrum({}, z, method);
        for (int i = 0; i < z.size(); ++i)
            EXPECT_NEAR(z[i], expected[size_t(method * y.size() + i)], 1e-12 * 10000) << method;
    }
}

TEST_F(NormalizationTest, AnEmptySpectrumStaysEmpty)
{
    for (int method = 0; method <= 5; ++method) {
        QVector<double> empty;
        normalizeSpectrum({1.0, 2.0}, empty, method, 1.0, 1.0);
        EXPECT_TRUE(empty.isEmpty()) << method;
    }
}

TEST_F(NormalizationTest, DisplayScalingFollowsItsSetting)
{
    const struct { bool on; QVector<double> y, expected; } cases[] = {
        {false, {5, 10}, {5, 10}},
        {true, {5, 10}, {5000, 10000}},
        {true, {-5, 0}, {-5, 0}},   // zero maximum
        {true, {}, {}},
    };
    for (const auto &c : cases) {
        // The setting has to be in place before the call, which takes no flag of its own.
        ConfigManager::getInstance()->setDisplayNormalization(c.on);
        QVector<double> y = c.y;
        applyDisplayNormalization({}, y);
        EXPECT_EQ(y, c.expected);
    }
}
