#include "processing/WaveletPeaks.h"

#include "ReferenceFixture.h"
#include "processing/VectorToolbox.h"
#include "processing/WaveletTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

const ReferenceFixture &waveletPeaksReference()
{
    static const ReferenceFixture fixture("wavelet.txt");
    return fixture;
}

Eigen::VectorXd gaussianPeak(int n, double centre, double height, double width, double offset)
{
    Eigen::VectorXd y(n);
    for (int i = 0; i < n; ++i)
        y[i] = offset + height * std::exp(-0.5 * std::pow((i - centre) / width, 2));
    return y;
}

bool contains(const Eigen::VectorXi &v, int value)
{
    return (v.array() == value).any();
}

// Index of the entry whose peak lies at position p, -1 when none.
int entryWithPeak(const RidgePeakLists &lists, int p)
{
    for (int k = 0; k < lists.size(); ++k) {
        if (lists.peaks[k] == p)
            return k;
    }
    return -1;
}

RidgeLine ridgeOf(int firstRow, const std::vector<int> &columns)
{
    RidgeLine ridge;
    for (size_t k = 0; k < columns.size(); ++k) {
        ridge.columns.push_back(columns[k]);
        ridge.rows.push_back(firstRow + static_cast<int>(k));
    }
    return ridge;
}

} // namespace

TEST(WaveletPeaks, nothingFoundGivesFourEmptyVectors)
{
    struct Case {
        const char *what;
        Eigen::VectorXd data;
        Eigen::VectorXi widths;
    };
    const std::vector<Case> cases = {
        {"zeros have no maxima", Eigen::VectorXd::Zero(200), arange(1, 30)},
        {"five widths trace no ridge", gaussianPeak(200, 100, 5000, 4, 0), arange(1, 6)},
        {"empty spectrum", Eigen::VectorXd(), arange(1, 30)},
        {"a width of zero", gaussianPeak(200, 100, 5000, 4, 0), arange(0, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CwtPeakList peaks = findPeaksCwt(c.data, c.widths, 1.0);
        EXPECT_EQ(peaks.heights.size(), 0);
        EXPECT_EQ(peaks.rightBounds.size(), 0);
        EXPECT_EQ(peaks.positions.size(), 0);
        EXPECT_EQ(peaks.leftBounds.size(), 0);
    }
}

TEST(WaveletPeaks, valleysAreNegativeValuesStrictMinimaAndBothEnds)
{
    Eigen::MatrixXd transform(2, 6);
    transform << 5, 3, 4, 2, 6, 7, //
        1, -1, -2, 0, 0, 3;
    Eigen::MatrixXi expected(2, 6);
    expected << 1, 1, 0, 1, 0, 1, // minima at 1 and 3
        1, 1, 1, 0, 0, 1;         // negative at 1 and 2; the equal pair at 3 and 4 is no minimum
    EXPECT_EQ(valleyMask(transform), expected);
}

TEST(WaveletPeaks, edgePeaksAndFlatTopsAreExcluded)
{
    const int n = 300;
    Eigen::VectorXd data = Eigen::VectorXd::Constant(n, 10.0);
    data[2] = 5000;
    data[n - 2] = 5000;
    data[n - 1] = 6000;
    data[150] = 4000; // flat top of two equal points
    data[151] = 4000;
    data[149] = 2000;
    data[152] = 2000;
    data += gaussianPeak(n, 80.3, 3000, 3, 0);
    const CwtPeakList peaks = findPeaksCwt(data, arange(1, 30), 1.0);
    EXPECT_TRUE(contains(peaks.positions, 80));
    for (int excluded : {2, n - 2, n - 1, 150, 151})
        EXPECT_FALSE(contains(peaks.positions, excluded)) << excluded;
}

TEST(WaveletPeaks, ridgesEndingOnOnePositionGiveOnePeakWithTheLongerRidgesBounds)
{
    const int n = 40;
    const Eigen::VectorXd data = gaussianPeak(n, 20, 100, 2, 0);
    Eigen::MatrixXd transform = Eigen::MatrixXd::Constant(8, n, -1.0);
    const RidgeLine shortRidge = ridgeOf(1, {21, 21, 21});
    const RidgeLine longRidge = ridgeOf(1, {20, 20, 20, 20, 20, 20});
    for (int k = 0; k < 3; ++k)
        transform(shortRidge.rows[k], shortRidge.columns[k]) = 1.0;
    for (int k = 0; k < 6; ++k)
        transform(longRidge.rows[k], longRidge.columns[k]) = 1.0;
    // Row 5 carries the long ridge's largest coefficient on a hump from 15 to 25: valleys at 14 and 26.
    for (int c = 15; c <= 25; ++c)
        transform(5, c) = 10.0 - std::abs(c - 20);

    const RidgePeakLists lists = locatePeaksOnRidges(data, {shortRidge, longRidge}, transform);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists.peaks[0], 20);
    EXPECT_EQ(lists.leftBounds[0], 15);
    EXPECT_EQ(lists.rightBounds[0], 26);
    EXPECT_EQ(lists.ridges[0].size(), 6);
    EXPECT_DOUBLE_EQ(computeRidgeStrength(transform, lists)[0], 10.0);

    // Alone, the short ridge finds the same peak between the valleys of row 1 (19 and 22).
    const RidgePeakLists alone = locatePeaksOnRidges(data, {shortRidge}, transform);
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(alone.peaks[0], 20);
    EXPECT_EQ(alone.leftBounds[0], 20);
    EXPECT_EQ(alone.rightBounds[0], 22);
}

TEST(WaveletPeaks, ridgeWithoutPositivePointsSearchesItsNarrowHalf)
{
    const int n = 60;
    const Eigen::VectorXd data = gaussianPeak(n, 33, 100, 2, 0);
    const Eigen::MatrixXd transform = Eigen::MatrixXd::Constant(10, n, -1.0);
    // First half columns 30, 31, 32: window 27 .. 35 (hi excluded), largest sample at 33. A ridge of
    // two points gives nothing, nor do ridges reaching past the last row or column.
    const RidgeLine ridge = ridgeOf(1, {30, 31, 32, 32, 33, 33});
    const RidgePeakLists lists =
        locatePeaksOnRidges(data, {ridge, ridgeOf(1, {40, 40}), ridgeOf(8, {33, 33, 33}), ridgeOf(1, {59, 60, 60})}, transform);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists.peaks[0], 33);
    EXPECT_EQ(lists.leftBounds[0], 27);
    EXPECT_EQ(lists.rightBounds[0], 36);
}

