/*
 * Checks the Whittaker smoother and the airPLS and psalsa baselines built on penalised smoothing.
 * Some tests compare results with named vectors from one shared reference fixture, at a relative
 * error below 1e-8. Others need no stored numbers: they use inputs whose answer follows from the
 * mathematics, such as a line under a second-order penalty, or degenerate sizes and parameters.
 * The airPLS and psalsa functions return the spectrum with the fit taken away, so a perfect fit
 * shows up as zeros. The last test runs the forms that write into a caller's vector, with and
 * without overlap.
 */
#include "processing/Baselines.h"
#include "processing/VectorToolbox.h"

#include "ReferenceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Largest difference relative to the largest reference value.
double relativeError(const Eigen::VectorXd &actual, const Eigen::VectorXd &expected)
{
    // Unequal sizes give an infinite error, so the comparison fails cleanly before Eigen is asked
    // to subtract vectors of different length.
    if (actual.size() != expected.size())
        return std::numeric_limits<double>::infinity();
    // maxCoeff needs at least one element. Two empty vectors count as equal here, so a test that
    // needs a real comparison must first assert that the expected vector has values.
    if (expected.size() == 0)
        return 0.0;
    // The floor keeps an all-zero expectation from dividing by zero: no difference still gives 0,
    // while a difference of 1e-9 becomes about 1e291 and fails.
    return (actual - expected).cwiseAbs().maxCoeff() / std::max(1e-300, expected.cwiseAbs().maxCoeff());
}

// The function-local static builds the fixture on the first call and keeps it for the whole run,
// so the tests share one load of the file and may hold references to it.
const ReferenceFixture &reference()
{
    static const ReferenceFixture fixture("baselines.txt");
    return fixture;
}

// Element i is a + b·i: line(200, 17.0, -0.75) starts at 17 and ends at 17 − 0.75·199 = −132.25.
Eigen::VectorXd line(int n, double a, double b)
{
    return Eigen::VectorXd::LinSpaced(n, 0, n - 1) * b + Eigen::VectorXd::Constant(n, a);
}

} // namespace

TEST(Whittaker, matchesSparseDirectSolve)
{
    ASSERT_TRUE(reference().ok());
    const Eigen::VectorXd y = reference().vector("y600");
    ASSERT_EQ(y.size(), 600);
    // Lambda stays text because it is part of the reference name, as in "whittaker_600_500_2";
    // std::stod gives the number for the call.
    for (const char *lambda : {"20", "500", "10000", "100000"}) {
        for (int order : {1, 2, 3}) {
            const std::string name = std::string("whittaker_600_") + lambda + "_" + std::to_string(order);
            SCOPED_TRACE(name);
            const Eigen::VectorXd expected = reference().vector(name);
            ASSERT_EQ(expected.size(), 600);
            EXPECT_LT(relativeError(whittakerSmooth(y, std::stod(lambda), order), expected), 1e-8);
        }
    }
    EXPECT_LT(relativeError(whittakerSmooth(reference().vector("y2048"), 20, 2), reference().vector("whittaker_2048_20_2")), 1e-8);
}

// A penalty on differences of order d is zero for polynomials of degree below d. Such an input has
// neither misfit nor penalty, so it is the exact minimum whatever lambda is: constants for order
// 1, lines for orders 2 and 3.
TEST(Whittaker, keepsWhatThePenaltyCannotSee)
{
    struct Case {
        Eigen::VectorXd y;
        int order;
        double lambda;
    };
    const std::vector<Case> cases = {
        {line(200, 17.0, -0.75), 2, 1e5}, {line(200, 17.0, -0.75), 2, 20},
        {Eigen::VectorXd::Constant(150, 3.25), 1, 1e6}, {Eigen::VectorXd::Constant(150, 3.25), 1, 0.5},
        {line(50, -4.0, 2.0), 3, 1e4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " lambda " << c.lambda);
        EXPECT_LT(relativeError(whittakerSmooth(c.y, c.lambda, c.order), c.y), 1e-10);
    }
}

TEST(Whittaker, degenerateSizesAndFailedFactorisationReturnTheInput)
{
    // A second difference needs three points and a third difference four, so with two points there
    // is nothing to penalise. The comparison is exact: the values must come back untouched.
    const Eigen::VectorXd two = (Eigen::VectorXd(2) << 1.0, 5.0).finished();
    EXPECT_EQ(whittakerSmooth(two, 100, 2), two);
    EXPECT_EQ(whittakerSmooth(two, 100, 3), two);
    EXPECT_EQ(whittakerSmooth(Eigen::VectorXd(), 100, 2).size(), 0);
    const Eigen::VectorXd y = reference().vector("y600");
    EXPECT_EQ(whittakerSmooth(y, std::numeric_limits<double>::quiet_NaN(), 2), y);
    EXPECT_EQ(whittakerSmooth(y, std::numeric_limits<double>::infinity(), 2), y);
}

