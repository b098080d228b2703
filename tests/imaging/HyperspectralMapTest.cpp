// The hyperspectral map without a window: colour maps, the value of a point, the scaling to colour
// indices, the layout of a scan group from the record store, the smoothing against python3-opencv
// and the exports.
#include "imaging/scan/HyperspectralMap.h"
#include "ScanGroupFixture.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>

using namespace HyperspectralMap;

namespace {

// One expected entry of a colour table: the map's number, the position in the table and the colour
// there.
struct RgbCase
{
    int map;
    int index;
    QRgb colour;
};

class HyperspectralMapStoreTest : public ::testing::Test
{
protected:
    // The axis type is fixed before each test, so the values read from the store do not depend on
    // a setting left by something else.
    void SetUp() override { settings.store()->setXAxisType(1); }
    // A smoothing range of 0 leaves the image at one pixel per cell, so tests can compare pixels
    // with cells directly.
    MapSettings intensityAt(double x) const
    {
        MapSettings s;
        s.position = x;
        s.smoothRange = 0;
        return s;
    }

    // The sandbox is declared before the store, so it is in place when the store is built and is
    // still there when the store is destroyed.
    SettingsSandbox settings;
    DataSource store;
};

// The image as numbers Python reads back: width, height, then R G B of each pixel row by row.
QString writePixels(const QImage &image, const QString &path)
{
    std::vector<double> v{double(image.width()), double(image.height())};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            v.insert(v.end(), {double(qRed(p)), double(qGreen(p)), double(qBlue(p))});
        }
    return TestSupport::writeNumbers(path, v);
}

} // namespace

// Map 0 has four bands of 64 entries, in each of which one channel climbs or falls by 4 per entry.
// Entry 63 has green 63 × 4 = 252 and entry 64 starts the next band with 255; entry 127 has blue
// 255 − 63 × 4 = 3. In map 2 red is 1.7 times the index, cut off, so 149 gives 253 and 150 reaches
// 255. The unknown map 9 comes out grey like map 4.
TEST(HyperspectralMapColours, EntriesAtTheBandEdges)
{
    const RgbCase cases[] = {
        {0, 0, qRgb(0, 0, 255)},       {0, 63, qRgb(0, 252, 255)},    {0, 64, qRgb(0, 255, 255)},
        {0, 127, qRgb(0, 255, 3)},     {0, 128, qRgb(0, 255, 0)},     {0, 191, qRgb(252, 255, 0)},
        {0, 192, qRgb(255, 255, 0)},   {0, 255, qRgb(255, 3, 0)},     {1, 0, qRgb(0, 0, 0)},
        {1, 200, qRgb(200, 0, 0)},     {2, 100, qRgb(170, 100, 0)},   {2, 149, qRgb(253, 149, 0)},
        {2, 150, qRgb(255, 150, 0)},   {2, 255, qRgb(255, 255, 0)},   {3, 77, qRgb(0, 0, 77)},
        {4, 77, qRgb(77, 77, 77)},     {9, 5, qRgb(5, 5, 5)},
    };
    for (const RgbCase &c : cases) {
        const QVector<QRgb> table = colourTable(c.map);
        // A short table would make the indexing below invalid, so the size is asserted first.
        ASSERT_EQ(table.size(), 256);
        EXPECT_EQ(table[c.index], c.colour) << "map " << c.map << " entry " << c.index;
        EXPECT_EQ(qAlpha(table[c.index]), 255);
    }
}

