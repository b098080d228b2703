// The record editor's arithmetic: the raw spectrum on whole Raman shifts, the piecewise
// interpolation (against a NumPy transcription of the rule) and the peaks with their ridge
// strengths (against findPeaksCwt and SciPy's find_peaks_cwt).
#include "library/RamanShiftGrid.h"
#include "library/SnrPeakDetection.h"
#include "TestSupport.h"
#include "processing/VectorToolbox.h"
#include "processing/WaveletPeaks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QStringList>

#include <cmath>
#include <random>

namespace {

std::vector<double> stdVector(const QVector<double> &v)
{
    return std::vector<double>(v.begin(), v.end());
}

// Nodes, values and grid to files; the rule written out in NumPy prints one value a line.
const char *const interpolationOracle = R"(
import sys, numpy as np
x = np.loadtxt(sys.argv[1], ndmin=1); y = np.loadtxt(sys.argv[2], ndmin=1); g = np.loadtxt(sys.argv[3], ndmin=1)
n = len(x)
slope = np.empty(n); icpt = np.empty(n)
slope[:-1] = np.diff(y) / np.diff(x)
icpt[:-1] = y[:-1] - slope[:-1] * x[:-1]
slope[-1] = slope[-2]; icpt[-1] = icpt[-2]
out = []
for p in g:
    d = np.abs(p - x)
    inside = np.nonzero(d < 30)[0]
    if inside.size == 0:
        out.append('nan'); continue
    j = inside[np.argmin(d[inside])]   # argmin: the first of equal distances
    out.append(repr(float(p * slope[j] + icpt[j])))
print('\n'.join(out))
)";

} // namespace

TEST(RamanShiftGrid, GridBoundsFromTheShifts)
{
    struct Case
    {
        const char *what;
        QVector<double> shifts;
        int first;
        int count;
    };
    const QList<Case> cases = {
        {"wide range clipped to 200 .. 3200", {150.2, 800.0, 1900.5, 3500.9}, 200, 3001},
        {"inner range rounded inwards", {410.3, 700.0, 1200.7}, 411, 790},
        {"end below start", {410.3, 410.9}, 0, 0},
        {"all below 200", {10.0, 150.0}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QVector<double> y(c.shifts.size(), 1.0);
        QVector<double> grid;
        // λ0 = 0 keeps x as given.
        const QVector<double> values = toRamanShiftGrid(c.shifts, y, 0.0, &grid);
        ASSERT_EQ(grid.size(), c.count);
        EXPECT_EQ(values.size(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(grid.first(), c.first);
            EXPECT_EQ(grid.last(), c.first + c.count - 1);
        }
    }
}

TEST(RamanShiftGrid, WavelengthsBecomeShiftsFromTheLaserLine)
{
    // 785 nm excitation: nm values whose shifts are 150.2 and 3500.9 exactly as 1e7/785 - 1e7/x.
    const double l0 = 785.0;
    auto nmOf = [l0](double shift) { return 1e7 / (1e7 / l0 - shift); };
    QVector<double> x, y;
    for (double s = 150.2; s < 3500.9; s += 7.3) {
        x << nmOf(s);
        y << 2.0 * s + 5.0; // a line in the shift: the interpolation returns it exactly
    }
    x << nmOf(3500.9);
    y << 2.0 * 3500.9 + 5.0;
    QVector<double> grid;
    const QVector<double> values = toRamanShiftGrid(x, y, l0, &grid);
    ASSERT_EQ(grid.size(), 3001);
    EXPECT_EQ(grid.first(), 200.0);
    EXPECT_EQ(grid.last(), 3200.0);
    for (int i = 0; i < grid.size(); i += 250)
        EXPECT_NEAR(values[i], 2.0 * grid[i] + 5.0, 1e-6) << grid[i];
}

TEST(InterpolateOnGrid, MatchesTheRuleOnRandomIrregularNodes)
{
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> step(0.5, 45.0), value(-500.0, 2000.0);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        QVector<double> x, y, grid;
        double at = 180.0 + 10.0 * round;
        for (int i = 0; i < 120; ++i) {
            x << at;
            y << value(random);
            at += step(random);
        }
        for (double g = 150.0; g <= at + 40.0; g += 0.75)
            grid << g;
        // Points exactly between two nodes: the first node's segment.
        grid << (x[10] + x[11]) / 2.0 << (x[50] + x[51]) / 2.0;
        const QVector<double> got = interpolateOnGrid(x, y, grid);
        const QString dir = TestSupport::makeTempDir("interp");
        const std::vector<double> expected = TestSupport::pythonNumbers(
            interpolationOracle, {TestSupport::writeNumbers(dir + "/x.txt", stdVector(x)),
                                  TestSupport::writeNumbers(dir + "/y.txt", stdVector(y)),
                                  TestSupport::writeNumbers(dir + "/g.txt", stdVector(grid))});
        ASSERT_EQ(int(expected.size()), grid.size());
        ASSERT_EQ(got.size(), grid.size());
        int gaps = 0;
        for (int i = 0; i < grid.size(); ++i) {
            if (std::isnan(expected[size_t(i)])) {
                ++gaps;
                EXPECT_TRUE(std::isnan(got[i])) << grid[i];
            } else {
                EXPECT_NEAR(got[i], expected[size_t(i)], 1e-9 * (1.0 + std::fabs(expected[size_t(i)]))) << grid[i];
            }
        }
        EXPECT_GT(gaps, 0); // the grid runs past the nodes on both sides
    }
}

TEST(InterpolateOnGrid, MidpointTakesTheFirstNodesSegment)
{
    // Segments: 0..10 rising by 1 per unit, 10..20 falling by 2 per unit.
    const QVector<double> x{0.0, 10.0, 20.0};
    const QVector<double> y{0.0, 10.0, -10.0};
    // 5 lies between 0 and 10: node 0's segment, 5. 15 between 10 and 20: node 1's, 10 - 2*5 = 0.
    // 20 is the last node: the segment before it, 20*(-2) + 30 = -10; 45 has no node within 30.
    const QVector<double> got = interpolateOnGrid(x, y, {5.0, 15.0, 20.0, 49.9, 50.0});
    ASSERT_EQ(got.size(), 5);
    EXPECT_DOUBLE_EQ(got[0], 5.0);
    EXPECT_DOUBLE_EQ(got[1], 0.0);
    EXPECT_DOUBLE_EQ(got[2], -10.0);
    EXPECT_DOUBLE_EQ(got[3], 49.9 * -2.0 + 30.0);
    EXPECT_TRUE(std::isnan(got[4]));
}

TEST(InterpolateOnGrid, FewerThanTwoNodesGiveNothing)
{
    EXPECT_TRUE(interpolateOnGrid({}, {}, {1.0, 2.0}).isEmpty());
    EXPECT_TRUE(interpolateOnGrid({200.0}, {3.0}, {200.0}).isEmpty());
    // Values shorter than the nodes: only the pairs count.
    EXPECT_TRUE(interpolateOnGrid({200.0, 201.0}, {3.0}, {200.0}).isEmpty());
    EXPECT_TRUE(toRamanShiftGrid({250.0}, {1.0}, 0.0).isEmpty());
}

namespace {

// Well separated Gaussian peaks on a gentle baseline with a little noise.
QVector<double> syntheticSpectrum(int n, const QVector<double> &centres, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 2.0);
    QVector<double> y(n);
    for (int i = 0; i < n; ++i) {
        double v = 50.0 + 0.01 * i + noise(random);
        for (int k = 0; k < centres.size(); ++k)
            v += (800.0 + 300.0 * k) * std::exp(-0.5 * std::pow((i - centres[k]) / (4.0 + k), 2));
        y[i] = v;
    }
    return y;
}

QVector<int> widths1to29()
{
    QVector<int> w;
    for (int i = 1; i < 30; ++i)
        w << i;
    return w;
}

} // namespace

