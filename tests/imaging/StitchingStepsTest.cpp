/*
 * Tests the steps of stitching one by one: naming tiles, telling content from blank ones, choosing
 * neighbour pairs, measuring the offset of a pair and solving for all positions. Inputs are built
 * so that the right answer is known beforehand, from counted dark pixels, descriptors at exact
 * distances or tiles cut at chosen places; numpy supplies the reference for the solver. The last
 * test chains the steps on real images, where names locate the files and their features feed the
 * offset search.
 */
#include "imaging/algorithms/StitchingSteps.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cmath>

using namespace StitchingSteps;

namespace {

// A 50 x 50 white tile (2500 pixels) with the first `dark` pixels, row by row, of grey `value`.
cv::Mat tileWithDark(int dark, int value)
{
    cv::Mat tile(50, 50, CV_8UC3, cv::Scalar(255, 255, 255));
    // Fills row by row: pixel 200 lands at row 4, column 0. `dark` must not exceed 2500, or the
    // index leaves the tile.
    for (int i = 0; i < dark; ++i)
        tile.at<cv::Vec3b>(i / 50, i % 50) = cv::Vec3b(uchar(value), uchar(value), uchar(value));
    return tile;
}

// Integer-valued descriptors (distances come out exact) with keypoints: query i matches training
// row i at distance `distances[i]`; query points are the training points shifted by `shift`.
struct Constructed
{
    // d1 and k1 are the query side, d2 and k2 the training side; row i of a matrix describes
    // keypoint i.
    cv::Mat d1, d2;
    std::vector<cv::KeyPoint> k1, k2;
};

Constructed construct(const std::vector<float> &distances, cv::Point2f shift)
{
    Constructed c;
    cv::RNG rng(12345);
    // Six extra training rows have no query made from them. Random rows lie roughly 97 apart (128
    // components from 0 to 20), far beyond the largest distance used here, 8, so each query's
    // nearest row is its own.
    const int train = int(distances.size()) + 6;
    c.d2.create(train, 128, CV_32F);
    for (int r = 0; r < train; ++r)
        for (int k = 0; k < 128; ++k)
            c.d2.at<float>(r, k) = float(rng.uniform(0, 21));
    // The remainder is taken before the addition, so x stays within 17 to 316 and y within 11 to
    // 210; r = 8 gives x = 17 + 328 % 300 = 45.
    for (int r = 0; r < train; ++r)
        c.k2.emplace_back(cv::Point2f(float(17 + 41 * r % 300), float(11 + 29 * (r * r) % 200)), 3.0f);
    c.d1.create(int(distances.size()), 128, CV_32F);
    for (int q = 0; q < int(distances.size()); ++q) {
        c.d2.row(q).copyTo(c.d1.row(q));
        // Changing a single component makes the Euclidean distance to the source row equal to that
        // change.
        c.d1.at<float>(q, 7) += distances[std::size_t(q)];
        c.k1.emplace_back(c.k2[std::size_t(q)].pt + shift, 3.0f);
    }
    return c;
}

} // namespace

TEST(StitchingSteps, TileNamesUseThePrefixUnchanged)
{
    // No separator is added, so a folder prefix must already end in a slash, and numbers are not
    // padded.
    EXPECT_EQ(tileName("/data/pan/", 1), "/data/pan/1.png");
    EXPECT_EQ(tileName("tile", 12), "tile12.png");
}

TEST(StitchingSteps, ContentNeedsMoreThanEightPercentDarkPixels)
{
    EXPECT_FALSE(isContentTile(tileWithDark(200, 0)));   // exactly 8 %
    EXPECT_TRUE(isContentTile(tileWithDark(201, 0)));    // one pixel more
    EXPECT_TRUE(isContentTile(tileWithDark(300, 170)));  // 170 is dark
    EXPECT_FALSE(isContentTile(tileWithDark(300, 171))); // 171 is not
    EXPECT_FALSE(isContentTile(cv::Mat()));
}

// Numbers are 1-based grid numbers and keep their gaps: with tile 2 blank in a 2 x 2 grid, 1-2 and
// 2-4 drop out and 1-3 and 3-4 remain. Row ends are not joined to the next row, so 2-3 never
// appears there.
TEST(StitchingSteps, PairsAreVerticalThenHorizontalRowByRow)
{
    struct Case
    {
        std::vector<unsigned char> mask;
        int rows, cols;
        std::vector<std::pair<int, int>> pairs;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, 2, 2, {{1, 3}, {2, 4}, {1, 2}, {3, 4}}},
        {{1, 1, 1}, 1, 3, {{1, 2}, {2, 3}}},
        {{1, 1, 1}, 3, 1, {{1, 2}, {2, 3}}},
        {{1, 0, 1, 1}, 2, 2, {{1, 3}, {3, 4}}},
        {{1, 1}, 2, 2, {}}, // a mask shorter than the grid: nothing
    };
    for (const Case &c : cases) {
        std::vector<std::pair<int, int>> got;
        for (const TilePair &p : candidatePairs(c.mask, c.rows, c.cols))
            got.emplace_back(p.first, p.second);
        EXPECT_EQ(got, c.pairs) << c.rows << "x" << c.cols;
    }
}