TEST(HyperspectralMapColours, TheBarRunsFromTheTopOfTheScaleOnTheLeft)
{
    const QImage bar = colourBar(colourTable(1));
    ASSERT_EQ(bar.size(), QSize(256, 1));
    EXPECT_EQ(bar.format(), QImage::Format_Indexed8);
    // Position and index run in opposite directions: pixel 0 holds index 255 and pixel 255 holds
    // index 0.
    for (int k : {0, 1, 128, 255})
        EXPECT_EQ(bar.pixelIndex(k, 0), 255 - k);
    EXPECT_EQ(bar.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(bar.pixel(255, 0), qRgb(0, 0, 0));
}

TEST(HyperspectralMapValues, PeakIntensityTakesTheSampleBeforeThePosition)
{
    const QVector<double> x{100, 110, 120, 130};
    const QVector<double> y{1, 2, 3, 4};
    struct Case
    {
        double position;
        bool found;
        double value;
    } cases[] = {{110, true, 1}, {110.5, true, 2}, {130, true, 3}, {100, false, 0}, {99, false, 0}, {131, false, 0}};
    for (const Case &c : cases) {
        double v = -1;
        EXPECT_EQ(peakIntensity(x, y, c.position, &v), c.found) << c.position;
        // The value is compared only when one was found; what the output holds after a miss is not
        // pinned down.
        if (c.found) {
            EXPECT_EQ(v, c.value) << c.position;
        }
    }
    double v = -1;
    EXPECT_FALSE(peakIntensity({130, 120, 110}, {1, 2, 3}, 115, &v)) << "a falling axis";
    EXPECT_FALSE(peakIntensity({100}, {1}, 100, &v)) << "a single sample";
    EXPECT_FALSE(peakIntensity({}, {}, 100, &v));
    // Arrays of unequal length must be turned down rather than read past the shorter one.
    EXPECT_FALSE(peakIntensity({100, 110, 120}, {1}, 115, &v)) << "fewer intensities than x";
}

// The area is the sum of step width times absolute intensity, less a trapezoid baseline, and never
// below zero. In the first case samples 2 to 5 give 20 + 40 + 25 + 15 = 100. The edges are 11 and
// 16, so the baseline takes 4 × 27 / 2 = 54 and leaves 46. With edges of 100 around two samples of
// 1, the total 2 − 200 ends at 0.
TEST(HyperspectralMapValues, PeakAreaAgreesWithNumpy)
{
    struct Case
    {
        const char *name;
        QVector<double> x;
        QVector<double> y;
        double start;
        double end;
    } cases[] = {
        {"a peak on a sloping baseline", {0, 1, 2, 3, 4, 5, 6, 7}, {10, 11, 20, 40, 25, 15, 16, 17}, 1.5, 5.5},
        {"start at or beyond every x", {0, 1, 2}, {5, 6, 7}, 2, 4},
        {"nothing after end", {0, 1, 2, 3}, {2, 8, 9, 3}, 0.5, 10},
        {"zero at the left edge passes the choice on", {0, 1, 2, 3, 4, 5}, {0, 0, 30, 40, 0, 12}, -0.5, 3.5},
        {"zero at the right edge passes the choice on", {0, 1, 2, 3, 4, 5}, {4, 5, 30, 0, 0, 7}, 0.5, 2.5},
        {"negative intensities count as their size", {0, 1, 2, 3, 4}, {1, -20, -30, 1, 1}, 0.5, 2.5},
        {"a baseline above the peak", {0, 1, 2, 3}, {100, 1, 1, 100}, 0.5, 2.5},
        {"uneven spacing", {0, 0.5, 2, 2.25, 4, 7}, {3, 9, 14, 12, 6, 2}, 0.2, 4.5},
    };
    const QString dir = TestSupport::makeTempDir("peakarea");
    // An independent calculation with array operations in place of a loop. A zero edge intensity
    // counts as not found, so the search goes on to the next non-zero one. If none exists the edge
    // is 0.
    const QString script = R"(
import sys
import numpy as np
x = np.loadtxt(sys.argv[1], ndmin=1)
y = np.loadtxt(sys.argv[2], ndmin=1)
start, end = float(sys.argv[3]), float(sys.argv[4])
inside = np.nonzero(x > start)[0]
if len(x) == 0 or len(inside) == 0:
    print(0.0)
    sys.exit(0)
before = np.where(inside > 0, y[np.maximum(inside - 1, 0)], 0.0)
nonzero = np.nonzero(before != 0)[0]
left = before[nonzero[0]] if len(nonzero) else 0.0
after = inside[x[inside] > end]
nonzero = np.nonzero(y[after] != 0)[0]
right = y[after][nonzero[0]] if len(nonzero) else 0.0
within = inside[(x[inside] <= end) & (inside > 0)]
total = np.sum((x[within] - x[within - 1]) * np.abs(y[within]))
print(repr(max(0.0, total - (end - start) * (left + right) * 0.5)))
)";
    for (const Case &c : cases) {
        // Both files are overwritten for each case, which works because the script has finished
        // before the next case begins.
        const QString xs = TestSupport::writeNumbers(dir + "/x.txt", std::vector<double>(c.x.begin(), c.x.end()));
        const QString ys = TestSupport::writeNumbers(dir + "/y.txt", std::vector<double>(c.y.begin(), c.y.end()));
        // Seventeen significant digits carry a double through text without loss, so both sides
        // work with the same limits.
        const std::vector<double> expected = TestSupport::pythonNumbers(
            script, {xs, ys, QString::number(c.start, 'g', 17), QString::number(c.end, 'g', 17)});
        ASSERT_EQ(expected.size(), 1u) << c.name;
        // The two sides may add in a different order, so a tiny rounding difference is allowed.
        EXPECT_NEAR(peakArea(c.x, c.y, c.start, c.end), expected[0], 1e-9) << c.name;
    }
    EXPECT_EQ(peakArea({}, {}, 0, 1), 0.0);
    // Samples count as inside only when x is strictly greater than the start, so starting at the
    // last x leaves none.
    EXPECT_EQ(peakArea({0, 1, 2}, {5, 6, 7}, 2, 4), 0.0) << "start at the last x";
    // Worked: samples 1..3 inside (0.5, 3.5], left = y[0] = 2, nothing after: 1·(8 + 9 + 3) − 3·(2 + 0)/2.
    EXPECT_DOUBLE_EQ(peakArea({0, 1, 2, 3}, {2, 8, 9, 3}, 0.5, 3.5), 20.0 - 3.0);
}