TEST(WaveletPeaks, thresholdIsInclusiveOnTheLargestRidgeCoefficient)
{
    // Off the sample grid, so that no two transform values tie around the top.
    const Eigen::VectorXd data = gaussianPeak(400, 200.3, 5000, 4, 100);
    const Eigen::MatrixXd transform = cwtTransform(data, arange(1, 30), "haar");
    const RidgePeakLists lists = locatePeaksOnRidges(data, traceRidgeLines(transform), transform);
    const int t = entryWithPeak(lists, 200);
    ASSERT_GE(t, 0);
    const double strength = computeRidgeStrength(transform, lists)[t];
    // The largest coefficient along the ridge, read off the transform independently.
    double largest = -1e300;
    for (int k = 0; k < lists.ridges[t].size(); ++k)
        largest = std::max(largest, transform(lists.ridges[t].rows[k], lists.ridges[t].columns[k]));
    EXPECT_EQ(strength, largest);
    EXPECT_TRUE(contains(findPeaksCwt(data, arange(1, 30), strength).positions, 200));
    EXPECT_FALSE(contains(findPeaksCwt(data, arange(1, 30), std::nextafter(strength, 1e300)).positions, 200));
    EXPECT_EQ(findPeaksCwt(data, arange(1, 30), std::numeric_limits<double>::quiet_NaN()).size(), 0);
}

TEST(WaveletPeaks, heightsAreTruncatedTowardZero)
{
    struct Case {
        double top;
        int expected;
    };
    for (const Case &c : std::vector<Case>{{1234.9, 1234}, {-3.7, -3}, {7.0, 7}}) {
        Eigen::VectorXd data = gaussianPeak(300, 150.2, 100, 3, c.top - 100);
        data[150] = c.top;
        const CwtPeakList peaks = findPeaksCwt(data, arange(1, 30), 1.0);
        ASSERT_EQ(peaks.size(), 1) << c.top;
        EXPECT_EQ(peaks.positions[0], 150);
        EXPECT_EQ(peaks.heights[0], c.expected);
    }
    const Eigen::VectorXd huge = gaussianPeak(300, 150.2, 1e12, 3, 0);
    const CwtPeakList saturated = findPeaksCwt(huge, arange(1, 30), 1.0);
    ASSERT_EQ(saturated.size(), 1);
    EXPECT_EQ(saturated.heights[0], std::numeric_limits<int>::max());
}

