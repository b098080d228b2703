#include "processing/ScatterCorrectionRing.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {
// Five-pixel frames of different intensity and shape.
const QVector<QVector<double>> frames{
    {10, 20, 30, 25, 12},
    {14, 27, 41, 33, 15},
    {9, 19, 26, 23, 10},
    {12, 22, 37, 28, 14},
};

// numpy: per pixel a straight-line fit of the pixel's values over the ring against the frames'
// means, then (x - a) / b for the newest frame (the ring's last column).
std::vector<double> numpyCorrection(const QVector<QVector<double>> &ring)
{
    QStringList cols;
    for (const QVector<double> &f : ring) {
        QStringList v;
        for (double x : f)
            v << QString::number(x, 'g', 17);
        cols << "[" + v.join(",") + "]";
    }
    const QString script = QString(R"(
import numpy as np
R = np.array([%1], dtype=float).T
m = R.mean(axis=0)
for i in range(R.shape[0]):
    b, a = np.polyfit(m, R[i], 1)
    print(repr((R[i, -1] - a) / b))
)").arg(cols.join(","));
    return TestSupport::pythonNumbers(script);
}

void expectNear(const QVector<double> &got, const std::vector<double> &want)
{
    ASSERT_EQ(size_t(got.size()), want.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * (1.0 + std::abs(want[i]))) << "pixel " << i;
}

TEST(ScatterCorrection, RingOfOneTwoAndThreeFramesAgainstNumpy)
{
    ScatterCorrectionRing ring;
    // The first frame passes unchanged.
    EXPECT_EQ(ring.add(frames[0], 3), frames[0]);
    EXPECT_EQ(ring.frameCount(), 1);
    expectNear(ring.add(frames[1], 3), numpyCorrection({frames[0], frames[1]}));
    expectNear(ring.add(frames[2], 3), numpyCorrection({frames[0], frames[1], frames[2]}));
    // Full: the oldest frame leaves.
    expectNear(ring.add(frames[3], 3), numpyCorrection({frames[1], frames[2], frames[3]}));
    EXPECT_EQ(ring.frameCount(), 3);
}

TEST(ScatterCorrection, LoweringTheFrameCountDoesNotShrinkTheRing)
{
    ScatterCorrectionRing ring;
    ring.add(frames[0], 3);
    ring.add(frames[1], 3);
    ring.add(frames[2], 3);
    expectNear(ring.add(frames[3], 2), numpyCorrection({frames[1], frames[2], frames[3]}));
    EXPECT_EQ(ring.frameCount(), 3);
    // Raising it again grows the ring behind the frames it holds.
    expectNear(ring.add(frames[0], 4), numpyCorrection({frames[1], frames[2], frames[3], frames[0]}));
    EXPECT_EQ(ring.frameCount(), 4);
}

TEST(ScatterCorrection, FallbacksForEqualMeansSlopeZeroAndAnotherPixelCount)
{
    ScatterCorrectionRing ring;
    // Equal frame means: no slope is defined, the newest frame passes unchanged.
    ring.add({1, 2, 3}, 5);
    EXPECT_EQ(ring.add({3, 2, 1}, 5), (QVector<double>{3, 2, 1}));

    // A pixel that does not follow the means (constant 7) has slope 0 and keeps its value.
    ScatterCorrectionRing flat;
    flat.add({7, 10, 20}, 5);
    const QVector<double> got = flat.add({7, 20, 40}, 5);
    EXPECT_EQ(got[0], 7.0);

    // Another pixel count starts the ring afresh: the frame passes as a first frame.
    const QVector<double> longer{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ring.add(longer, 5), longer);
    EXPECT_EQ(ring.frameCount(), 1);
    EXPECT_EQ(ring.pixelCount(), 6);
}
}
