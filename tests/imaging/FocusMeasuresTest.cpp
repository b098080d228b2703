/*
 * Checks four sharpness scores against an independent calculation in Python, and the conversion of
 * OpenCV matrices to Qt images. Test frames are generated from a seed, written to a raw file for
 * the script and passed directly to the C++ functions. Both sides list the scores in one fixed
 * order, Sobel, deviation, Laplacian, Brenner, and are compared by index, so a change of order
 * must be made in both places. The remaining tests cover what a comparison with the script does
 * not: flat, narrow and unsupported frames, channel order, and falling scores under growing blur.
 */
#include "imaging/algorithms/AlgorithmClass.h"
#include "imaging/algorithms/FocusMeasures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <vector>

namespace {

// The four measures by numpy and scipy over the grey image: cv2's BGR-to-grey conversion of the
// raw frame (exact BT.601 rounding), Sobel and Laplacian with the mirror border (OpenCV's
// reflect-101), the population deviation and the Brenner sum along rows.
const char *const oracle = R"(
import sys, numpy as np, cv2
from scipy import ndimage
h, w = int(sys.argv[2]), int(sys.argv[3])
frame = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(h, w, 3)
g = cv2.cvtColor(frame, cv2.COLOR_BGR2GRAY).astype(np.float64)
gx = ndimage.sobel(g, axis=1, mode='mirror')
gy = ndimage.sobel(g, axis=0, mode='mirror')
lap = ndimage.laplace(g, mode='mirror')
brenner = float(((g[:, 2:] - g[:, :-2]) ** 2).sum()) if w > 2 else 0.0
print('%.17g %.17g %.17g %.17g' % ((np.abs(gx) + np.abs(gy)).sum(), np.std(g), (lap ** 2).sum(), brenner))
)";

// A reproducible frame: each value from a linear congruential sequence; equalChannels copies the
// first channel to the others (its grey image is then that channel exactly).
cv::Mat frameOf(int rows, int cols, std::uint32_t seed, bool equalChannels)
{
    cv::Mat frame(rows, cols, CV_8UC3);
    std::uint32_t state = seed;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            cv::Vec3b &p = frame.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c) {
                // Unsigned arithmetic wraps modulo 2^32, which is what keeps the sequence the same
                // on every platform. The top byte is used because the low bits of such a sequence
                // repeat after short periods.
                state = state * 1664525u + 1013904223u;
                p[c] = uchar(state >> 24);
            }
            if (equalChannels)
                p[1] = p[2] = p[0];
        }
    }
    return frame;
}

// Writes the pixels without a header, so the script needs the height and width as arguments to
// shape them. Going row by row keeps any padding between matrix rows out of the file.
std::vector<double> oracleOf(const cv::Mat &frame)
{
    const QString path = TestSupport::makeTempDir("focus") + "/frame.raw";
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (int y = 0; y < frame.rows; ++y)
        file.write(reinterpret_cast<const char *>(frame.ptr(y)), frame.cols * 3);
    file.close();
    return TestSupport::pythonNumbers(oracle, {path, QString::number(frame.rows), QString::number(frame.cols)});
}

std::vector<double> measuresOf(const cv::Mat &frame)
{
    // The order must match the script's print line, because results are compared by index.
    return {FocusMeasures::sobelAbsSum(frame), FocusMeasures::grayStdDev(frame), FocusMeasures::laplacianEnergy(frame),
            FocusMeasures::brennerSum(frame)};
}

} // namespace

TEST(FocusMeasures, MatchScipyOnGreyAndColourFrames)
{
    const struct
    {
        int rows, cols;
        std::uint32_t seed;
        bool equal;
    } cases[] = {{37, 53, 1, true}, {24, 31, 7, false}, {3, 3, 11, false}, {64, 48, 5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.cols << (c.equal ? " grey" : " colour"));
        const cv::Mat frame = frameOf(c.rows, c.cols, c.seed, c.equal);
        // Kept to show that measuring leaves the caller's frame unchanged: a largest difference of
        // 0 at the end means that no byte differs.
        const cv::Mat before = frame.clone();
        const std::vector<double> want = oracleOf(frame);
        // Stops here if the script gave no usable output, before the values are indexed.
        ASSERT_EQ(want.size(), 4u);
        const std::vector<double> got = measuresOf(frame);
        // Integer gradients: float and double sums are exact.
        EXPECT_EQ(got[0], want[0]);
        // The deviation involves a division and a square root, so it gets a relative tolerance
        // where the sums are compared exactly.
        EXPECT_NEAR(got[1], want[1], 1e-12 * want[1]);
        EXPECT_EQ(got[2], want[2]);
        EXPECT_EQ(got[3], want[3]);
        EXPECT_EQ(cv::norm(frame, before, cv::NORM_INF), 0.0);
    }
}

