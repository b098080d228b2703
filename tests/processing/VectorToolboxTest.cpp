/*
 * Checks the vector, range, index and sparse-matrix helpers with small worked examples and with
 * reference results looked up by name in toolbox.txt. Each test that uses the fixture first
 * asserts that it is ok, then builds the entry names from the case parameters, so a new case needs
 * matching entries there. The two comparison helpers check sizes before elements. Integers, ranges
 * and differences are compared exactly, and convolution within a relative tolerance.
 */
#include "processing/VectorToolbox.h"

#include "ReferenceFixture.h"
#include "SmoothingOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The vectors are built without the code under test.
using SmoothingOracle::vec;

Eigen::VectorXi ivec(std::initializer_list<int> values)
{
    return stdVectorToVectorXi(std::vector<int>(values));
}

// The tolerance is relative to the largest expected magnitude, but never below relTol itself, so
// results near zero are not held to an impossible bound. A relTol of 0 demands equality. A size
// mismatch leaves only this helper, and the calling test goes on.
void expectNear(const Eigen::VectorXd &actual, const Eigen::VectorXd &expected, double relTol)
{
    ASSERT_EQ(actual.size(), expected.size());
    // maxCoeff below needs at least one element.
    if (expected.size() == 0)
        return;
    const double scale = std::max(1.0, expected.cwiseAbs().maxCoeff());
    for (Eigen::Index i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], relTol * scale) << "at " << i;
}

void expectInts(const Eigen::VectorXi &actual, const Eigen::VectorXi &expected)
{
    // Stops before the loop could read past the end of a shorter result.
    ASSERT_EQ(actual.size(), expected.size());
    for (Eigen::Index i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "at " << i;
}

} // namespace