TEST(DetectPeaksWithSnr, SameIndicesAsFindPeaksCwt)
{
    const QVector<double> centres{120.0, 300.0, 470.0, 650.0, 820.0};
    for (unsigned seed : {1u, 2u, 3u}) {
        for (double threshold : {1.0, 50.0, 400.0}) {
            SCOPED_TRACE(QString("seed %1 threshold %2").arg(seed).arg(threshold).toStdString());
            const QVector<double> y = syntheticSpectrum(1000, centres, seed);
            const SnrPeaks peaks = detectPeaksWithSnr(y, widths1to29(), threshold);
            const CwtPeakList reference =
                findPeaksCwt(Eigen::Map<const Eigen::VectorXd>(y.constData(), y.size()), arange(1, 30), threshold);
            QVector<int> expected;
            for (int i = 0; i < reference.size(); ++i)
                expected << reference.positions[i];
            QVector<int> sorted = peaks.indices;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, expected);
            ASSERT_EQ(peaks.ratios.size(), peaks.indices.size());
            for (double r : peaks.ratios)
                EXPECT_GE(r, threshold);
        }
    }
}

TEST(DetectPeaksWithSnr, AgreesWithSciPyOnSeparatedPeaks)
{
    const QVector<double> centres{150.0, 400.0, 650.0, 900.0};
    const QVector<double> y = syntheticSpectrum(1100, centres, 7);
    const SnrPeaks peaks = detectPeaksWithSnr(y, widths1to29(), 1.0);
    const QString dir = TestSupport::makeTempDir("cwt");
    const std::vector<double> scipy = TestSupport::pythonNumbers(
        "import sys, numpy as np\nfrom scipy.signal import find_peaks_cwt\n"
        "y = np.loadtxt(sys.argv[1])\nprint(' '.join(str(int(p)) for p in find_peaks_cwt(y, np.arange(1, 30))))\n",
        {TestSupport::writeNumbers(dir + "/y.txt", stdVector(y))});
    ASSERT_FALSE(scipy.empty());
    // Each of the real peaks is found by both, within one sample of each other.
    for (double c : centres) {
        SCOPED_TRACE(c);
        auto near = [c](double p) { return std::fabs(p - c) <= 3.0; };
        const auto ours = std::find_if(peaks.indices.begin(), peaks.indices.end(), near);
        const auto theirs = std::find_if(scipy.begin(), scipy.end(), near);
        ASSERT_NE(ours, peaks.indices.end());
        ASSERT_NE(theirs, scipy.end());
        EXPECT_LE(std::abs(*ours - int(*theirs)), 1);
    }
}

TEST(DetectPeaksWithSnr, ThresholdAboveEveryStrengthFindsNothing)
{
    const QVector<double> y = syntheticSpectrum(800, {200.0, 500.0}, 11);
    const SnrPeaks all = detectPeaksWithSnr(y, widths1to29(), 0.0);
    ASSERT_FALSE(all.ratios.isEmpty());
    const double strongest = *std::max_element(all.ratios.begin(), all.ratios.end());
    const SnrPeaks none = detectPeaksWithSnr(y, widths1to29(), strongest * 1.0001);
    EXPECT_TRUE(none.indices.isEmpty());
    EXPECT_TRUE(none.ratios.isEmpty());
    // A NaN threshold keeps nothing either; empty input gives nothing.
    EXPECT_TRUE(detectPeaksWithSnr(y, widths1to29(), std::nan("")).indices.isEmpty());
    EXPECT_TRUE(detectPeaksWithSnr({}, widths1to29(), 0.0).indices.isEmpty());
}
