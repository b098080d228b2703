/*
 * Stitches small grids of tiles whose true positions are known and checks the size of the
 * panorama, the progress values and the Qt signals. The stitching tests make a temporary folder,
 * let Python fill it with numbered tiles, and pass on a path prefix with the grid size, so the
 * files must be on disk before a run starts. Two tests call StitchingRun directly through a helper
 * that gathers its callbacks into one result; the others drive AlgorithmClass and watch its
 * signals or meta-object.
 */
#include "imaging/algorithms/AlgorithmClass.h"
#include "imaging/algorithms/StitchingRun.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaMethod>
#include <QSignalSpy>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <vector>

namespace {

// Python cuts rows x cols tiles of 320 x 240 from a smooth random texture, 256 px apart in x and
// 192 in y (20 % overlap) with a few pixels of jitter, names them 1.png ... row by row, and prints
// the true extent of the layout (width, height). Tiles listed in argv[4] (comma-separated numbers)
// are left white (no content).
const char *const cutTiles = R"(
import sys, numpy as np, cv2
out, rows, cols = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
blank = set(int(n) for n in sys.argv[4].split(',') if n) if len(sys.argv) > 4 else set()
rng = np.random.default_rng(3)
base = rng.integers(0, 256, (160, 220, 3), dtype=np.uint8)
tex = cv2.GaussianBlur(cv2.resize(base, (1400, 1000), interpolation=cv2.INTER_CUBIC), (0, 0), 1.2)
xs, ys = [], []
for r in range(rows):
    for c in range(cols):
        n = r * cols + c + 1
        x = 40 + 256 * c + int(rng.integers(-3, 4))
        y = 40 + 192 * r + int(rng.integers(-3, 4))
        tile = tex[y:y + 240, x:x + 320].copy()
        if n in blank:
            tile[:] = 255
        cv2.imwrite(out + '/%d.png' % n, tile)
        xs.append(x); ys.append(y)
print(max(xs) + 320 - min(xs), max(ys) + 240 - min(ys))
)";

// Returns the two numbers the script prints, so callers assert a size of 2 before they go on. The
// seed is fixed, and jitter is drawn before a tile is blanked, so blanking does not move the
// layout. Up to 4 rows and 5 columns fit the 1400 x 1000 texture: a fifth row would start near 40
// + 192 * 4 = 808 and need 240 more, and numpy would silently cut it short.
std::vector<double> cut(const QString &dir, int rows, int cols, const QString &blank = QString())
{
    return TestSupport::pythonNumbers(cutTiles, {dir, QString::number(rows), QString::number(cols), blank});
}

struct StitchResult
{
    std::vector<int> progress;
    // Starts at -1 so that a run that never reports its count differs from one that reports 0.
    int content = -1;
    cv::Mat panorama;
    bool ok = false;
};

StitchResult run(bool grid, const std::string &prefix, int rows, int cols)
{
    StitchResult r;
    StitchingReport report;
    // Both callbacks hold references to the local r, so they must not be called after this
    // function returns.
    report.contentCounted = [&](int n) { r.content = n; };
    report.progress = [&](int v) { r.progress.push_back(v); };
    r.ok = grid ? StitchingRun::meanGrid(prefix, rows, cols, report, r.panorama)
                : StitchingRun::leastSquares(prefix, rows, cols, report, r.panorama);
    return r;
}

} // namespace

// For 3 x 3 the nominal extent is 2 * 256 + 320 = 832 by 2 * 192 + 240 = 624. Jitter can move
// either by up to 6 pixels, which is why the expected size comes from the script.
TEST(StitchingRun, ThreeByThreePanoramaHasTheTrueSize)
{
    const QString dir = TestSupport::makeTempDir("stitch");
    const std::vector<double> extent = cut(dir, 3, 3);
    ASSERT_EQ(extent.size(), 2u);
    const std::string prefix = dir.toStdString() + "/";
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "mean grid" : "least squares");
        const StitchResult r = run(grid, prefix, 3, 3);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.content, 9);
        EXPECT_EQ(r.panorama.type(), CV_8UC3);
        // The mean grid spaces the tiles evenly, so the jitter may widen its error a little.
        const double tolerance = grid ? 8 : 2;
        EXPECT_NEAR(r.panorama.cols, extent[0], tolerance);
        EXPECT_NEAR(r.panorama.rows, extent[1], tolerance);
    }
}

// With all three tiles holding content, progress rises by 1 per tile and, for least squares, by 5
// twice more: 3, 8, 13. The steps of 5 are not one per pair, since a 2 x 2 grid with four pairs
// also ends in just two of them.
TEST(StitchingRun, ProgressForThreeContentTiles)
{
    const QString dir = TestSupport::makeTempDir("stitch");
    ASSERT_EQ(cut(dir, 1, 3).size(), 2u);
    const std::string prefix = dir.toStdString() + "/";
    EXPECT_EQ(run(false, prefix, 1, 3).progress, (std::vector<int>{1, 2, 3, 8, 13}));
    EXPECT_EQ(run(true, prefix, 1, 3).progress, (std::vector<int>{1, 2, 3}));
    // An n x 1 column has only vertical pairs.
    const QString column = TestSupport::makeTempDir("stitch");
    ASSERT_EQ(cut(column, 3, 1).size(), 2u);
    const StitchResult c = run(false, column.toStdString() + "/", 3, 1);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.progress, (std::vector<int>{1, 2, 3, 8, 13}));
}