// Inside the range the index is (value − minimum) × 256 / (maximum − minimum) − 1, cut off and
// held within 0 to 255. For 500 on a scale of 0 to 1000 that is 128 − 1 = 127. For 7 it is 1.79 −
// 1, which becomes 0. The bottom of the scale would give −1 and is raised to 0.
TEST(HyperspectralMapScale, IndicesAndLabelsPerMode)
{
    struct Case
    {
        const char *name;
        ScaleMode mode;
        // The extremes of the data matter only to the automatic mode. The maximised cases pass 9
        // and 1 and still expect the fixed scale from 0 to 65535.
        double runMax;
        double runMin;
        // The custom limits may be equal or the wrong way round. The labels show them as entered,
        // and values beyond both limits still get an end colour: with maximum 3 and minimum 10, a
        // value of 50 gives 255.
        int customMax;
        int customMin;
        double value;
        int index;
        int labelMax;
        // The middle label is the mean of the two ends, cut off: 3 and 10 give 6, and 0 and 65535
        // give 32767.
        int labelMid;
        int labelMin;
    } cases[] = {
        {"automatic, all equal", ScaleMode::Automatic, 5, 5, 0, 0, 5, 0, 5, 5, 5},
        {"automatic, bottom", ScaleMode::Automatic, 1000, 0, 0, 0, 0, 0, 1000, 500, 0},
        {"automatic, middle", ScaleMode::Automatic, 1000, 0, 0, 0, 500, 127, 1000, 500, 0},
        {"automatic, top", ScaleMode::Automatic, 1000, 0, 0, 0, 1000, 255, 1000, 500, 0},
        {"automatic, first step", ScaleMode::Automatic, 1000, 0, 0, 0, 7, 0, 1000, 500, 0},
        {"custom, max equal to min, below", ScaleMode::Custom, 0, 0, 10, 10, 5, 0, 10, 10, 10},
        {"custom, max equal to min, above", ScaleMode::Custom, 0, 0, 10, 10, 20, 255, 10, 10, 10},
        {"custom, max below min", ScaleMode::Custom, 0, 0, 3, 10, 50, 255, 3, 6, 10},
        {"custom, below the range", ScaleMode::Custom, 0, 0, 200, 100, 50, 0, 200, 150, 100},
        {"custom, above the range", ScaleMode::Custom, 0, 0, 200, 100, 250, 255, 200, 150, 100},
        {"custom, inside", ScaleMode::Custom, 0, 0, 200, 100, 150, 127, 200, 150, 100},
        {"maximised, full scale", ScaleMode::Maximised, 9, 1, 0, 0, 65535, 255, 65535, 32767, 0},
        {"maximised, half scale", ScaleMode::Maximised, 9, 1, 0, 0, 32767, 126, 65535, 32767, 0},
        {"maximised, 70000 from an 18-bit device", ScaleMode::Maximised, 9, 1, 0, 0, 70000, 255, 65535, 32767, 0},
        {"maximised, below zero", ScaleMode::Maximised, 9, 1, 0, 0, -5, 0, 65535, 32767, 0},
        {"maximised, far below zero", ScaleMode::Maximised, 9, 1, 0, 0, -70000, 0, 65535, 32767, 0},
        {"maximised, not a number", ScaleMode::Maximised, 9, 1, 0, 0, std::nan(""), 0, 65535, 32767, 0},
    };
    for (const Case &c : cases) {
        const Scale s = scaleFor(c.mode, c.runMax, c.runMin, c.customMax, c.customMin);
        EXPECT_EQ(s.maximum, c.labelMax) << c.name;
        EXPECT_EQ(s.middle, c.labelMid) << c.name;
        EXPECT_EQ(s.minimum, c.labelMin) << c.name;
        // The index comes from the scale just checked, so a wrong scale shows up in the label
        // checks before it shows here. In the maximised mode 32767 gives 127.998 − 1, so 126 and
        // not 127.
        EXPECT_EQ(colourIndex(c.value, c.mode, s), c.index) << c.name;
    }
}

