/*
 * Takes the wavelet code stage by stage: the Ricker samples, the transform built from them, the
 * masks of its relative extrema, and the ridges traced through those masks. The stages get input
 * of their own, either reference results, directly summed convolutions or small hand-made masks,
 * so a failure points near its cause. Tests that read wavelet.txt share one fixture and assert
 * ok() before they ask it for values. The helpers turn lists of (row, column) points into masks,
 * and ridges back into plain vectors that can be compared.
 */
#include "processing/WaveletTransform.h"

#include "ReferenceFixture.h"
#include "processing/VectorToolbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Built on the first call and shared by the later ones, so the reference file is loaded once per
// test run.
const ReferenceFixture &waveletReference()
{
    static const ReferenceFixture fixture("wavelet.txt");
    return fixture;
}

// The tolerance is relative to the largest magnitude in each expected row, because rows of
// different widths differ in size; an expected row of zeros therefore allows no error. A failed
// ASSERT leaves only this helper, and the calling test goes on.
void expectRowsNear(const Eigen::MatrixXd &actual, const Eigen::MatrixXd &expected, double relTol)
{
    ASSERT_EQ(actual.rows(), expected.rows());
    ASSERT_EQ(actual.cols(), expected.cols());
    for (Eigen::Index r = 0; r < expected.rows(); ++r) {
        const double scale = expected.row(r).cwiseAbs().maxCoeff();
        EXPECT_LE((actual.row(r) - expected.row(r)).cwiseAbs().maxCoeff(), relTol * scale) << "row " << r;
    }
}

// A maxima mask with the given (row, column) points set.
Eigen::MatrixXi maskWith(int rows, int cols, const std::vector<std::pair<int, int>> &points)
{
    Eigen::MatrixXi mask = Eigen::MatrixXi::Zero(rows, cols);
    for (const auto &p : points)
        mask(p.first, p.second) = 1;
    return mask;
}

std::vector<int> columnsOf(const RidgeLine &ridge)
{
    return std::vector<int>(ridge.columns.begin(), ridge.columns.end());
}

std::vector<int> rowsOf(const RidgeLine &ridge)
{
    return std::vector<int>(ridge.rows.begin(), ridge.rows.end());
}

// Points of a ridge given column by column from a first row.
std::vector<std::pair<int, int>> path(int firstRow, const std::vector<int> &columns)
{
    std::vector<std::pair<int, int>> points;
    // Rows rise by one per entry: path(1, {10, 11}) gives (1, 10) and (2, 11).
    for (size_t k = 0; k < columns.size(); ++k)
        points.emplace_back(firstRow + static_cast<int>(k), columns[k]);
    return points;
}

} // namespace

TEST(WaveletTransform, rickerMatchesScipy)
{
    ASSERT_TRUE(waveletReference().ok());
    // Pairs are points and width. The even lengths put the centre between two samples, 7 puts it
    // on one, and a length of 1 leaves the centre alone. {100, 50} is the cut wavelet that 100
    // data points get, since ten times the width would be 500.
    for (const auto &c : std::vector<std::pair<int, int>>{{10, 1}, {100, 50}, {7, 2}, {290, 29}, {1, 3}}) {
        const std::string name = "ricker_" + std::to_string(c.first) + "_" + std::to_string(c.second);
        SCOPED_TRACE(name);
        const Eigen::VectorXd expected = waveletReference().vector(name);
        const Eigen::VectorXd actual = rickerWavelet(c.first, c.second);
        // Must stop here on a mismatch, as Eigen cannot subtract vectors of different sizes.
        ASSERT_EQ(actual.size(), expected.size());
        EXPECT_LE((actual - expected).cwiseAbs().maxCoeff(), 1e-14 * expected.cwiseAbs().maxCoeff());
    }
}