// Each failing run must still send exactly one image signal, with a null image, so a receiver is
// not left waiting. takeFirst empties the spy, which lets every later count of 1 refer to the
// latest run alone. The missing-tile run asks for 2 x 3 tiles while the folder holds only 1.png to
// 3.png.
TEST(StitchingRun, DegenerateRunsGiveANullImage)
{
    const QString dir = TestSupport::makeTempDir("stitch");
    ASSERT_EQ(cut(dir, 1, 3, "1,2,3").size(), 2u);
    AlgorithmClass algorithms(nullptr, nullptr);
    QSignalSpy images(&algorithms, &AlgorithmClass::sendStitchingImg);
    QSignalSpy counts(&algorithms, &AlgorithmClass::sendNumOfArr);
    // No content tile.
    algorithms.AutoStitching(dir.toStdString() + "/", 1, 3);
    ASSERT_EQ(images.count(), 1);
    EXPECT_TRUE(images.takeFirst().at(0).value<QImage>().isNull());
    EXPECT_EQ(counts.takeFirst().at(0).toInt(), 0);
    // A missing tile.
    algorithms.AutoStitching_all(dir.toStdString() + "/", 2, 3);
    ASSERT_EQ(images.count(), 1);
    EXPECT_TRUE(images.takeFirst().at(0).value<QImage>().isNull());
    // A single content tile: no pair.
    const QString one = TestSupport::makeTempDir("stitch");
    ASSERT_EQ(cut(one, 1, 3, "2,3").size(), 2u);
    algorithms.AutoStitching(one.toStdString() + "/", 1, 3);
    ASSERT_EQ(images.count(), 1);
    EXPECT_TRUE(images.takeFirst().at(0).value<QImage>().isNull());
}

TEST(StitchingRun, SignalsCarryThePanorama)
{
    const QString dir = TestSupport::makeTempDir("stitch");
    ASSERT_EQ(cut(dir, 2, 2).size(), 2u);
    AlgorithmClass algorithms(nullptr, nullptr);
    QSignalSpy images(&algorithms, &AlgorithmClass::sendStitchingImg);
    QSignalSpy positions(&algorithms, &AlgorithmClass::sendPosition);
    algorithms.AutoStitching(dir.toStdString() + "/", 2, 2);
    ASSERT_EQ(images.count(), 1);
    const QImage panorama = images.takeFirst().at(0).value<QImage>();
    EXPECT_FALSE(panorama.isNull());
    // Two columns span about 256 + 320 = 576 pixels, so 500 is a loose bound that a single
    // 320-pixel tile cannot reach.
    EXPECT_GT(panorama.width(), 500);
    std::vector<int> values;
    for (const QList<QVariant> &p : positions)
        values.push_back(p.at(0).toInt());
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 9, 14}));
}

// methodOffset skips what QObject declares. Qt's moc lists signals before slots, each in
// declaration order, so reordering declarations changes the method indexes and fails here.
// Signatures are normalised: a const reference reads like a plain value, while a non-const one
// keeps its &.
TEST(StitchingRun, MetaObjectDeclaresThreeSignalsAndFiveSlotsInOrder)
{
    AlgorithmClass algorithms(nullptr, nullptr);
    const QMetaObject *meta = algorithms.metaObject();
    QStringList methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    EXPECT_EQ(methods, QStringList({"sendStitchingImg(QImage)", "sendPosition(int)", "sendNumOfArr(int)",
                                    "setImg(cv::Mat)", "cvMat2QImage(cv::Mat)", "AutoStitching(std::string,int,int)",
                                    "AutoStitching_all(std::string,int,int)",
                                    "FindHBetter(cv::Point2d&,cv::Mat,cv::Mat,std::vector<cv::KeyPoint>,std::vector<"
                                    "cv::KeyPoint>)"}));
    for (int i = meta->methodOffset(); i < meta->methodOffset() + 3; ++i)
        EXPECT_EQ(meta->method(i).methodType(), QMetaMethod::Signal);
    for (int i = meta->methodOffset() + 3; i < meta->methodCount(); ++i)
        EXPECT_EQ(meta->method(i).methodType(), QMetaMethod::Slot);
}

TEST(StitchingRun, SetImgSharesThePixelsAndFindHBetterKeepsOpenCvFailuresInside)
{
    AlgorithmClass algorithms(nullptr, nullptr);
    EXPECT_TRUE(algorithms.image().empty());
    cv::Mat frame(4, 6, CV_8UC3, cv::Scalar(1, 2, 3));
    algorithms.setImg(frame);
    // Equal data pointers show that no deep copy was made, so later writes to the frame's pixels
    // also show in the stored image.
    EXPECT_EQ(algorithms.image().data, frame.data);

    // Descriptors of different lengths and types make FLANN throw; the slot answers false.
    std::vector<cv::KeyPoint> k1(6, cv::KeyPoint(1.f, 1.f, 1.f)), k2(6, cv::KeyPoint(2.f, 2.f, 1.f));
    // A start value other than zero makes any write by the failing call visible.
    cv::Point2d offset(3, 4);
    EXPECT_FALSE(algorithms.FindHBetter(offset, cv::Mat(6, 128, CV_32F, cv::Scalar(1)), cv::Mat(6, 64, CV_8U, cv::Scalar(2)),
                                        k1, k2));
    EXPECT_EQ(offset, cv::Point2d(3, 4));
}