TEST(FocusMeasures, UniformNarrowAndOtherFrames)
{
    const cv::Mat uniform(20, 30, CV_8UC3, cv::Scalar(90, 120, 200));
    EXPECT_EQ(measuresOf(uniform), (std::vector<double>{0, 0, 0, 0}));
    // Brenner compares pixels two columns apart. With two columns there is no such pair, so the
    // score is 0 although the frame has contrast.
    const cv::Mat narrow = frameOf(10, 2, 3, false);
    EXPECT_EQ(FocusMeasures::brennerSum(narrow), 0.0);
    EXPECT_GT(FocusMeasures::grayStdDev(narrow), 0.0);
    // Not an 8-bit three-channel frame: nothing to score.
    EXPECT_EQ(measuresOf(cv::Mat(10, 10, CV_16UC3, cv::Scalar(1000))), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(measuresOf(cv::Mat()), (std::vector<double>{0, 0, 0, 0}));
}

TEST(FocusMeasures, SwappedBlueAndRedScoreDifferently)
{
    const cv::Mat frame = frameOf(30, 40, 9, false);
    cv::Mat swapped;
    // Red and blue have different weights in the grey conversion, 0.299 and 0.114, so a mix-up of
    // channel order changes the grey image and with it the scores.
    cv::cvtColor(frame, swapped, cv::COLOR_BGR2RGB);
    const std::vector<double> a = measuresOf(frame), b = measuresOf(swapped);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(a[i], b[i]) << i;
}

TEST(FocusMeasures, MoreBlurScoresLowerInEveryMeasure)
{
    // A checker of 4-pixel squares, blurred by growing Gaussian widths.
    cv::Mat pattern(96, 128, CV_8UC3);
    for (int y = 0; y < pattern.rows; ++y)
        for (int x = 0; x < pattern.cols; ++x)
            pattern.at<cv::Vec3b>(y, x) = ((x / 4 + y / 4) % 2) ? cv::Vec3b(230, 210, 200) : cv::Vec3b(30, 40, 20);
    std::vector<double> previous = measuresOf(pattern);
    for (double sigma : {0.7, 1.2, 2.0, 3.0}) {
        SCOPED_TRACE(sigma);
        cv::Mat blurred;
        // The size of (0, 0) lets OpenCV derive the kernel from sigma. Each step blurs the
        // original pattern, not the previous result, so the scores compare one width with the
        // next.
        cv::GaussianBlur(pattern, blurred, cv::Size(0, 0), sigma);
        const std::vector<double> now = measuresOf(blurred);
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(now[i], previous[i]) << i;
        previous = now;
    }
}

TEST(FocusMeasures, ImagesForQt)
{
    cv::Mat grey(4, 5, CV_8UC1, cv::Scalar(77));
    QImage g = AlgorithmClass::cvMat2QImage(grey);
    // The matrix is built as rows by columns, while QSize is width by height: 4 rows of 5 columns
    // become 5 by 4.
    ASSERT_EQ(g.size(), QSize(5, 4));
    EXPECT_EQ(g.format(), QImage::Format_Indexed8);
    // The stored index is the grey value itself, and the colour check after it shows that the
    // colour table maps 77 to the matching grey.
    EXPECT_EQ(g.pixelIndex(2, 2), 77);
    EXPECT_EQ(g.pixelColor(2, 2), QColor(77, 77, 77));
    cv::Mat bgr(3, 3, CV_8UC3, cv::Scalar(10, 20, 30));
    // Blue comes first in the matrix, so 10, 20, 30 has to appear as red 30, green 20, blue 10.
    EXPECT_EQ(AlgorithmClass::cvMat2QImage(bgr).pixelColor(1, 1), QColor(30, 20, 10));
    cv::Mat bgra(3, 3, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    EXPECT_EQ(AlgorithmClass::cvMat2QImage(bgra).pixelColor(1, 1), QColor(30, 20, 10));
    // Unsupported depths or channel counts give a null image, which callers can test for.
    EXPECT_TRUE(AlgorithmClass::cvMat2QImage(cv::Mat(3, 3, CV_16UC1)).isNull());
    EXPECT_TRUE(AlgorithmClass::cvMat2QImage(cv::Mat(3, 3, CV_8UC2)).isNull());
}