// "same" returns as many values as x has, starting at offset (size of k - 1) / 2 of the full
// result. For the three-element k that is offset 1, so [0, 1, 2.5, 4, 1.5] becomes [1, 2.5, 4].
// Mode names are case-sensitive, and an unsupported mode or an empty operand gives an empty
// vector.
TEST(VectorToolbox, convolveWorkedExamples)
{
    struct Case {
        Eigen::VectorXd x, k;
        std::string mode;
        Eigen::VectorXd expected;
    };
    const std::vector<Case> cases = {
        {vec({1, 2, 3}), vec({0, 1, 0.5}), "full", vec({0, 1, 2.5, 4, 1.5})},
        {vec({1, 2, 3}), vec({0, 1, 0.5}), "same", vec({1, 2.5, 4})},
        {vec({1, 2, 3}), vec({0, 1, 0.5}), "valid", Eigen::VectorXd()},
        {vec({1, 2, 3}), vec({0, 1, 0.5}), "Full", Eigen::VectorXd()},
        // k longer than x: full is [1, 4, 10, 16, 22, 22, 15]; "same" takes 3 values from offset 2.
        {vec({1, 2, 3}), vec({1, 2, 3, 4, 5}), "same", vec({10, 16, 22})},
        {vec({4}), vec({0.5}), "full", vec({2})},
        {Eigen::VectorXd(), vec({1, 2}), "full", Eigen::VectorXd()},
        {vec({1, 2}), Eigen::VectorXd(), "same", Eigen::VectorXd()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        expectNear(convolve(c.x, c.k, c.mode), c.expected, 1e-12);
    }
}

TEST(VectorToolbox, convolveMatchesNumpy)
{
    ReferenceFixture ref("toolbox.txt");
    ASSERT_TRUE(ref.ok());
    // The pairs include both a much longer first size and a much longer second one, from single
    // values up to 2048 by 290.
    const std::vector<std::pair<int, int>> sizes = {{3, 3}, {3, 5}, {1, 1}, {7, 2}, {64, 10}, {100, 100}, {37, 250}, {2048, 290}};
    for (const auto &size : sizes) {
        // The pair {7, 2} reads the entries conv_7_2_x, conv_7_2_k, conv_7_2_full and
        // conv_7_2_same.
        const std::string tag = "conv_" + std::to_string(size.first) + "_" + std::to_string(size.second);
        SCOPED_TRACE(tag);
        const Eigen::VectorXd x = ref.vector(tag + "_x");
        const Eigen::VectorXd k = ref.vector(tag + "_k");
        expectNear(convolve(x, k, "full"), ref.vector(tag + "_full"), 1e-12);
        expectNear(convolve(x, k, "same"), ref.vector(tag + "_same"), 1e-12);
    }
}

// The stop value is included only when a step lands on it: 0 to 7 by 3 ends at 6. A zero step
// gives nothing even when start equals stop. In the last case the next value would exceed the
// largest int, so the range has to end without computing an overflowing sum.
TEST(VectorToolbox, intRangeInclusive)
{
    struct Case {
        int start, stop, step;
        Eigen::VectorXi expected;
    };
    const std::vector<Case> cases = {
        {1, 1, 1, ivec({1})},
        {2, 1, 1, Eigen::VectorXi()},
        {3, 1, -1, ivec({3, 2, 1})},
        {1, 3, -1, Eigen::VectorXi()},
        {0, 7, 3, ivec({0, 3, 6})},
        {0, 6, 3, ivec({0, 3, 6})},
        {5, 5, 0, Eigen::VectorXi()},
        {2147483646, 2147483647, 5, ivec({2147483646})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.stop << " by " << c.step);
        expectInts(intRangeInclusive(c.start, c.stop, c.step), c.expected);
    }
}

// Each value is the previous one plus the step, and the rounding errors of that sum are part of
// the expected result. Computing start + i * step instead would round differently and fail the
// exact comparison.
TEST(VectorToolbox, arangeWithStepIsARunningSum)
{
    ReferenceFixture ref("toolbox.txt");
    ASSERT_TRUE(ref.ok());
    struct Case {
        std::string tag;
        double start, stop, step;
    };
    const std::vector<Case> cases = {
        {"arange_0_1_01", 0.0, 1.0, 0.1}, {"arange_5_2_m07", 5.0, 2.0, -0.7},
        {"arange_1_2_03", 1.0, 2.0, 0.3}, {"arange_0_3_1", 0.0, 3.0, 1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        const Eigen::VectorXd actual = arangeWithStep(c.start, c.stop, c.step);
        const Eigen::VectorXd expected = ref.vector(c.tag);
        ASSERT_EQ(actual.size(), expected.size());
        for (Eigen::Index i = 0; i < expected.size(); ++i)
            EXPECT_EQ(actual[i], expected[i]) << "at " << i; // bit for bit
    }
    const Eigen::VectorXd tenths = arangeWithStep(0.0, 1.0, 0.1);
    ASSERT_EQ(tenths.size(), 11);
    // Ten additions of 0.1 give this value, just under 1, so it still counts as within the stop.
    // Multiplying 10 * 0.1 would give exactly 1.
    EXPECT_EQ(tenths[10], 0.9999999999999999);
}

TEST(VectorToolbox, degenerateRangesEnd)
{
    // With a zero step or an infinite stop a running sum would never get past the end, so these
    // inputs must be caught and give an empty vector. So does a step that points away from stop.
    EXPECT_EQ(arangeWithStep(0.0, 1.0, 0.0).size(), 0);
    EXPECT_EQ(arangeWithStep(0.0, 1.0, notANumber).size(), 0);
    EXPECT_EQ(arangeWithStep(0.0, std::numeric_limits<double>::infinity(), 1.0).size(), 0);
    EXPECT_EQ(arangeWithStep(1.0, 0.0, 0.5).size(), 0);
    EXPECT_EQ(arangeWithStep(0.0, 1.0, -0.5).size(), 0);
    // A step below the spacing of doubles at start cannot advance: one value, then stop.
    EXPECT_EQ(arangeWithStep(1e17, 2e17, 1.0).size(), 1);
    // The stop is inclusive, so equal ends give one value.
    EXPECT_EQ(arangeWithStep(2.0, 2.0, 1.0).size(), 1);
}

// Unlike intRangeInclusive, the stop is left out: equal ends give an empty vector, as do reversed
// ones.
TEST(VectorToolbox, arangeGivesHalfOpenIntegerRange)
{
    expectInts(arange(0, 4), ivec({0, 1, 2, 3}));
    expectInts(arange(-2, 1), ivec({-2, -1, 0}));
    expectInts(arange(3, 3), Eigen::VectorXi());
    expectInts(arange(5, 2), Eigen::VectorXi());
}

// For three values, "clip" moves -1 to index 0 and both 3 and 5 to index 2. "wrap" takes the index
// modulo 3, never negative: -1 becomes 2, 3 becomes 0 and 5 becomes 2.
TEST(VectorToolbox, takeWithModeWorkedExample)
{
    const Eigen::VectorXd values = vec({10, 20, 30});
    const Eigen::VectorXi indices = ivec({-1, 0, 3, 5});
    expectNear(takeWithMode(values, indices, "clip"), vec({10, 10, 30, 30}), 0);
    expectNear(takeWithMode(values, indices, "wrap"), vec({30, 10, 10, 30}), 0);
    // A negative multiple of the length must wrap to 0; simply adding 3 to a remainder of 0 would
    // point past the end.
    expectNear(takeWithMode(values, ivec({-3}), "wrap"), vec({10}), 0);
}

TEST(VectorToolbox, takeWithModeMatchesNumpyTake)
{
    ReferenceFixture ref("toolbox.txt");
    ASSERT_TRUE(ref.ok());
    const Eigen::VectorXd values = ref.vector("take_values");
    const Eigen::VectorXi indices = ref.intVector("take_indices");
    expectNear(takeWithMode(values, indices, "clip"), ref.vector("take_clip"), 0);
    expectNear(takeWithMode(values, indices, "wrap"), ref.vector("take_wrap"), 0);
}

// With an unknown mode, indices in range still deliver their value and the others give NaN. The
// result keeps one entry per index, even with no values to take from, where "clip" has no element
// to fall back on.
TEST(VectorToolbox, takeWithModeUnknownModeOrNoValuesGivesNaN)
{
    const Eigen::VectorXd other = takeWithMode(vec({1, 2}), ivec({1, 2, -1}), "raise");
    ASSERT_EQ(other.size(), 3);
    EXPECT_EQ(other[0], 2.0);
    EXPECT_TRUE(std::isnan(other[1]));
    EXPECT_TRUE(std::isnan(other[2]));
    const Eigen::VectorXd none = takeWithMode(Eigen::VectorXd(), ivec({0, -1}), "clip");
    ASSERT_EQ(none.size(), 2);
    EXPECT_TRUE(std::isnan(none[0]) && std::isnan(none[1]));
}

TEST(VectorToolbox, findIndicesWhere)
{
    struct Case {
        Eigen::VectorXd x;
        std::string op;
        double value;
        Eigen::VectorXi expected;
    };
    // NaN fails each comparison except "!=", which it passes even against itself. So index 1 turns
    // up only in the "!=" cases, and a NaN threshold selects all three entries there and none with
    // ">".
    const Eigen::VectorXd withNan = vec({1, notANumber, 3});
    const std::vector<Case> cases = {
        {withNan, ">", 0, ivec({0, 2})},
        {withNan, "!=", 1, ivec({1, 2})},
        {withNan, "=>", 0, Eigen::VectorXi()},
        {withNan, "==", 3, ivec({2})},
        {withNan, "<", 3, ivec({0})},
        {withNan, ">=", 1, ivec({0, 2})},
        {withNan, "<=", 1, ivec({0})},
        {withNan, ">", notANumber, Eigen::VectorXi()},
        {withNan, "!=", notANumber, ivec({0, 1, 2})},
        {Eigen::VectorXd(), ">", 0, Eigen::VectorXi()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op);
        expectInts(findIndicesWhere(c.x, c.op, c.value), c.expected);
    }
    // The integer variant follows the same rules: indices come back in ascending order, and an
    // unknown operator such as "=<" matches nothing.
    expectInts(findIndicesWhereInt(ivec({5, -1, 5, 0}), "==", 5), ivec({0, 2}));
    expectInts(findIndicesWhereInt(ivec({5, -1, 5, 0}), "<=", 0), ivec({1, 3}));
    expectInts(findIndicesWhereInt(ivec({5, -1, 5, 0}), "=<", 0), Eigen::VectorXi());
}

TEST(VectorToolbox, sparseIdentityAndDiagonalStoreOnlyTheDiagonal)
{
    const Eigen::SparseMatrix<double> e = sparseIdentity(5);
    EXPECT_EQ(e.nonZeros(), 5);
    EXPECT_TRUE(Eigen::MatrixXd(e).isApprox(Eigen::MatrixXd::Identity(5, 5)));
    const Eigen::SparseMatrix<double> w = sparseDiagonal(vec({2, 0, -1}));
    // nonZeros counts stored entries, so the zero on the diagonal must be kept as a stored one.
    // The pattern therefore depends on the size alone and not on the values.
    EXPECT_EQ(w.nonZeros(), 3);
    EXPECT_EQ(Eigen::MatrixXd(w), Eigen::MatrixXd(vec({2, 0, -1}).asDiagonal()));
    EXPECT_EQ(sparseIdentity(0).rows(), 0);
}

// The second argument is the order and the third the direction: 1 subtracts neighbouring rows,
// while 0 and 2 both subtract neighbouring columns. Identity matrices yield small whole numbers,
// so exact equality holds.
TEST(VectorToolbox, sparseDifferenceMatrixMatchesNumpyDiff)
{
    ReferenceFixture ref("toolbox.txt");
    ASSERT_TRUE(ref.ok());
    for (int n : {4, 7}) {
        for (int d : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "n=" << n << " d=" << d);
            const std::string tag = std::to_string(n) + "_" + std::to_string(d);
            EXPECT_EQ(Eigen::MatrixXd(sparseDifferenceMatrix(sparseIdentity(n), d, 1)), ref.matrix("diff_rows_" + tag));
            EXPECT_EQ(Eigen::MatrixXd(sparseDifferenceMatrix(sparseIdentity(n), d, 0)), ref.matrix("diff_cols_" + tag));
        }
    }
    // With a non-square input, mixing up rows and columns would show in the shape of the result.
    const Eigen::SparseMatrix<double> rect = ref.matrix("rect").sparseView();
    EXPECT_EQ(Eigen::MatrixXd(sparseDifferenceMatrix(rect, 2, 1)), ref.matrix("rect_rows_2"));
    EXPECT_EQ(Eigen::MatrixXd(sparseDifferenceMatrix(rect, 1, 2)), ref.matrix("rect_cols_1"));
}

// Each order removes one row, so order 2 turns the 4 by 4 identity into two rows of 1, -2, 1. Once
// the order reaches the size nothing is left, and a higher order gives an empty matrix too.
TEST(VectorToolbox, sparseDifferenceMatrixWorkedExampleAndLimits)
{
    Eigen::MatrixXd expected(2, 4);
    expected << 1, -2, 1, 0, 0, 1, -2, 1;
    EXPECT_EQ(Eigen::MatrixXd(sparseDifferenceMatrix(sparseIdentity(4), 2, 1)), expected);
    EXPECT_EQ(sparseDifferenceMatrix(sparseIdentity(4), 4, 1).size(), 0);
    EXPECT_EQ(sparseDifferenceMatrix(sparseIdentity(3), 3, 0).size(), 0);
    EXPECT_EQ(sparseDifferenceMatrix(sparseIdentity(3), 5, 1).size(), 0);
}

TEST(VectorToolbox, sparseVectorDiffStorageRule)
{
    // v = [_, 2, 2, _, _, -1, _] with "_" not stored.
    Eigen::SparseVector<double> v(7);
    v.insert(1) = 2.0;
    v.insert(2) = 2.0;
    v.insert(5) = -1.0;
    const Eigen::SparseVector<double> u = sparseVectorDiff(v, 1);
    ASSERT_EQ(u.size(), 6);
    std::vector<std::pair<int, double>> stored;
    // The iterator visits stored entries only. A dense comparison could not tell the stored zero
    // at 1 from the absent entry at 3.
    for (Eigen::SparseVector<double>::InnerIterator it(u); it; ++it)
        stored.emplace_back(static_cast<int>(it.index()), it.value());
    // 0: only the later stored -> 2; 1: both -> 0 kept as a stored zero; 2: only the earlier -> -2;
    // 3: neither -> nothing; 4: only the later -> -1; 5: only the earlier -> 1.
    const std::vector<std::pair<int, double>> expected = {{0, 2.0}, {1, 0.0}, {2, -2.0}, {4, -1.0}, {5, 1.0}};
    EXPECT_EQ(stored, expected);
    // The rule is applied again to the first result [2, 0, -2, _, -1, 1]: for instance 0 - 2 = -2
    // at the start and 1 - (-1) = 2 at the end.
    const Eigen::SparseVector<double> twice = sparseVectorDiff(v, 2);
    EXPECT_EQ(twice.size(), 5);
    EXPECT_EQ(Eigen::VectorXd(twice), vec({-2, -2, 2, -1, 2}));
    // Seven elements differenced seven times leave none.
    EXPECT_EQ(sparseVectorDiff(v, 7).size(), 0);
}

// Concatenation keeps the order of both inputs, sorting drops duplicates, and gathering follows
// the index list, which may repeat or reorder positions.
TEST(VectorToolbox, integerListHelpers)
{
    expectInts(concatenateIntVectors(ivec({3, 1}), ivec({2})), ivec({3, 1, 2}));
    expectInts(concatenateIntVectors(Eigen::VectorXi(), Eigen::VectorXi()), Eigen::VectorXi());
    expectInts(sortedUniqueInts(ivec({5, -1, 5, 3, -1})), ivec({-1, 3, 5}));
    expectInts(sortedUniqueInts(Eigen::VectorXi()), Eigen::VectorXi());
    expectInts(gatherInts(ivec({10, 20, 30}), ivec({2, 0, 2})), ivec({30, 10, 30}));
    expectInts(gatherInts(ivec({10}), Eigen::VectorXi()), Eigen::VectorXi());
}

// Each pass subtracts the element lag places earlier, and order is the number of passes. For [4,
// 5, 5, 7], lag 2 gives 5 - 4 = 1 and 7 - 5 = 2, while order 2 at lag 1 differences [1, 0, 2] into
// [-1, 2]. A lag beyond the length gives an empty vector, and order 0 returns the input values.
TEST(VectorToolbox, dequeDiff)
{
    struct Case {
        std::deque<int> q;
        int order, lag;
        Eigen::VectorXi expected;
    };
    const std::vector<Case> cases = {
        {{4, 5, 5, 7}, 1, 1, ivec({1, 0, 2})},
        {{4, 5, 5, 7}, 2, 1, ivec({-1, 2})},
        {{4, 5, 5, 7}, 1, 2, ivec({1, 2})},
        {{4}, 1, 1, Eigen::VectorXi()},
        {{}, 1, 1, Eigen::VectorXi()},
        {{4, 5}, 1, 3, Eigen::VectorXi()},
        {{4, 5}, 0, 1, ivec({4, 5})},
    };
    for (const Case &c : cases)
        expectInts(dequeDiff(c.q, c.order, c.lag), c.expected);
}

// The conversions keep length, order and values, and an empty container stays empty.
TEST(VectorToolbox, containerBridgesCopyInOrder)
{
    EXPECT_EQ(vectorXdToQVector(vec({1.5, -2})), (QVector<double>{1.5, -2}));
    EXPECT_EQ(vectorXiToQVector(ivec({7, 8, 9})), (QVector<int>{7, 8, 9}));
    EXPECT_EQ(stdVectorToVectorXd({0.25, 3}), vec({0.25, 3}));
    EXPECT_EQ(stdVectorToVectorXi({-4, 4}), ivec({-4, 4}));
    EXPECT_EQ(dequeToVectorXi(std::deque<int>{9, 8}), ivec({9, 8}));
    EXPECT_TRUE(vectorXdToQVector(Eigen::VectorXd()).isEmpty());
    EXPECT_EQ(dequeToVectorXi(std::deque<int>()).size(), 0);
}
