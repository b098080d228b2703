#include "ui/widgets/SidePagesSplitter.h"

#include <gtest/gtest.h>

// The plot keeps half of the row (at most SidePagesSplitter::PlotLeastWidth); within the rest the
// sides get what they want, or the narrower side its whole width and the other the rest, or half.
TEST(SidePagesSplitter, TheSidesTakeWhatTheyNeedAndThePlotKeepsItsHalf)
{
    const struct { int total, row, left, right; QList<int> sizes; } cases[] = {
        // Room for both sides whole: the plot takes the rest.
        {1592, 1600, 400, 300, {400, 892, 300}},
        // Wider than the plot's least on a large row: the sides may take up to 1600 - 683 - 8.
        {1592, 1600, 500, 409, {500, 683, 409}},
        // Too wide: each keeps half of the 909 px left.
        {1592, 1600, 600, 600, {454, 683, 455}},
        // The smaller screen: half of 1366 for the plot, the sides share 675; both want more than
        // half of it.
        {1358, 1366, 448, 398, {337, 683, 338}},
        // One side wants less than half of the 675: it stays whole, the other takes the rest.
        {1358, 1366, 598, 300, {375, 683, 300}},
        {1358, 1366, 250, 500, {250, 683, 425}},
        // A narrow window: half of it.
        {992, 1000, 400, 400, {246, 500, 246}},
        // Sides that want nothing.
        {1000, 1000, 0, 0, {0, 1000, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SidePagesSplitter::fittedSizes(c.total, c.row, c.left, c.right), c.sizes)
            << c.total << " " << c.left << " " << c.right;
}
