#include "measurement/SpectrumStitching.h"

#include <gtest/gtest.h>

namespace {
struct StitchCase
{
    const char *name;
    QList<QVector<double>> segments;
    QVector<double> expected;
};

class StitchTable : public ::testing::TestWithParam<StitchCase> {};

TEST_P(StitchTable, JoinsSegmentsContinuously)
{
    const StitchCase &c = GetParam();
    const QVector<double> got = stitchSpectrumSegments(c.segments);
    ASSERT_EQ(got.size(), c.expected.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], c.expected[i], 1e-12) << "value " << i;
}

// Expected values by hand: factor = previous factor * tail mean of the previous segment / head
// mean of this one.
INSTANTIATE_TEST_SUITE_P(
    Cases, StitchTable,
    ::testing::Values(
        StitchCase{"none", {}, {}},
        StitchCase{"single", {{3, 1, 4}}, {3, 1, 4}},
        // tail 10 over head 5: factor 2.
        StitchCase{"level", {{10, 10, 10}, {5, 5}}, {10, 10, 10, 10, 10}},
        // tail 1.5 over head 4/3: factor 1.125.
        StitchCase{"shortHead", {{1, 2}, {0, 0, 4}}, {1, 2, 0, 0, 4.5}},
        // factors 2, then 2 * 1 / 3.
        StitchCase{"cumulative", {{2, 2}, {1, 1}, {3, 3}}, {2, 2, 2, 2, 2, 2}},
        // head mean 0 keeps the factor.
        StitchCase{"zeroHead", {{1, 1}, {0, 0}}, {1, 1, 0, 0}},
        // only the last five values of the previous and the first five of the next count:
        // tail (2+2+2+2+2)/5 = 2, head (4*5)/5 = 4, factor 0.5.
        StitchCase{"fiveWide",
                   {{100, 2, 2, 2, 2, 2}, {4, 4, 4, 4, 4, 40}},
                   {100, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 20}},
        // an empty segment has no mean: the factor stays and nothing is appended for it.
        StitchCase{"emptyMiddle", {{2, 2}, {}, {3, 3}}, {2, 2, 3, 3}}),
    [](const ::testing::TestParamInfo<StitchCase> &info) { return std::string(info.param.name); });
}