TEST(WaveletTransform, rickerOfWidthOneIsCentredBetweenTwoSamples)
{
    const Eigen::VectorXd w = rickerWavelet(10, 1.0);
    ASSERT_EQ(w.size(), 10);
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(w[i], w[9 - i]);
    // Exact on purpose: w[5] may differ from w[4] in its last bits, but must not exceed it.
    EXPECT_EQ(w.maxCoeff(), w[4]);
    // x = ±0.5 at the two centre samples: A·0.75·exp(-0.125).
    const double amplitude = 2.0 / (std::sqrt(3.0) * std::pow(M_PI, 0.25));
    // The factor 0.75 is 1 - x² and the exponent is -x²/2, which makes about 0.574.
    EXPECT_NEAR(w[4], amplitude * 0.75 * std::exp(-0.125), 1e-15);
}

TEST(WaveletTransform, transformRowsMatchScipyCwt)
{
    ASSERT_TRUE(waveletReference().ok());
    const Eigen::VectorXd data = waveletReference().vector("data100");
    ASSERT_EQ(data.size(), 100);
    Eigen::VectorXi twoWidths(2);
    twoWidths << 1, 50;
    expectRowsNear(cwtTransform(data, twoWidths, "ricker"), waveletReference().matrix("cwt100_w1_50"), 1e-10);
    // arange leaves its end out, so these are the 12 widths 1 to 12 that the reference name gives.
    expectRowsNear(cwtTransform(data, arange(1, 13), "haar"), waveletReference().matrix("cwt100_w1to12"), 1e-10);
}

TEST(WaveletTransform, transformRowsAreDirectSameConvolutionsWhateverCameBefore)
{
    // Each row against the "same" convolution summed directly, in long double. The cases alternate
    // lengths and widths, so that spectra kept from one call must not serve the next; the 40000
    // points with widths 1..9 are too many for the spectra to be kept at all.
    struct Case {
        int n;
        Eigen::VectorXi widths;
    };
    Eigen::VectorXi someWidths(3);
    someWidths << 7, 2, 29;
    // The same widths and length in another order: rows must follow the order asked for, even if
    // the set of widths was seen before.
    const Eigen::VectorXi reversed = someWidths.reverse();
    const std::vector<Case> cases = {{300, arange(1, 30)}, {40000, arange(1, 10)}, {300, someWidths},
                                     {300, reversed},      {257, arange(1, 30)},   {300, arange(1, 30)}};
    for (const Case &c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n) + ", " + std::to_string(c.widths.size()) + " widths");
        Eigen::VectorXd data(c.n);
        // The offset of 500 makes the ends count: there the wavelet hangs over the data and the
        // missing points enter as zero.
        for (int i = 0; i < c.n; ++i)
            data[i] = 500.0 + 300.0 * std::sin(0.05 * i) + 40.0 * std::cos(1.7 * i * i);
        const Eigen::MatrixXd transform = cwtTransform(data, c.widths, "ricker");
        ASSERT_EQ(transform.rows(), c.widths.size());
        ASSERT_EQ(transform.cols(), c.n);
        Eigen::MatrixXd direct(c.widths.size(), c.n);
        for (Eigen::Index r = 0; r < c.widths.size(); ++r) {
            // Ten points per unit of width, but no more than the data has: with n = 257, width 25
            // takes 250 points, while 26 to 29 are all cut to 257.
            const int points = std::min(c.n, 10 * c.widths[r]);
            const Eigen::VectorXd wavelet = rickerWavelet(points, c.widths[r]);
            // Picks the middle n values of the full convolution, rounding down for even lengths.
            // For 10 points it is 4, so at j = 0 samples 0 to 4 meet data[4] to data[0] and
            // samples 5 to 9 fall before the data.
            const int offset = (points - 1) / 2;
            for (int j = 0; j < c.n; ++j) {
                long double sum = 0;
                for (int i = 0; i < points; ++i) {
                    const int at = j + offset - i;
                    if (at >= 0 && at < c.n)
                        sum += static_cast<long double>(wavelet[i]) * data[at];
                }
                direct(r, j) = static_cast<double>(sum);
            }
        }
        expectRowsNear(transform, direct, 1e-11);
    }
}

TEST(WaveletTransform, transformRefusesWhatItCannotCompute)
{
    EXPECT_EQ(cwtTransform(Eigen::VectorXd(), arange(1, 30), "haar").size(), 0);
    Eigen::VectorXi withZero(3);
    // One width of zero empties the whole result, although 1 and 2 could be computed.
    withZero << 1, 0, 2;
    EXPECT_EQ(cwtTransform(Eigen::VectorXd::Ones(20), withZero, "haar").size(), 0);
}

