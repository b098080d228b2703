#include "imaging/algorithms/AlgorithmClass.h"
#include "imaging/algorithms/FocusSearch.h"

#include <gtest/gtest.h>

#include <deque>
#include <numeric>
#include <vector>

namespace {

// Scores handed out in order, whatever the measure; the moves and measures asked are written down.
// Out of scores, a grab fails.
class ScriptedRig : public FocusRig
{
public:
    explicit ScriptedRig(std::vector<double> scores)
        : scores(scores.begin(), scores.end())
    {
    }
    bool moveZ(float millimetres) override
    {
        if (refuseMoves)
            return false;
        moves.push_back(millimetres);
        return true;
    }
    bool score(FocusMeasure measure, double &value) override
    {
        measures.push_back(measure);
        if (scores.empty()) {
            if (!constant)
                return false;
            value = *constant;
            return true;
        }
        value = scores.front();
        scores.pop_front();
        return true;
    }
    double z() const { return std::accumulate(moves.begin(), moves.end(), 0.0); }

    std::deque<double> scores;
    std::vector<float> moves;
    std::vector<FocusMeasure> measures;
    const double *constant = nullptr;
    bool refuseMoves = false;
};

using S = FocusMeasure;

} // namespace

// With step 1 the moves are plain multiples of the direction: 4, 1, 0.5.
TEST(FocusSearch, PhaseRulesTable)
{
    struct Case
    {
        const char *name;
        std::vector<double> scores;
        bool result;
        std::vector<float> moves;
        int direction;
        int phase;
    };
    const Case cases[] = {
        // Phase 0: equal scores keep the direction; phase 1 then finds no frame.
        {"phase 0 tie keeps d", {5, 5}, false, {4}, 1, 1},
        {"phase 0 lower second reverses", {6, 5}, false, {4}, -1, 1},
        // Phase 1: reference 7 (its own first frame), equal twice, then lower: reverse.
        {"phase 1 equal continues", {5, 5, 7, 7, 7, 6}, false, {4, 4, 4, 4}, -1, 2},
        // Phase 2 with r = c1 = c2: the falling branch, one step back (d was -1: +1), reverse.
        {"phase 2 all equal falls", {5, 5, 7, 6, 3, 3, 3}, false, {4, 4, -1, -1, 1}, 1, 3},
        // Phase 2 dip (c1 below both): continue; then r = 4, c1 = 5 = c2: a peak, reverse, no move.
        {"phase 2 dip continues", {5, 5, 7, 6, 3, 2, 4, 5, 5}, false, {4, 4, -1, -1, -1, -1}, 1, 3},
        // Phase 3 with r = e1 = e2: the peak branch, half a step back.
        {"phase 3 all equal is a peak", {5, 5, 7, 6, 3, 3, 3, 8, 8, 8}, true, {4, 4, -1, -1, 1, 0.5, 0.5, -0.5}, 1, 0},
        // Phase 3 rising (r < e1 < e2) continues with e2 as reference; then falling: back to the cycle's start.
        {"phase 3 rising then falling",
         {5, 5, 7, 6, 3, 3, 3, 1, 2, 3, 2, 1},
         true,
         {4, 4, -1, -1, 1, 0.5, 0.5, 0.5, 0.5, -0.5, -0.5},
         1,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRig rig(c.scores);
        FocusSearch search;
        EXPECT_EQ(search.run(rig, 100, 1.0), c.result);
        EXPECT_EQ(rig.moves, c.moves);
        EXPECT_EQ(search.direction, c.direction);
        EXPECT_EQ(search.phase, c.phase);
    }
}

TEST(FocusSearch, EndingsLeaveZWhereTheRulesSay)
{
    // Falling end: Z back where the last refinement cycle began (after the first 0.5 + 0.5 it
    // climbed, the second cycle's two half steps are undone).
    ScriptedRig falling({5, 5, 7, 6, 3, 3, 3, 1, 2, 3, 2, 1});
    FocusSearch a;
    ASSERT_TRUE(a.run(falling, 100, 1.0));
    EXPECT_DOUBLE_EQ(falling.z(), 4 + 4 - 1 - 1 + 1 + 0.5 + 0.5);
    // Peak end: half a step back from the end of the cycle.
    ScriptedRig peak({5, 5, 7, 6, 3, 3, 3, 8, 9, 8});
    FocusSearch b;
    ASSERT_TRUE(b.run(peak, 100, 1.0));
    EXPECT_DOUBLE_EQ(peak.z(), 4 + 4 - 1 - 1 + 1 + 0.5 + 0.5 - 0.5);
    EXPECT_EQ(b.lastScore, 8);
}

TEST(FocusSearch, EachPhaseScoresItsFirstFrameWithItsOwnMeasure)
{
    ScriptedRig rig({5, 5, 7, 6, 3, 3, 3, 8, 8, 8});
    FocusSearch search;
    ASSERT_TRUE(search.run(rig, 100, 0.004));
    const std::vector<FocusMeasure> want = {S::SobelAbsSum,     S::SobelAbsSum,     S::GrayStdDev,
                                            S::GrayStdDev,      S::LaplacianEnergy, S::LaplacianEnergy,
                                            S::LaplacianEnergy, S::BrennerSum,      S::BrennerSum,
                                            S::BrennerSum};
    EXPECT_EQ(rig.measures, want);
    // d * s * k formed in double, sent as float.
    ASSERT_FALSE(rig.moves.empty());
    EXPECT_EQ(rig.moves[0], float(1 * 0.004 * 4));
    EXPECT_EQ(rig.moves.back(), float(1 * 0.004 * -0.5));
}

TEST(FocusSearch, BoundRefusedMoveAndMissingParts)
{
    // Equal scores for ever: phase 1 never ends; the bound stops it after 10 cycles.
    const double same = 3;
    ScriptedRig flat({});
    flat.constant = &same;
    FocusSearch bounded;
    EXPECT_FALSE(bounded.run(flat, 10, 0.004));
    EXPECT_EQ(flat.moves.size(), 10u);
    EXPECT_EQ(bounded.phase, 1);

    // A refused move ends the search at once.
    ScriptedRig refusing({5, 5, 5});
    refusing.refuseMoves = true;
    FocusSearch refused;
    EXPECT_FALSE(refused.run(refusing, 100, 0.004));
    EXPECT_EQ(refusing.measures.size(), 1u);

    // Without a stage or a camera nothing moves.
    AlgorithmClass none(nullptr, nullptr);
    EXPECT_FALSE(none.autoFocus(100, 0.004));
    EXPECT_EQ(none.search().phase, 0);
}
