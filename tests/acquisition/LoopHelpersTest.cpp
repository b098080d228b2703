// The averaging and the pacing every acquisition loop shares.
#include "FakeLoopTiming.h"
#include "acquisition/FrameMean.h"
#include "acquisition/FramePacer.h"

#include <gtest/gtest.h>

// Before the first frame the mean is empty, not a row of zeros. After three frames pixel 0 is (1 +
// 3 + 2) / 3 = 2 and pixel 2 is (3 + 9 + 0) / 3 = 4.
TEST(FrameMeanTest, ThePixelWiseMeanOfFramesOfOneLength)
{
    FrameMean mean(3);
    EXPECT_TRUE(mean.mean().isEmpty());
    EXPECT_TRUE(mean.add({ 1, 2, 3 }));
    EXPECT_EQ(mean.mean(), (QVector<double> { 1, 2, 3 })) << "one frame as it is";
    EXPECT_TRUE(mean.add({ 3, 6, 9 }));
    EXPECT_TRUE(mean.add({ 2, 1, 0 }));
    EXPECT_EQ(mean.count(), 3);
    EXPECT_EQ(mean.mean(), (QVector<double> { 2, 3, 4 }));
}

// A refused frame must leave both the count and the sums alone, or later means would be skewed.
// Each case starts from a fresh mean, so one refusal cannot hide another.
TEST(FrameMeanTest, AFrameOfAnotherLengthIsRefusedAndChangesNothing)
{
    const QVector<double> refused[] = { {}, { 1, 2 }, { 1, 2, 3, 4 } };
    for (const QVector<double> &frame : refused) {
        FrameMean mean(3);
        ASSERT_TRUE(mean.add({ 4, 4, 4 }));
        EXPECT_FALSE(mean.add(frame)) << frame.size();
        EXPECT_EQ(mean.count(), 1);
        EXPECT_EQ(mean.mean(), (QVector<double> { 4, 4, 4 }));
    }
    FrameMean none(0);
    EXPECT_FALSE(none.add({})) << "a mean of no values takes no frame";
}

TEST(FramePacerTest, TheNextFrameStartsAnIntervalAfterTheMark)
{
    FakeLoopTiming timing;
    bool stop = false;
    FramePacer pacer(&timing, [&stop] { return stop; });
    EXPECT_TRUE(pacer.awaitNext(100)) << "the first frame does not wait";
    EXPECT_EQ(timing.nowNs(), 0);
    pacer.mark();
    EXPECT_TRUE(pacer.awaitNext(100));
    EXPECT_EQ(timing.nowNs(), 100'000'000);
    pacer.mark();
    EXPECT_TRUE(pacer.awaitNext(0)) << "no interval, no wait";
    EXPECT_EQ(timing.nowNs(), 100'000'000);

    // The pacer's callback reads this variable by reference. The last mark was made at the current
    // fake time, so the 50 ms are still due when the stop is seen.
    stop = true;
    EXPECT_FALSE(pacer.awaitNext(50)) << "a stop during the wait";
}