TEST(AirPls, edgeWindows)
{
    // The expected indices are 0 to lowerCount − 1, followed by upperStart to n − 1.
    struct Case {
        int n;
        double r;
        int lowerCount, upperStart;
    };
    // For n 1000 and r 0.1 the lower window is 0 to 99, but the upper one is 899 to 999, one index
    // longer. At r 0 the last index therefore remains. A negative r gives two empty windows, and r
    // above 1 is held to the whole vector.
    const std::vector<Case> cases = {
        {2048, 0.1, 205, 1842}, {1000, 0.1, 100, 899}, {10, 0.0, 0, 9}, {10, 1.0, 10, 0},
        {10, -0.5, 0, 10}, {10, 2.0, 10, 0}, {1, 0.1, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " r " << c.r);
        // Overlapping windows are not merged: n 10 with r 1 gives 20 entries, each index twice,
        // lower window first.
        Eigen::VectorXi expected(c.lowerCount + (c.n - c.upperStart));
        for (int i = 0; i < c.lowerCount; ++i)
            expected[i] = i;
        for (int i = c.upperStart; i < c.n; ++i)
            expected[c.lowerCount + i - c.upperStart] = i;
        EXPECT_EQ(airPlsEdgeIndices(c.n, c.r), expected);
    }
    EXPECT_EQ(airPlsEdgeIndices(0, 0.1).size(), 0);
    EXPECT_EQ(airPlsEdgeIndices(100, std::numeric_limits<double>::quiet_NaN()).size(), 0);
}