TEST(WaveletPeaks, steadilyFallingLeftFlankKeepsTheRefinedBound)
{
    // Rising all the way from index 0 to the peak at 60, then falling into a valley at 80.
    const int n = 200;
    Eigen::VectorXd data(n);
    for (int i = 0; i < n; ++i)
        data[i] = i <= 60 ? 10.0 * i : (i <= 80 ? 600.0 - 25.0 * (i - 60) : 100.0 + 5.0 * (i - 80));
    const Eigen::MatrixXd transform = cwtTransform(data, arange(1, 30), "haar");
    const RidgePeakLists lists = locatePeaksOnRidges(data, traceRidgeLines(transform), transform);
    const int t = entryWithPeak(lists, 60);
    ASSERT_GE(t, 0);
    // On a strictly increasing run no window of the first search has its minimum at q, so the
    // fall-back moves the bound 9 points left (or leaves it when that would pass index 0).
    const int ridgeLeft = lists.leftBounds[t];
    const int expectedLeft = ridgeLeft - 9 >= 0 ? ridgeLeft - 9 : ridgeLeft;
    const CwtPeakList peaks = findPeaksCwt(data, arange(1, 30), 1.0);
    ASSERT_TRUE(contains(peaks.positions, 60));
    int j = 0;
    while (peaks.positions[j] != 60)
        ++j;
    EXPECT_EQ(peaks.leftBounds[j], expectedLeft);
    // On the right the values rise again after 80: the valley bottom.
    EXPECT_EQ(peaks.rightBounds[j], 80);
}

TEST(WaveletPeaks, descentStopsAtTheValleyBottomAndWalksOverEqualValues)
{
    // Peak at 100 with plateaus on both flanks; valley bottoms at 84 and 117, where the values rise again.
    const int n = 220;
    Eigen::VectorXd data = Eigen::VectorXd::Constant(n, 400.0);
    const std::vector<std::pair<int, double>> flank = {{100, 3000}, {99, 2500}, {98, 2000}, {97, 2000}, {96, 2000},
                                                       {95, 1500}, {94, 1200}, {93, 1200}, {92, 900},  {91, 700},
                                                       {90, 600},  {89, 500},  {88, 400},  {87, 300},  {86, 300},
                                                       {85, 250},  {84, 200},  {83, 260},  {82, 320}};
    for (const auto &point : flank)
        data[point.first] = point.second;
    for (int i = 101; i <= 117; ++i)
        data[i] = std::max(150.0, 3000.0 - 180.0 * (i - 100));
    data[104] = data[103]; // an equal neighbour on the right flank
    data[118] = 300;
    data[119] = 350;
    const CwtPeakList peaks = findPeaksCwt(data, arange(1, 30), 1.0);
    ASSERT_TRUE(contains(peaks.positions, 100));
    int j = 0;
    while (peaks.positions[j] != 100)
        ++j;
    // Expected bounds read off the data: the first rise when walking outwards from the peak.
    int left = 100;
    while (left > 0 && !(data[left - 1] > data[left]))
        --left;
    int right = 100;
    while (right < n - 1 && !(data[right + 1] > data[right]))
        ++right;
    EXPECT_EQ(left, 84);
    EXPECT_EQ(right, 117);
    EXPECT_EQ(peaks.leftBounds[j], left);
    EXPECT_EQ(peaks.rightBounds[j], right);
}

TEST(WaveletPeaks, syntheticSpectraFindEveryTruePeakAndNoNoise)
{
    ASSERT_TRUE(waveletPeaksReference().ok());
    for (const std::string tag : {"synthA", "synthB"}) {
        for (double threshold : {800.0, 1000.0}) {
            SCOPED_TRACE(tag + " threshold " + std::to_string(threshold));
            const Eigen::VectorXd data = waveletPeaksReference().vector(tag);
            const Eigen::VectorXi truth = waveletPeaksReference().intVector(tag + "_true");
            ASSERT_GT(data.size(), 0);
            const CwtPeakList peaks = findPeaksCwt(data, arange(1, 30), threshold);
            ASSERT_EQ(peaks.heights.size(), peaks.positions.size());
            ASSERT_EQ(peaks.leftBounds.size(), peaks.positions.size());
            ASSERT_EQ(peaks.rightBounds.size(), peaks.positions.size());
            for (Eigen::Index k = 0; k < truth.size(); ++k) {
                const bool found = ((peaks.positions.array() - truth[k]).abs() <= 1).any();
                EXPECT_TRUE(found) << "true peak at " << truth[k];
            }
            for (Eigen::Index j = 0; j < peaks.positions.size(); ++j) {
                const int p = peaks.positions[j];
                EXPECT_LE((truth.array() - p).abs().minCoeff(), 1) << "peak found on noise at " << p;
                EXPECT_LT(peaks.leftBounds[j], p);
                EXPECT_GT(peaks.rightBounds[j], p);
                if (j > 0) {
                    EXPECT_LT(peaks.positions[j - 1], p);
                }
            }
        }
    }
}

