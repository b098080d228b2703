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

// Room left once both sides are whole goes to them up to what their pages prefer (a picture at its
// full size, titles on one line), evenly and then to the side that still wants it, never taking
// the plot below half of the row.
TEST(SidePagesSplitter, SpareRoomGoesToWhatTheSidesPreferUpToThePlotsHalf)
{
    const struct { int total, row, left, right, leftPreferred, rightPreferred; QList<int> sizes; } cases[] = {
        // One side prefers more: 1052 - 800 = 252 spare, it takes its 190.
        {1592, 1600, 240, 300, 430, 300, {430, 862, 300}},
        // Both prefer more than the 312 spare: they share it, the plot keeps 800.
        {1592, 1600, 240, 240, 600, 600, {396, 800, 396}},
        // One side takes its 40; the other the rest of the 312.
        {1592, 1600, 240, 240, 280, 900, {280, 800, 512}},
        // The smaller screen: 758 - 683 = 75 spare, shared.
        {1358, 1366, 300, 300, 500, 500, {337, 683, 338}},
        // Sides already past the half: nothing more.
        {1358, 1366, 448, 398, 600, 600, {337, 683, 338}},
        // A preferred width below the needed one changes nothing.
        {1592, 1600, 400, 300, 100, 100, {400, 892, 300}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SidePagesSplitter::fittedSizes(c.total, c.row, c.left, c.right, c.leftPreferred, c.rightPreferred),
                  c.sizes)
            << c.total << " " << c.left << " " << c.right << " " << c.leftPreferred << " " << c.rightPreferred;
}

// Past what the sides need, the room the plot's least width leaves goes first to a side whose
// table would break a title inside a word, then what the sides prefer shares what the plot's
// half leaves.
TEST(SidePagesSplitter, TheTitlesWordsWholeComeBeforeWhatTheSidesPrefer)
{
    struct Case { int total, row; int wanted[2], words[2], preferred[2]; QList<int> sizes; };
    const Case cases[] = {
        // 1366: the plot keeps 683; the 18 px past it go to the right side's titles.
        {1360, 1366, {284, 375}, {284, 400}, {400, 516}, {284, 683, 393}},
        // 1600: the right side's titles get their 30 px, then the plot's half leaves 114 to share.
        {1594, 1600, {300, 350}, {300, 380}, {420, 500}, {357, 800, 437}},
        // Words already whole at what is needed: as the preferred sharing alone.
        {1594, 1600, {300, 350}, {300, 350}, {420, 500}, {372, 800, 422}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SidePagesSplitter::fittedSizes(c.total, c.row, c.wanted, c.words, c.preferred), c.sizes)
            << c.total << " " << c.words[1];
}

// After the titles' words, what the plot's least width still leaves goes to a side whose box of
// names would shorten a name, then what the sides prefer shares what the plot's half leaves.
TEST(SidePagesSplitter, TheNamesWholeComeAfterTheTitlesWordsAndBeforeWhatTheSidesPrefer)
{
    struct Case { int total, row; int wanted[2], words[2], names[2], preferred[2]; QList<int> sizes; };
    const Case cases[] = {
        // 1366 in Chinese: the right side's titles take 2 of the 16 px past the plot's 683, the
        // device's name 9 (the left side from 284 to 293), and the 5 left over are shared.
        {1358, 1366, {284, 375}, {284, 377}, {293, 375}, {469, 395}, {295, 683, 380}},
        // 1366 in English: the titles take all 16, and the name gets none of it.
        {1358, 1366, {284, 375}, {284, 391}, {293, 375}, {674, 516}, {284, 683, 391}},
        // 1600: both whole, then the plot's half leaves the rest to share.
        {1592, 1600, {284, 375}, {284, 391}, {293, 375}, {674, 516}, {347, 800, 445}},
        // Names already whole at what is needed: the titles get their 10 px, then the 15 left are shared.
        {1358, 1366, {300, 350}, {300, 360}, {300, 350}, {420, 500}, {307, 683, 368}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SidePagesSplitter::fittedSizes(c.total, c.row, c.wanted, c.words, c.names, c.preferred), c.sizes)
            << c.total << " " << c.words[1] << " " << c.names[0];
}