TEST(WaveletTransform, extremaMasksMatchArgrelmaxAndArgrelmin)
{
    ASSERT_TRUE(waveletReference().ok());
    for (const std::string tag : {"cwt100_w1_50", "cwt100_w1to12"}) {
        // The reference transform is used instead of a computed one, so rounding in cwtTransform
        // cannot move an extremum here.
        const Eigen::MatrixXd transform = waveletReference().matrix(tag);
        const Eigen::MatrixXi maxima = relativeMaximaMask(transform, 1);
        const Eigen::MatrixXi minima = relativeMinimaMask(transform, 1);
        for (Eigen::Index r = 0; r < transform.rows(); ++r) {
            SCOPED_TRACE(tag + " row " + std::to_string(r));
            EXPECT_EQ(Eigen::VectorXi(maxima.row(r).transpose()), waveletReference().intVector(tag + "_max" + std::to_string(r)));
            EXPECT_EQ(Eigen::VectorXi(minima.row(r).transpose()), waveletReference().intVector(tag + "_min" + std::to_string(r)));
        }
    }
    const Eigen::VectorXd plateau = waveletReference().vector("plateau");
    EXPECT_EQ(relativeMaxima1D(plateau, 1), waveletReference().intVector("plateau_max"));
    EXPECT_EQ(relativeMinima1D(plateau, 1), waveletReference().intVector("plateau_min"));
    // With order 2 a point must exceed two neighbours on each side. The comparison is strict, as
    // in argrelmax, so equal neighbours rule a point out.
    EXPECT_EQ(relativeMaxima1D(plateau, 2), waveletReference().intVector("plateau_max2"));
}

TEST(WaveletTransform, endsAndNaNAreNeverExtrema)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Eigen::VectorXd values(6);
    // Only index 4 qualifies: 0 lies below 1 and 9. The 1 at index 1 is below 9, but a comparison
    // with NaN is false, so it is no minimum.
    values << 9, 1, nan, 1, 0, 9;
    const Eigen::VectorXi maxima = relativeMaxima1D(values, 1);
    const Eigen::VectorXi minima = relativeMinima1D(values, 1);
    EXPECT_EQ(maxima, Eigen::VectorXi::Zero(6));
    Eigen::VectorXi expectedMinima(6);
    expectedMinima << 0, 0, 0, 0, 1, 0;
    EXPECT_EQ(minima, expectedMinima);
    EXPECT_EQ(relativeMaxima1D(Eigen::VectorXd(), 1).size(), 0);
    // Order 0 leaves no neighbour to compare with, and must mark nothing instead of everything.
    EXPECT_EQ(relativeMaxima1D(values, 0), Eigen::VectorXi::Zero(6));
}

