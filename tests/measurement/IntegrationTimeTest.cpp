// The integration time as a value and a unit row: the factors in 64 bits, the display of a given
// time, in the operator's unit where it is whole, the automatic step-up, the seconds left of the
// reads and the acquisition progress.
#include "measurement/IntegrationTime.h"

#include <gtest/gtest.h>

using namespace IntegrationTime;

TEST(IntegrationTimeUnits, FactorsInSixtyFourBits)
{
    EXPECT_EQ(toMicroseconds(1, Hours), 3600000000ULL);
    EXPECT_EQ(toMicroseconds(23, Hours), 82800000000ULL);
    EXPECT_EQ(toMicroseconds(120, Seconds), 120000000ULL);
    EXPECT_EQ(toMicroseconds(5, Minutes), 300000000ULL);
    EXPECT_EQ(toMicroseconds(7, 9), 7u); // a row outside the list counts as 1
    EXPECT_EQ(toMicroseconds(-3, Milliseconds), 0u);
}

TEST(IntegrationTimeUnits, DisplayOfAGivenTime)
{
    const struct { quint64 us; qint64 value; int unit; } cases[] = {
        {1500, 1500, Microseconds},          {999, 999, Microseconds},
        {5000, 5, Milliseconds},             {90000000, 90, Seconds},
        {120000000, 2, Minutes},             {7200000000ULL, 2, Hours},
        {3601000000ULL, 3601, Seconds},      {1000000, 1, Seconds},
        {59000000, 59, Seconds},             {3540000000ULL, 59, Minutes}};
    for (const auto &c : cases) {
        const Shown shown = displayOf(c.us);
        EXPECT_EQ(shown.value, c.value) << c.us;
        EXPECT_EQ(shown.unit, c.unit) << c.us;
    }
}

TEST(IntegrationTimeUnits, DisplayInTheOperatorsUnitWhereItIsWhole)
{
    const struct { quint64 us; int unit; qint64 value; int shownUnit; } cases[] = {
        {2000000, Milliseconds, 2000, Milliseconds}, // not 2 s
        {50000000, Milliseconds, 50000, Milliseconds},
        {1500, Milliseconds, 1500, Microseconds},    // not whole in ms: the largest whole unit
        {90000000, Minutes, 90, Seconds},
        {7200000000ULL, Seconds, 7200, Seconds},
        {3000000000000ULL, Microseconds, 50000, Minutes}, // beyond an int in us
        {5000, -1, 5, Milliseconds},                   // no choice yet
        {5000, 7, 5, Milliseconds}};
    for (const auto &c : cases) {
        const Shown shown = displayIn(c.us, c.unit);
        EXPECT_EQ(shown.value, c.value) << c.us << " " << c.unit;
        EXPECT_EQ(shown.unit, c.shownUnit) << c.us << " " << c.unit;
    }
}

TEST(IntegrationTimeUnits, SecondsLeftOfTheReads)
{
    const struct { int elapsedMs; quint64 us; int reads; int left; } cases[] = {
        {200, 50000000, 1, 50}, {1000, 50000000, 1, 49}, {49001, 50000000, 1, 1},
        {50000, 50000000, 1, 0}, {90000, 50000000, 1, 0}, {200, 20000000, 3, 60},
        {0, 999, 1, 0},         {200, 2000000, 2, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(secondsLeft(c.elapsedMs, c.us, c.reads), c.left) << c.elapsedMs << " " << c.us << " " << c.reads;
}

TEST(IntegrationTimeUnits, OneStepUpAtATime)
{
    const struct { qint64 value; int unit; bool moves; qint64 newValue; int newUnit; } cases[] = {
        {5000, Microseconds, true, 5, Milliseconds}, // not 0.005 s
        {1500, Microseconds, false, 0, 0},
        {999, Milliseconds, false, 0, 0},
        {120, Seconds, true, 2, Minutes},
        {90, Seconds, false, 0, 0},
        {120, Minutes, true, 2, Hours},
        {48, Hours, false, 0, 0}, // "h" never moves
        {60, 7, false, 0, 0}};
    for (const auto &c : cases) {
        Shown out{-1, -1};
        EXPECT_EQ(stepUp(c.value, c.unit, out), c.moves) << c.value << " " << c.unit;
        if (c.moves) {
            EXPECT_EQ(out.value, c.newValue);
            EXPECT_EQ(out.unit, c.newUnit);
        }
    }
}

TEST(IntegrationTimeUnits, Progress)
{
    // 2 s: expected 2040 ms; the first tick (200 ms) gives 18.
    EXPECT_EQ(progressPercent(200, 2000000, false), 18);
    EXPECT_EQ(progressPercent(200, 2000000, true), 14);
    EXPECT_EQ(progressPercent(200000, 2000000, false), 99);
    EXPECT_EQ(progressPercent(0, 2000000, false), 10);
    // Below 1 ms expected: nothing.
    EXPECT_EQ(progressPercent(200, 999, false), -1);
    EXPECT_EQ(progressPercent(200, 1000, false), 99); // expected 1 ms
}