TEST_F(HyperspectralMapStoreTest, CellsFollowRowAndColumnFromTheTopLeft)
{
    // 3 × 4, level 100 × row + 10 × column, so the value at 125 is that + 2.
    const ScanGroup g = appendScanGroup(store, 3, 4, [](int r, int c) { return 100.0 * r + 10.0 * c; });
    const MapResult map = buildMap(store, g.id, intensityAt(125));
    ASSERT_TRUE(map.made);
    EXPECT_EQ(map.rows, 3);
    EXPECT_EQ(map.columns, 4);
    // Members are the stored points and values are those that yielded a number. They agree here
    // because every point is complete.
    EXPECT_EQ(map.memberCount, 12);
    EXPECT_EQ(map.valueCount, 12);
    ASSERT_EQ(map.values.size(), 12);
    // The loops count from 0 while rows and columns in the store count from 1, hence the + 1 in
    // the expected value. The + 2 is the rise of the test spectrum up to the sample at 120, the
    // one before 125.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(map.values[r * 4 + c], 100.0 * (r + 1) + 10.0 * (c + 1) + 2) << r << "," << c;
    // Automatic scale over 112 … 342: labels 342, 227, 112.
    EXPECT_EQ(map.scale.maximum, 342);
    // The mean of 342 and 112 is exactly 227, so no rounding is involved.
    EXPECT_EQ(map.scale.middle, 227);
    EXPECT_EQ(map.scale.minimum, 112);
    // First cell the lowest colour, last the highest; index of 212 = (100·256)/230 − 1 = 110.
    EXPECT_EQ(map.indices[0], 0);
    EXPECT_EQ(map.indices[11], 255);
    // Cell 4 is the first cell of the second row, since cells are stored row by row with four
    // columns. It holds 212.
    EXPECT_EQ(map.indices[4], 110);
    // QSize takes the width first, so the columns come before the rows.
    ASSERT_EQ(map.image.size(), QSize(4, 3));
    EXPECT_EQ(map.image.format(), QImage::Format_RGB888);
    const QVector<QRgb> table = colourTable(0);
    EXPECT_EQ(map.image.pixel(0, 0), table[0]);
    EXPECT_EQ(map.image.pixel(3, 2), table[255]);
    EXPECT_EQ(map.image.pixel(0, 1), table[110]);
}