TEST(RidgeTracing, singleRidges)
{
    struct Case {
        const char *what;
        int rows, cols;
        std::vector<std::pair<int, int>> points;
        int start;
        std::vector<int> rows_, columns;
    };
    // From the start point the ridge grows both ways, one row at a time, trying column cu + 1,
    // then cu - 1, then cu. In the case growing to row 1, it starts at (4, 10), moves to 11, finds
    // neither 12 nor 10 in row 2 and keeps 11, then takes 12. The result lists rows from the top
    // down, hence 12, 11, 11, 10.
    const std::vector<Case> cases = {
        {"cu + 1 preferred when both neighbours are maxima", 5, 20, {{1, 10}, {2, 9}, {2, 11}}, 10, {1, 2}, {10, 11}},
        {"cu kept only when neither neighbour is a maximum", 5, 20, {{1, 10}, {2, 10}, {3, 10}, {3, 9}}, 10, {1, 2, 3}, {10, 10, 9}},
        {"cu - 1 before cu", 5, 20, {{1, 10}, {2, 10}, {2, 9}}, 10, {1, 2}, {10, 9}},
        {"a maximum at row 0 never joins", 5, 20, {{0, 10}, {1, 10}, {2, 10}}, 10, {1, 2}, {10, 10}},
        {"the first of rows 1..5 starts", 9, 20, {{3, 10}, {5, 10}, {4, 11}}, 10, {3, 4, 5}, {10, 11, 10}},
        {"the upper end grows to row 1", 9, 20, {{4, 10}, {3, 11}, {2, 11}, {1, 12}}, 10, {1, 2, 3, 4}, {12, 11, 11, 10}},
        {"rows 6 and beyond are reached", 10, 20, {{5, 14}, {6, 15}, {7, 15}, {8, 15}}, 14, {5, 6, 7, 8}, {14, 15, 15, 15}},
        {"an end stops at column 1", 8, 20, {{1, 3}, {2, 2}, {3, 1}, {4, 1}, {4, 2}}, 3, {1, 2, 3}, {3, 2, 1}},
        {"an end stops at column n - 2", 8, 20, {{1, 16}, {2, 17}, {3, 18}, {4, 18}, {4, 17}}, 16, {1, 2, 3}, {16, 17, 18}},
        {"a ridge starting at column 1 does not move", 8, 20, {{2, 1}, {3, 1}, {3, 2}}, 1, {2}, {1}},
        {"a start column without maxima in rows 1..5", 9, 20, {{0, 10}, {6, 10}}, 10, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RidgeLine ridge = traceRidgeLine(maskWith(c.rows, c.cols, c.points), c.start);
        EXPECT_EQ(rowsOf(ridge), c.rows_);
        EXPECT_EQ(columnsOf(ridge), c.columns);
    }
}

TEST(RidgeTracing, ridgeSelection)
{
    struct Case {
        const char *what;
        int rows, cols;
        std::vector<std::pair<int, int>> points;
        std::vector<std::vector<int>> ridgeColumns;
    };
    // No row holds two adjacent points, so each point is a strict maximum. In the case with 7
    // changes, columns 10 and 11 both start a trace and reach the same ten points, yet one ridge
    // is expected. The last case has a path that traceRidgeLine would follow, as it accepts 5 rows
    // above; the minimum of 6 belongs to traceRidgeLines.
    const std::vector<Case> cases = {
        {"a single-point ridge is dropped", 8, 20, {{3, 5}}, {}},
        {"ten points with 8 column changes are dropped", 11, 30, path(1, {10, 11, 10, 11, 10, 11, 10, 11, 10, 10}), {}},
        {"ten points with 7 column changes are kept once", 11, 30, path(1, {10, 11, 10, 11, 10, 11, 10, 11, 11, 11}),
         {{10, 11, 10, 11, 10, 11, 10, 11, 11, 11}}},
        {"neighbouring candidates yielding the same ridge give one", 9, 20, {{1, 10}, {2, 11}, {3, 11}, {4, 11}, {5, 11}, {6, 11}},
         {{10, 11, 11, 11, 11, 11}}},
        {"a maximum only at rows 6 and beyond starts nothing", 10, 20, {{6, 4}, {7, 4}, {8, 4}}, {}},
        {"but is reached from a start in rows 1..5", 10, 20, {{6, 4}, {7, 4}, {8, 4}, {5, 5}}, {{5, 4, 4, 4}}},
        {"two separate ridges in column order", 8, 30, {{1, 20}, {2, 20}, {2, 5}, {3, 6}}, {{5, 6}, {20, 20}}},
        {"fewer than 6 rows find nothing", 5, 20, {{1, 10}, {2, 10}, {3, 10}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A transform whose relative maxima are exactly the isolated points of the mask.
        const Eigen::MatrixXd transform = maskWith(c.rows, c.cols, c.points).cast<double>();
        const std::vector<RidgeLine> ridges = traceRidgeLines(transform);
        std::vector<std::vector<int>> columns;
        for (const RidgeLine &ridge : ridges) {
            columns.push_back(columnsOf(ridge));
            EXPECT_EQ(ridge.columns.size(), ridge.rows.size());
        }
        // Compares the whole list, so a repeated ridge or a different order fails too.
        EXPECT_EQ(columns, c.ridgeColumns);
    }
}