TEST(WaveletPeaks, looselyAgreesWithScipyOnSeparatedPeaks)
{
    ASSERT_TRUE(waveletPeaksReference().ok());
    for (const std::string tag : {"synthA", "synthB"}) {
        SCOPED_TRACE(tag);
        const Eigen::VectorXd data = waveletPeaksReference().vector(tag);
        const Eigen::VectorXi truth = waveletPeaksReference().intVector(tag + "_true");
        const Eigen::VectorXi scipyPeaks = waveletPeaksReference().intVector(tag + "_scipy");
        const CwtPeakList peaks = findPeaksCwt(data, arange(1, 30), 800.0);
        // scipy's ridge and noise rules differ: compare only its peaks that lie on a true peak.
        for (Eigen::Index k = 0; k < truth.size(); ++k) {
            const Eigen::Index nearest = ((scipyPeaks.array() - truth[k]).abs()).minCoeff();
            ASSERT_LE(nearest, 3) << "scipy misses " << truth[k];
            for (Eigen::Index s = 0; s < scipyPeaks.size(); ++s) {
                if (std::abs(scipyPeaks[s] - truth[k]) <= 3) {
                    EXPECT_LE((peaks.positions.array() - scipyPeaks[s]).abs().minCoeff(), 2) << scipyPeaks[s];
                }
            }
        }
    }
}

TEST(WaveletPeaks, concurrentCallsAgreeWithASingleCall)
{
    ASSERT_TRUE(waveletPeaksReference().ok());
    const Eigen::VectorXd data = waveletPeaksReference().vector("synthA");
    const CwtPeakList expected = findPeaksCwt(data, arange(1, 30), 800.0);
    std::vector<CwtPeakList> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&results, &data, t] { results[t] = findPeaksCwt(data, arange(1, 30), 800.0); });
    for (std::thread &thread : threads)
        thread.join();
    for (const CwtPeakList &result : results) {
        EXPECT_EQ(result.positions, expected.positions);
        EXPECT_EQ(result.heights, expected.heights);
        EXPECT_EQ(result.leftBounds, expected.leftBounds);
        EXPECT_EQ(result.rightBounds, expected.rightBounds);
    }
}

TEST(WaveletPeaks, tiesTakeTheSmallestModeColumnAndTheFirstLargestCoefficient)
{
    const int n = 40;
    const Eigen::VectorXd data = gaussianPeak(n, 20, 100, 2, 0); // the only local maximum is at 20
    struct Case {
        const char *what;
        std::vector<int> columns;   // ridge from row 1
        int expectedLeft, expectedRight;
    };
    // Row 2 holds a hump topped by 5 at column 21 (valleys 17 and 25), row 4 one topped by 5 at
    // column 20 (valleys 13 and 27). Searched around column 20, they give bounds 18/25 and 14/27.
    const std::vector<Case> cases = {
        // Ridge points (2,21) and (4,20) tie at 5: the first, row 2, gives the bounds.
        {"columns 20 and 21 twice each: the mode is 20", {20, 21, 21, 20}, 18, 25},
        // Largest ridge coefficient 4.75 at (4,21): row 4 gives the bounds; the peak comes from row 2.
        {"the same columns in the other order", {21, 20, 20, 21}, 14, 27},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Eigen::MatrixXd transform = Eigen::MatrixXd::Constant(6, n, -1.0);
        const RidgeLine ridge = ridgeOf(1, c.columns);
        for (int k = 0; k < ridge.size(); ++k)
            transform(ridge.rows[k], ridge.columns[k]) = 1.0;
        for (int col = 18; col <= 24; ++col)
            transform(2, col) = 5.0 - 0.5 * std::abs(col - 21);
        for (int col = 14; col <= 26; ++col)
            transform(4, col) = 5.0 - 0.25 * std::abs(col - 20);
        const RidgePeakLists lists = locatePeaksOnRidges(data, {ridge}, transform);
        // Had the mode been 21, the search on its first row would find peak 21, which is no local maximum.
        ASSERT_EQ(lists.size(), 1);
        EXPECT_EQ(lists.peaks[0], 20);
        EXPECT_EQ(lists.leftBounds[0], c.expectedLeft);
        EXPECT_EQ(lists.rightBounds[0], c.expectedRight);
    }
}