TEST(AirPls, matchesTranscriptionOfTheRules)
{
    ASSERT_TRUE(reference().ok());
    struct Case {
        const char *input, *expected;
        double lambda;
        int order;
        double r, w;
    };
    const std::vector<Case> cases = {
        {"y2048", "airpls_2048_1e5_2", 1e5, 2, 0.1, 0.05},
        {"y600", "airpls_600_1000_1", 1e3, 1, 0.1, 0.05},
        {"y600", "airpls_600_1e5_3", 1e5, 3, 0.2, 0.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const Eigen::VectorXd expected = reference().vector(c.expected);
        // Without this check an empty reference and an empty result would pass as equal.
        ASSERT_GT(expected.size(), 0);
        EXPECT_LT(relativeError(computeAirPlsBaseline(reference().vector(c.input), c.lambda, c.order, c.r, c.w), expected), 1e-8);
    }
}

TEST(AirPls, zerosGiveZeros)
{
    const Eigen::VectorXd result = computeAirPlsBaseline(Eigen::VectorXd::Zero(300), 1e5, 2, 0.1, 0.05);
    ASSERT_EQ(result.size(), 300);
    EXPECT_EQ(result.cwiseAbs().maxCoeff(), 0.0);
}

TEST(AirPls, firstFitThatMeetsTheStopTestGivesYMinusWhittaker)
{
    const Eigen::VectorXd y = reference().vector("smooth300");
    ASSERT_EQ(y.size(), 300);
    // When the loop stops at its first fit, no reweighting has taken part, so the result must be y
    // minus the plain smoother's output for the same lambda and order.
    const Eigen::VectorXd expected = y - whittakerSmooth(y, 100, 2);
    const Eigen::VectorXd actual = computeAirPlsBaseline(y, 100, 2, 0.1, 0.05);
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_LT((actual - expected).cwiseAbs().maxCoeff(), 1e-9);
}

TEST(AirPls, degenerateInputsStayInsideTheVectors)
{
    const Eigen::VectorXd two = (Eigen::VectorXd(2) << 1.0, 5.0).finished();
    // Zeros fit the smoother's own rule for short input: it hands back y, and y minus y is zero.
    EXPECT_EQ(computeAirPlsBaseline(two, 1e5, 2, 0.1, 0.05), Eigen::VectorXd::Zero(2));
    EXPECT_EQ(computeAirPlsBaseline(Eigen::VectorXd(), 1e5, 2, 0.1, 0.05).size(), 0);
    const Eigen::VectorXd y = reference().vector("y600");
    // These ratios lie outside 0 to 1, where unclamped window bounds would index before the start
    // or past the end of the vector.
    for (double r : {-0.3, 1.5, 3.0}) {
        const Eigen::VectorXd result = computeAirPlsBaseline(y, 1e5, 2, r, 0.05);
        EXPECT_EQ(result.size(), y.size());
        EXPECT_TRUE(result.allFinite());
    }
    // No factorisation succeeds with a NaN lambda: y comes back unchanged.
    EXPECT_EQ(computeAirPlsBaseline(y, std::numeric_limits<double>::quiet_NaN(), 2, 0.1, 0.05), y);
}

TEST(Psalsa, matchesTranscriptionOfTheRules)
{
    ASSERT_TRUE(reference().ok());
    EXPECT_LT(relativeError(computePsalsaBaseline(reference().vector("y2048"), 6e5, 0.01), reference().vector("psalsa_2048_6e5")), 1e-8);
    EXPECT_LT(relativeError(computePsalsaBaseline(reference().vector("y600"), 1e4, 0.05), reference().vector("psalsa_600_1e4")), 1e-8);
}

TEST(Psalsa, linesAndConstantsGiveZeros)
{
    // The tolerance is absolute, because the expected result is zero and leaves nothing to scale
    // by. The factor 1846.5 is the largest value of the first line, 100 + 3.5·499.
    struct Case {
        Eigen::VectorXd y;
        double tolerance;
    };
    const std::vector<Case> cases = {
        // Rounding of the ill-conditioned solve (λ·16 against weights of 0.01) scales with the values.
        {line(500, 100.0, 3.5), 1e-7 * 1846.5}, {line(40, -2.0, -0.01), 1e-9},
        {Eigen::VectorXd::Constant(100, 7.0), 0.0}, {Eigen::VectorXd::Zero(10), 0.0}};
    for (const Case &c : cases) {
        const Eigen::VectorXd result = computePsalsaBaseline(c.y, 6e5, 0.01);
        ASSERT_EQ(result.size(), c.y.size());
        // The comparison must allow equality: constants and zeros have a tolerance of 0.0, which a
        // strict less-than could never meet.
        EXPECT_LE(result.cwiseAbs().maxCoeff(), c.tolerance);
    }
}

TEST(Psalsa, shortSpectraGiveZeros)
{
    const Eigen::VectorXd two = (Eigen::VectorXd(2) << 1.0, 5.0).finished();
    EXPECT_EQ(computePsalsaBaseline(two, 6e5, 0.01), Eigen::VectorXd::Zero(2));
    EXPECT_EQ(computePsalsaBaseline(Eigen::VectorXd(), 6e5, 0.01).size(), 0);
}

// The forms that write into a vector of the caller give the reference fits whether that vector is
// apart from y or y itself (the fit and the residuals are formed while y is still read).
TEST(Baselines, intoFormsMayWriteOverTheirInput)
{
    ASSERT_TRUE(reference().ok());
    // The smoother flag picks the function under test; r and w are used only by the airPLS rows
    // and stay 0 in the others.
    struct Case {
        const char *input, *expected;
        bool smoother;
        double lambda;
        int order;
        double r, w;
    };
    const Case cases[] = {
        {"y600", "whittaker_600_500_2", true, 500, 2, 0, 0},
        {"y600", "whittaker_600_10000_3", true, 1e4, 3, 0, 0},
        {"y2048", "whittaker_2048_20_2", true, 20, 2, 0, 0},
        {"y2048", "airpls_2048_1e5_2", false, 1e5, 2, 0.1, 0.05},
        {"y600", "airpls_600_1000_1", false, 1e3, 1, 0.1, 0.05},
        {"y600", "airpls_600_1e5_3", false, 1e5, 3, 0.2, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const Eigen::VectorXd y = reference().vector(c.input);
        const Eigen::VectorXd expected = reference().vector(c.expected);
        ASSERT_GT(expected.size(), 0);
        // The separate destination already has the size of y, while over starts as a copy of y and
        // then serves as both input and output.
        Eigen::VectorXd apart(y.size()), over = y;
        if (c.smoother) {
            whittakerSmoothInto(apart, y, c.lambda, c.order);
            whittakerSmoothInto(over, over, c.lambda, c.order);
        } else {
            computeAirPlsBaselineInto(apart, y, c.lambda, c.order, c.r, c.w);
            computeAirPlsBaselineInto(over, over, c.lambda, c.order, c.r, c.w);
        }
        EXPECT_LT(relativeError(apart, expected), 1e-8);
        // Equality is exact: overlap may not change even the last bit. Since apart has just been
        // compared with the reference, this ties both results to it.
        EXPECT_EQ(over, apart);
    }
}
