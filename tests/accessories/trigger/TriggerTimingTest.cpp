/*
 * Checks how trigger times are packed into two 32-bit words and how a row's time is summed along
 * the rows it inherits from. Each row names its parent; effectiveTime follows those names, adds
 * the four 16-bit parts separately and reports a sum that does not fit or a chain that loops.
 */
#include "accessories/trigger/TriggerTiming.h"

#include <gtest/gtest.h>

namespace {

using TriggerTiming::ChainStatus;
using TriggerTiming::Row;

Row row(const QString &name, const QString &inherit, TriggerTime time)
{
    return {name, inherit, time};
}

TEST(TriggerTimingTest, WordsHoldTheFourPartsInTheirHalves)
{
    const struct
    {
        // The first part of each pair is the low half of its word and the second the high half:
        // {1, 500, 250, 30} gives 1 + 500 * 65536 = 32768001 and 250 + 30 * 65536 = 1966330.
        TriggerTime time;
        uint32_t word1;
        uint32_t word2;
    } cases[] = {
        {{1, 500, 250, 30}, 1u + 500u * 65536u, 250u + 30u * 65536u},
        {{0, 0, 0, 0}, 0u, 0u},
        {{65535, 65535, 65535, 65535}, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {{0, 1, 0, 1}, 65536u, 65536u},
    };
    for (const auto &c : cases) {
        const TriggerWords w = TriggerTiming::toWords(c.time);
        EXPECT_EQ(w.word1, c.word1);
        EXPECT_EQ(w.word2, c.word2);
    }
}

TEST(TriggerTimingTest, InheritanceAddsTheTimesAlongTheChain)
{
    // A row naming itself, like A, ends the chain normally and is not a loop. C goes through B to
    // A, so it gets its own 100 and 5 plus 900 + 200.
    const QVector<Row> rows = {
        row("A", "A", {0, 200, 0, 0}),
        row("B", "A", {0, 900, 0, 0}),
        row("C", "B", {0, 0, 100, 5}),
        row("D", "nothing", {0, 0, 7, 0}),
        row("E", "", {0, 0, 3, 0}),
    };
    const struct
    {
        int start;
        uint32_t word1;
        uint32_t word2;
    } cases[] = {
        {0, 200u << 16, 0},
        // 900 ms + 200 ms: 1100 in the milliseconds part, nothing carried into the seconds.
        {1, 1100u << 16, 0},
        {2, 1100u << 16, 100u | 5u << 16},
        // A name that no row holds: the row's own time.
        {3, 0, 7},
        {4, 0, 3},
    };
    for (const auto &c : cases) {
        const TriggerTiming::ChainResult r = TriggerTiming::effectiveTime(rows, rows[c.start]);
        EXPECT_EQ(r.status, ChainStatus::Ok) << c.start;
        EXPECT_EQ(r.words.word1, c.word1) << c.start;
        EXPECT_EQ(r.words.word2, c.word2) << c.start;
    }
    // The start words are added too.
    const TriggerTiming::ChainResult r = TriggerTiming::effectiveTime(rows, rows[0], {2, 3});
    EXPECT_EQ(r.words.word1, 2u + (200u << 16));
    EXPECT_EQ(r.words.word2, 3u);
}

TEST(TriggerTimingTest, OverflowsAndLoopsAreReported)
{
    // B adds up to 70000, more than the 65535 a half can hold, and wraps to 70000 - 65536 = 4464
    // without touching the upper half. A alone has 40000 and fits.
    const QVector<Row> overflow = {row("A", "A", {0, 0, 40000, 0}), row("B", "A", {0, 0, 30000, 0})};
    TriggerTiming::ChainResult r = TriggerTiming::effectiveTime(overflow, overflow[1]);
    EXPECT_EQ(r.status, ChainStatus::Overflow);
    // The words hold the wrapped sum, which must not be sent.
    EXPECT_EQ(r.words.word2, (40000u + 30000u) & 0xFFFFu);
    r = TriggerTiming::effectiveTime(overflow, overflow[0]);
    EXPECT_EQ(r.status, ChainStatus::Ok);

    // A, B and C form the ring; D stands outside and runs into it.
    const QVector<Row> loop = {row("A", "B", {0, 1, 0, 0}), row("B", "C", {0, 2, 0, 0}),
                               row("C", "A", {0, 4, 0, 0}), row("D", "A", {0, 8, 0, 0})};
    for (int start : {0, 1, 2, 3}) {
        r = TriggerTiming::effectiveTime(loop, loop[start]);
        EXPECT_EQ(r.status, ChainStatus::Loop) << start;
    }
    // Following stops at the first row met again: every row counted once.
    EXPECT_EQ(TriggerTiming::effectiveTime(loop, loop[0]).words.word1, 7u << 16);
    // D's own 8 comes on top of the ring's 1 + 2 + 4.
    EXPECT_EQ(TriggerTiming::effectiveTime(loop, loop[3]).words.word1, 15u << 16);
}

} // namespace