TEST_F(HyperspectralMapStoreTest, PointsWithoutARecordOrAUsableAxisLeaveTheirOwnCellsEmpty)
{
    // (2, 2) was never stored; (1, 3) holds an axis of one sample.
    const QUuid group = appendScanGroupRecord(store);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c) {
            // The point is left out of the store altogether, so this cell has no record at all.
            if (r == 2 && c == 2)
                continue;
            // The point in row 1, column 3 does have a record, but an axis with one sample has no
            // interval in which 125 could lie.
            appendScanPoint(store, group, r, c, r == 1 && c == 3 ? scanPointArrays(5, {100}) : scanPointArrays(10.0 * c));
        }
    const MapResult map = buildMap(store, group, intensityAt(125));
    ASSERT_TRUE(map.made);
    // The point with the short axis counts as a member but not as a value: 12 cells less the
    // missing one make 11, and less the unusable one 10.
    EXPECT_EQ(map.memberCount, 11);
    EXPECT_EQ(map.valueCount, 10);
    EXPECT_FALSE(map.hasValue(1 * 4 + 1));
    EXPECT_FALSE(map.hasValue(0 * 4 + 2));
    // An empty cell gets index 0, the same as the lowest value. Only hasValue() tells the two
    // apart.
    EXPECT_EQ(map.indices[1 * 4 + 1], 0);
    EXPECT_EQ(map.indices[0 * 4 + 2], 0);
    // The neighbours keep their own columns: (2, 3) still holds column 3's value.
    EXPECT_TRUE(map.hasValue(1 * 4 + 2));
    EXPECT_EQ(map.values[1 * 4 + 2], 32.0);
    EXPECT_EQ(map.values[0 * 4 + 3], 42.0);
    // An empty cell leaves an empty field, so later columns keep their place, and each row ends
    // with a comma.
    EXPECT_EQ(csvText(map), "12,22,,42,\n12,,32,42,\n12,22,32,42,\n");
}

TEST_F(HyperspectralMapStoreTest, AScanStoppedInItsLastRowKeepsTheFullWidth)
{
    // The last function decides which points are stored: all of rows 1 and 2, but only columns 1
    // and 2 of row 3, which makes 4 + 4 + 2 = 10.
    const ScanGroup g = appendScanGroup(
        store, 3, 4, [](int r, int c) { return double(r * c); }, [](int r, int c) { return r < 3 || c <= 2; });
    const MapResult map = buildMap(store, g.id, intensityAt(125));
    ASSERT_TRUE(map.made);
    EXPECT_EQ(map.rows, 3);
    // The width must come from the widest row. Taking it from the last one would give 2 and shift
    // every cell.
    EXPECT_EQ(map.columns, 4);
    EXPECT_EQ(map.valueCount, 10);
    EXPECT_TRUE(map.hasValue(2 * 4 + 1));
    EXPECT_FALSE(map.hasValue(2 * 4 + 2));
    EXPECT_FALSE(map.hasValue(2 * 4 + 3));
    EXPECT_EQ(map.values[2 * 4 + 1], 8.0);
}

TEST_F(HyperspectralMapStoreTest, PeakAreaOverTheGroup)
{
    const ScanGroup g = appendScanGroup(store, 1, 2, [](int, int c) { return 10.0 * c; });
    // The position plays no part in a peak area, so any number will do here.
    MapSettings s = intensityAt(0);
    s.quantity = Quantity::PeakArea;
    s.start = 105;
    s.end = 140;
    const MapResult map = buildMap(store, g.id, s);
    ASSERT_TRUE(map.made);
    // Samples 110 … 140 inside, left = y(100) = l, nothing after: 10·(4l + 10) − 35·l/2 = 22.5·l + 100.
    EXPECT_DOUBLE_EQ(map.values[0], 325.0);
    EXPECT_DOUBLE_EQ(map.values[1], 550.0);
}

TEST_F(HyperspectralMapStoreTest, NoGroupOrAnEmptyGroupMakesNoMap)
{
    // With another group in the store, a refusal below cannot be explained by the store being
    // empty.
    appendScanGroup(store, 2, 2, [](int, int) { return 1.0; });
    EXPECT_FALSE(buildMap(store, QUuid(), intensityAt(125)).made);
    EXPECT_FALSE(buildMap(store, QUuid::createUuid(), intensityAt(125)).made);
    // This group has its own record but no points, unlike the two ids above, which match no group.
    const QUuid lonely = appendScanGroupRecord(store);
    const MapResult map = buildMap(store, lonely, intensityAt(125));
    EXPECT_FALSE(map.made);
    EXPECT_EQ(map.columns, 0);
    EXPECT_EQ(csvText(map), QString());
}

