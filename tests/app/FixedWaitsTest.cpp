#include "app/FixedWaits.h"

#include <gtest/gtest.h>

namespace {

// Both scales back at 1 after each test, as every other test expects them.
class FixedWaitsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        FixedWaits::setScale(1.0);
        FixedWaits::setPaceScale(1.0);
    }
};

TEST_F(FixedWaitsTest, AtScaleOneEveryWaitIsItsNominalLength)
{
    EXPECT_EQ(FixedWaits::ms(200), 200);
    EXPECT_EQ(FixedWaits::pace(200), 200);
    EXPECT_EQ(FixedWaits::pace(0), 0);
    EXPECT_EQ(FixedWaits::pace(-5), -5);
}

TEST_F(FixedWaitsTest, ThePaceScaleShortensTheHardwarePacesAloneNeverToZero)
{
    FixedWaits::setPaceScale(0.1);
    EXPECT_EQ(FixedWaits::pace(200), 20);
    EXPECT_EQ(FixedWaits::pace(100), 10);
    // 1 ms at a tenth is still a pause, never none.
    EXPECT_EQ(FixedWaits::pace(1), 1);
    // Answers and time-outs keep their length.
    EXPECT_EQ(FixedWaits::ms(200), 200);
    EXPECT_DOUBLE_EQ(FixedWaits::paceScale(), 0.1);
}

TEST_F(FixedWaitsTest, TheScaleOfEveryWaitAppliesToThePacesToo)
{
    FixedWaits::setScale(0.5);
    EXPECT_EQ(FixedWaits::pace(200), 100);
    FixedWaits::setPaceScale(0.1);
    EXPECT_EQ(FixedWaits::pace(200), 10);
    EXPECT_EQ(FixedWaits::ms(200), 100);
}

TEST_F(FixedWaitsTest, AScaleOfZeroOrBelowMeansTheNominalPace)
{
    FixedWaits::setPaceScale(0.0);
    EXPECT_DOUBLE_EQ(FixedWaits::paceScale(), 1.0);
    FixedWaits::setPaceScale(-3.0);
    EXPECT_EQ(FixedWaits::pace(200), 200);
}

} // namespace