// The largest distance is 8, so a match counts only below 4. Replacing 3 by 4 leaves four matches
// and no offset, while 3.875 still makes five.
TEST(StitchingSteps, OffsetNeedsFiveMatchesUnderHalfTheLargestDistance)
{
    const cv::Point2f shift(123.25f, -7.5f);
    struct Case
    {
        const char *name;
        std::vector<float> distances; // the last, 8, is the largest
        bool found;
    };
    const Case cases[] = {
        {"five kept", {1, 0, 2, 1, 3, 8}, true},
        {"four kept", {1, 0, 2, 1, 8}, false},
        {"exactly half is dropped", {1, 0, 2, 1, 4, 8}, false},
        {"just under half is kept", {1, 0, 2, 1, 3.875f, 8}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Constructed k = construct(c.distances, shift);
        // A preset value shows that a failed search leaves the caller's offset alone.
        cv::Point2d offset(-1, -1);
        EXPECT_EQ(findOffset(offset, k.d1, k.d2, k.k1, k.k2), c.found);
        if (c.found) {
            EXPECT_NEAR(offset.x, shift.x, 1e-3);
            EXPECT_NEAR(offset.y, shift.y, 1e-3);
        } else {
            EXPECT_EQ(offset, cv::Point2d(-1, -1));
        }
    }
    cv::Point2d untouched(5, 5);
    EXPECT_FALSE(findOffset(untouched, cv::Mat(), cv::Mat(), {}, {}));
}

TEST(StitchingSteps, LeastSquaresEqualsNumpy)
{
    // A 2 x 3 grid's seven pairs (vertical, then horizontal) with slightly inconsistent offsets.
    const std::vector<int> first = {0, 1, 2, 0, 1, 3, 4};
    const std::vector<int> second = {3, 4, 5, 1, 2, 4, 5};
    // Each value is the position of the second tile minus that of the first. The loop does not
    // close: 0-1-4 gives 410 + 6.25 = 416.25, but 0-3-4 gives 5.5 + 399 = 404.5, so the solver has
    // to spread the error.
    const std::vector<double> offsets = {5.5, 6.25, 4.0, 410.0, 405.5, 399.0, 402.75};
    std::vector<double> positions;
    ASSERT_TRUE(leastSquaresPositions(first, second, offsets, 6, positions));
    QStringList args;
    for (std::size_t k = 0; k < first.size(); ++k)
        args << QString("%1,%2,%3").arg(first[k]).arg(second[k]).arg(offsets[k], 0, 'g', 17);
    const std::vector<double> want = TestSupport::pythonNumbers(R"(
import sys, numpy as np
rows = [a.split(',') for a in sys.argv[1:]]
A = np.zeros((len(rows), 5)); b = np.zeros(len(rows))
for k, (i, j, v) in enumerate(rows):
    i, j = int(i), int(j)
    if i >= 1: A[k, i - 1] = -1
    A[k, j - 1] = 1
    b[k] = float(v)
print(' '.join('%.17g' % p for p in np.linalg.lstsq(A, b, rcond=None)[0]))
)",
                                                                args);
    ASSERT_EQ(want.size(), 5u);
    // Six tiles give five positions, because tile 0 is fixed at zero and left out; positions[0]
    // belongs to tile 1.
    ASSERT_EQ(positions.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(positions[std::size_t(i)], want[std::size_t(i)], 1e-9) << i;
    // Tiles in two groups with no pair between them: singular, refused.
    EXPECT_FALSE(leastSquaresPositions({0, 2}, {1, 3}, {1.0, 2.0}, 4, positions));
}

TEST(StitchingSteps, SiftOffsetsOfTilesCutFromATextureAreWithinAPixel)
{
    // Python cuts three tiles from a smooth random texture: a left tile, its right neighbour
    // (x + 410, y + 6) and its lower neighbour (x - 4, y + 310), each 512 x 384.
    const QString dir = TestSupport::makeTempDir("tiles");
    bool ok = false;
    TestSupport::runPython(R"(
import sys, numpy as np, cv2
rng = np.random.default_rng(7)
base = rng.integers(0, 256, (200, 260, 3), dtype=np.uint8)
tex = cv2.resize(base, (1300, 1000), interpolation=cv2.INTER_CUBIC)
tex = cv2.GaussianBlur(tex, (0, 0), 1.2)
for n, (x, y) in enumerate([(100, 100), (510, 106), (96, 410)], start=1):
    cv2.imwrite(sys.argv[1] + '/%d.png' % n, tex[y:y + 384, x:x + 512])
)",
                           {dir}, &ok);
    ASSERT_TRUE(ok);
    std::vector<cv::KeyPoint> k[3];
    cv::Mat d[3];
    for (int n = 0; n < 3; ++n) {
        const cv::Mat tile = cv::imread(tileName(dir.toStdString() + "/", n + 1), cv::IMREAD_COLOR);
        ASSERT_TRUE(tileFeatures(tile, k[n], d[n]));
        ASSERT_GT(k[n].size(), 50u);
    }
    // An offset is the second tile's corner minus the first's: (510, 106) - (100, 100) = (410, 6).
    // The shared strips are 512 - 410 = 102 columns and 384 - 310 = 74 rows.
    cv::Point2d right, down;
    ASSERT_TRUE(findOffset(right, d[0], d[1], k[0], k[1]));
    EXPECT_NEAR(right.x, 410, 1.0);
    EXPECT_NEAR(right.y, 6, 1.0);
    ASSERT_TRUE(findOffset(down, d[0], d[2], k[0], k[2]));
    EXPECT_NEAR(down.x, -4, 1.0);
    EXPECT_NEAR(down.y, 310, 1.0);
}