// The map's size comes from the highest row and column in use, so a single absurd row number would
// ask for billions of cells. Such a point is dropped as a whole: its column 3 does not widen the
// map either.
TEST_F(HyperspectralMapStoreTest, ARowOrColumnBeyondAnyScanHasNoPlace)
{
    const QUuid group = appendScanGroupRecord(store);
    appendScanPoint(store, group, 1, 1, scanPointArrays(5));
    appendScanPoint(store, group, 2000000000, 3, scanPointArrays(5));
    const MapResult map = buildMap(store, group, intensityAt(125));
    ASSERT_TRUE(map.made);
    EXPECT_EQ(map.rows, 1);
    EXPECT_EQ(map.columns, 1);
}

TEST(HyperspectralMapSmoothing, KernelAndSize)
{
    // A Gaussian kernel in OpenCV needs an odd side, so an even range goes up by one: 2 gives 3,
    // while 3 stays 3. A result of 0 stands for no smoothing, which follows when the range or the
    // level is not positive.
    EXPECT_EQ(kernelSide(2, 1), 3);
    EXPECT_EQ(kernelSide(3, 1), 3);
    EXPECT_EQ(kernelSide(1, 1), 1);
    EXPECT_EQ(kernelSide(0, 1), 0);
    EXPECT_EQ(kernelSide(2, 0), 0);
    EXPECT_EQ(kernelSide(-3, 2), 0);

    QVector<MapPoint> points;
    // Each spectrum holds the product of row and column in its first two samples, so position 115
    // picks that product.
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c)
            points.append({r, c, {100, 110, 120}, {double(r * c), double(r * c), 0}});
    MapSettings s;
    s.position = 115;
    // Each pair has one setting that is not positive, and that alone must keep the image at one
    // pixel per cell.
    for (const auto &rl : {std::pair<int, int>{0, 1}, {2, 0}, {-1, 3}}) {
        s.smoothRange = rl.first;
        s.smoothLevel = rl.second;
        EXPECT_EQ(buildMap(points, s).image.size(), QSize(3, 2)) << rl.first << " " << rl.second;
    }
    s.smoothRange = 1;
    s.smoothLevel = 1;
    // Smoothing enlarges the image ten times in both directions, even with a kernel of side 1 that
    // blurs nothing.
    EXPECT_EQ(buildMap(points, s).image.size(), QSize(30, 20));
}

TEST(HyperspectralMapSmoothing, EqualsOpenCvInPython)
{
    QVector<MapPoint> points;
    // The remainder makes neighbouring cells differ irregularly, so a mirrored or swapped image
    // would not match by chance.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            points.append({r, c, {100, 110, 120}, {double((r * 7 + c * 13) % 17), 0, 0}});
    MapSettings s;
    s.position = 105;
    // The maps are built unsmoothed, because the smoothing is called separately below on the very
    // image that Python also receives.
    s.smoothRange = 0;
    const QString dir = TestSupport::makeTempDir("smooth");
    // The order matters: the image is enlarged first and blurred afterwards, so the kernel side
    // counts pixels of the enlarged image. For map 0 both steps take place in HSV and the result
    // is converted back at the end.
    const QString script = R"(
import sys
import numpy as np
import cv2
v = np.loadtxt(sys.argv[1])
w, h = int(v[0]), int(v[1])
rgb = v[2:].reshape(h, w, 3).astype(np.uint8)
side, level, hsv = int(sys.argv[2]), float(sys.argv[3]), sys.argv[4] == '1'
m = rgb[:, :, ::-1].copy()
if hsv:
    m = cv2.cvtColor(m, cv2.COLOR_RGB2HSV)
m = cv2.resize(m, (w * 10, h * 10), interpolation=cv2.INTER_LANCZOS4)
m = cv2.GaussianBlur(m, (side, side), level, sigmaY=0, borderType=cv2.BORDER_DEFAULT)
if hsv:
    m = cv2.cvtColor(m, cv2.COLOR_HSV2RGB)
out = m[:, :, ::-1]
print(out.shape[1], out.shape[0], ' '.join(str(int(b)) for b in out.reshape(-1)))
)";
    struct Case
    {
        int map;
        int range;
        int level;
    } cases[] = {{0, 2, 2}, {0, 5, 1}, {2, 4, 3}, {4, 1, 1}};
    for (const Case &c : cases) {
        s.colourMap = c.map;
        const MapResult plain = buildMap(points, s);
        ASSERT_EQ(plain.image.size(), QSize(4, 3));
        // Python reads the finished pixels rather than the spectra, so a difference found here can
        // only come from the smoothing.
        const QString pixels = writePixels(plain.image, dir + "/map.txt");
        const QImage smoothed = smoothImage(plain.image, c.range, c.level, c.map);
        const std::vector<double> expected = TestSupport::pythonNumbers(
            script, {pixels, QString::number(kernelSide(c.range, c.level)), QString::number(c.level),
                     c.map == 0 ? "1" : "0"});
        // The output is the width and height followed by three channels for each of 40 × 30
        // pixels. Checking the length first keeps the indexing below within range.
        ASSERT_EQ(expected.size(), size_t(2 + 40 * 30 * 3)) << "map " << c.map;
        ASSERT_EQ(smoothed.size(), QSize(int(expected[0]), int(expected[1])));
        // Mismatches are counted so that a failure gives one message per case and not one for each
        // pixel.
        int differing = 0;
        for (int y = 0; y < smoothed.height(); ++y)
            for (int x = 0; x < smoothed.width(); ++x) {
                const QRgb p = smoothed.pixel(x, y);
                // Skips the two size numbers, then three per pixel: pixel (1, 0) starts at 5.
                const size_t at = 2 + 3 * size_t(y * smoothed.width() + x);
                if (qRed(p) != expected[at] || qGreen(p) != expected[at + 1] || qBlue(p) != expected[at + 2])
                    ++differing;
            }
        // Not even a difference of one level in one channel is accepted.
        EXPECT_EQ(differing, 0) << "map " << c.map << " range " << c.range << " level " << c.level;
    }
}

// A preview of 400 × 300 over 3 rows and 4 columns has cells of 100 × 100, so 99.9 is still in
// cell 0 and 100 is in cell 1. The far edge belongs to the preview: 400 would compute column 4 and
// is held at 3. Anything beyond it, such as 401 or 300.5, is outside.
TEST(HyperspectralMapPick, CellsUnderThePreviewWithTheEdgesClamped)
{
    struct Case
    {
        double x;
        double y;
        bool inside;
        int row;
        int column;
    } cases[] = {{0, 0, true, 0, 0},       {399.9, 0, true, 0, 3},   {400, 0, true, 0, 3},
                 {400, 300, true, 2, 3},   {100, 100, true, 1, 1},   {99.9, 99.9, true, 0, 0},
                 {-0.1, 10, false, 0, 0},  {10, 300.5, false, 0, 0}, {401, 10, false, 0, 0}};
    for (const Case &c : cases) {
        int row = -1;
        int column = -1;
        EXPECT_EQ(cellAt(c.x, c.y, 400, 300, 3, 4, &row, &column), c.inside) << c.x << "," << c.y;
        // Row and column are compared only for points inside; for the others the table's zeros are
        // placeholders.
        if (c.inside) {
            EXPECT_EQ(row, c.row) << c.x << "," << c.y;
            EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        }
    }
    int row = 0;
    int column = 0;
    // A map without cells has nothing to pick, even for a point within the preview.
    EXPECT_FALSE(cellAt(1, 1, 400, 300, 0, 0, &row, &column));
}

TEST(HyperspectralMapExport, PathsAndFormats)
{
    EXPECT_EQ(csvPathFor("/tmp/a/map.png"), "/tmp/a/map.csv");
    EXPECT_EQ(csvPathFor("/tmp/a/map.jpeg"), "/tmp/a/map.csv");
    // Only a dot in the file name starts a suffix. The one in the folder name must survive, and
    // the name without a suffix gets one added.
    EXPECT_EQ(csvPathFor("/tmp/a.b/map"), "/tmp/a.b/map.csv");
    EXPECT_EQ(imageFormatFor("/tmp/x.png"), "PNG");
    // The suffix is compared without regard to case.
    EXPECT_EQ(imageFormatFor("/tmp/x.PNG"), "PNG");
    // The suffix decides, not the whole path: a folder called png does not make the file a PNG.
    EXPECT_EQ(imageFormatFor("/tmp/png/x.jpg"), "JPG");
    EXPECT_EQ(imageFormatFor("/tmp/x.jpg"), "JPG");
}
