/*
 * Holds the banded solver, the penalised smoother and baselines, and the real FFT to references:
 * Eigen's dense and sparse factorisations, the written-out Fourier sum and, for reused buffers,
 * the results of the first calls. The helpers build dense difference matrices and pack a symmetric
 * matrix into the row-by-row band the solver reads. A solver either factorises and then solves, or
 * does both in one weighted call, and afterwards takes further right-hand sides. Comparisons with
 * Eigen allow a relative error, while two paths through the project's own code must agree bit for
 * bit.
 */
#include "processing/BandedSolver.h"
#include "processing/Baselines.h"
#include "processing/DforgFilter.h"
#include "processing/RealFft.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/SparseCholesky>

#include <cmath>
#include <limits>
#include <random>
#include <thread>

namespace {

// Each pass subtracts every row from the one below and loses a row, so the result has n - order
// rows and order must stay below n. For n = 3 and order 2 the single row is 1, -2, 1. The eval()
// is needed because d is both read and assigned in the same expression.
Eigen::MatrixXd denseDifference(int n, int order)
{
    Eigen::MatrixXd d = Eigen::MatrixXd::Identity(n, n);
    for (int k = 0; k < order; ++k)
        d = (d.bottomRows(d.rows() - 1) - d.topRows(d.rows() - 1)).eval();
    return d;
}

// The lower band of a dense symmetric matrix, row by row.
std::vector<double> lowerBand(const Eigen::MatrixXd &a, int k)
{
    const int n = int(a.rows());
    // Every row takes k + 1 slots, with the diagonal in slot 0 and the entry d columns to its left
    // in slot d. Slots that would fall left of column 0 stay zero: [[1, 2], [2, 1]] with k = 1 is
    // stored as 1, 0, 1, 2.
    std::vector<double> band(std::size_t(n) * (k + 1), 0.0);
    for (int i = 0; i < n; ++i)
        for (int d = 0; d <= k && d <= i; ++d)
            band[std::size_t(i) * (k + 1) + d] = a(i, i - d);
    return band;
}

// The same n and seed give the same vector on every call: a slow sine as background, one narrow
// peak a third of the way along, and noise.
Eigen::VectorXd spectrumLike(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 30.0);
    Eigen::VectorXd y(n);
    for (int i = 0; i < n; ++i)
        y[i] = 2000 + 800 * std::sin(i * 0.004) + 5000 * std::exp(-std::pow((i - n / 3.0) / 6.0, 2)) + noise(gen);
    return y;
}

// The largest error is measured against the largest reference value, so small entries are not
// judged on their own scale, and b must not be all zero.
double relative(const Eigen::VectorXd &a, const Eigen::VectorXd &b)
{
    return (a - b).cwiseAbs().maxCoeff() / b.cwiseAbs().maxCoeff();
}

} // namespace

TEST(BandedSolver, PenaltyBandIsLambdaDtD)
{
    for (int order : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(order);
        const int n = 12;
        const Eigen::MatrixXd d = denseDifference(n, order);
        const Eigen::MatrixXd expected = 2.5 * d.transpose() * d;
        std::vector<double> band;
        differencePenaltyBand(n, order, 2.5, band);
        // Exact equality is fair here: the entries are sums of products of small binomial integers
        // times 2.5, which doubles hold without rounding.
        EXPECT_EQ(band, lowerBand(expected, order));
    }
}

TEST(BandedSolver, SolvesLikeADenseFactorisation)
{
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // Systems shorter than their band too, where every row is at an edge.
    for (int k : {0, 1, 2, 3, 4, 6})
    for (int n : {1, 2, 3, 4, 5, 40}) {
        SCOPED_TRACE(testing::Message() << "k " << k << " n " << n);
        Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = std::max(0, i - k); j <= i; ++j)
                a(i, j) = a(j, i) = u(gen);
        // A row has at most 2k off-diagonal entries, each no larger than 1 in size, while the
        // diagonal ends up at 2k + 1 or more. For k = 1 that is at least 3 against at most 2.
        a.diagonal().array() += 2.0 * (k + 1); // diagonally dominant: positive definite
        Eigen::VectorXd b(n);
        for (int i = 0; i < n; ++i)
            b[i] = u(gen);
        const Eigen::VectorXd expected = a.ldlt().solve(b);
        BandedSolver solver;
        const std::vector<double> band = lowerBand(a, k);
        ASSERT_TRUE(solver.factorise(band.data(), n, k, BandedSolver::Pivots::Positive));
        Eigen::VectorXd z(n);
        ASSERT_TRUE(solver.solve(b.data(), z.data()));
        EXPECT_LT(relative(z, expected), 1e-13);
        // In place.
        Eigen::VectorXd inPlace = b;
        ASSERT_TRUE(solver.solve(inPlace.data(), inPlace.data()));
        EXPECT_LT(relative(inPlace, expected), 1e-13);
    }
}

// The weighted fit in one pass: (P + W) z = w∘y against Eigen's dense LDLᵀ of the same system,
// and bit for bit what factorise and solve give on the system built apart (the baselines' results
// do not move); the weights are asked row by row in order and every value is told once, from the
// last row up.
TEST(BandedSolver, WeightedFitSolvesThePenalisedSystem)
{
    std::mt19937 gen(21);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k : {0, 1, 2, 3, 4, 6})
    for (int n : {1, 2, 3, 4, 5, 7, 40}) {
        SCOPED_TRACE(testing::Message() << "k " << k << " n " << n);
        std::vector<double> penalty;
        differencePenaltyBand(n, k, 3.5, penalty);
        Eigen::VectorXd weights(n), y(n);
        for (int i = 0; i < n; ++i) {
            // The penalty alone is singular, since a difference of order k sends polynomials of
            // lower degree to zero. Weights of at least 0.05 make the sum positive definite, which
            // the Positive rule needs.
            weights[i] = 0.05 + u(gen);
            y[i] = 100.0 * u(gen) - 20.0;
        }
        Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n);
        for (int i = 0; i < n; ++i)
            for (int d = 0; d <= k && d <= i; ++d)
                a(i, i - d) = a(i - d, i) = penalty[std::size_t(i) * (k + 1) + d];
        a.diagonal() += weights;
        const Eigen::VectorXd expected = a.ldlt().solve(weights.cwiseProduct(y));

        // The weights go onto slot 0 of each row, the diagonal. This happens on a copy, because
        // the weighted call further down takes the bare penalty and adds the weights itself.
        std::vector<double> system = penalty;
        for (int i = 0; i < n; ++i)
            system[std::size_t(i) * (k + 1)] += weights[i];
        const Eigen::VectorXd rhs = weights.cwiseProduct(y);
        BandedSolver apart;
        ASSERT_TRUE(apart.factorise(system.data(), n, k, BandedSolver::Pivots::Positive));
        Eigen::VectorXd separate(n);
        ASSERT_TRUE(apart.solve(rhs.data(), separate.data()));

        BandedSolver solver;
        std::vector<int> asked, told;
        // A row that is never reported keeps its NaN, which equals nothing, so the later
        // comparison with z would fail.
        Eigen::VectorXd seen = Eigen::VectorXd::Constant(n, std::nan(""));
        Eigen::VectorXd z(n);
        ASSERT_TRUE(solver.solveWeighted(
            penalty.data(), n, k, BandedSolver::Pivots::Positive, y.data(),
            [&](int i) {
                asked.push_back(i);
                return weights[i];
            },
            [&](int i, double value) {
                told.push_back(i);
                seen[i] = value;
            },
            z.data()));
        // The tolerance is wider than in the plain solve because high-order penalties with small
        // weights are less well conditioned. The comparison with the separate route, in contrast,
        // allows no difference.
        EXPECT_LT(relative(z, expected), 1e-11);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(z[i], separate[i]) << "row " << i;
        EXPECT_EQ(seen, z);
        std::vector<int> rows, reversed;
        for (int i = 0; i < n; ++i) {
            rows.push_back(i);
            reversed.push_back(n - 1 - i);
        }
        // Elimination runs down the rows and back substitution runs up, so for n = 3 the weights
        // are asked for 0, 1, 2 and the values told for 2, 1, 0. Callbacks that accumulate may
        // rely on this order.
        EXPECT_EQ(asked, rows);
        EXPECT_EQ(told, reversed);
        // The factorisation stays for further right-hand sides.
        Eigen::VectorXd again(n);
        ASSERT_TRUE(solver.solve(rhs.data(), again.data()));
        EXPECT_EQ(again, separate);
    }
}

// A pivot that fails its rule, a weight that is not finite and a solution that overflows all
// answer false, as factorise and solve do.
TEST(BandedSolver, WeightedFitFailures)
{
    std::vector<double> penalty;
    differencePenaltyBand(6, 2, 1.0, penalty);
    const double y[6] = {1, 2, 3, 4, 5, 6};
    const double huge = std::numeric_limits<double>::max();
    const double big[6] = {huge, huge, huge, huge, huge, huge};
    struct Case
    {
        const char *what;
        double firstWeight;
        const double *values;
        BandedSolver::Pivots rule;
    };
    // The first diagonal entry of this second-order penalty is 1. A weight of -50 makes the first
    // pivot -49, which the Positive rule refuses, and -1 makes it exactly 0, which fails even
    // NonZero. In the last case 4 times the largest double overflows to infinity.
    const Case cases[] = {
        {"negative weight, Cholesky's rule", -50.0, y, BandedSolver::Pivots::Positive},
        {"weight cancelling the first pivot", -1.0, y, BandedSolver::Pivots::NonZero},
        {"NaN weight", std::nan(""), y, BandedSolver::Pivots::NonZero},
        {"infinite weight", std::numeric_limits<double>::infinity(), y, BandedSolver::Pivots::Positive},
        {"right-hand side beyond the doubles", 4.0, big, BandedSolver::Pivots::Positive},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BandedSolver solver;
        double z[6];
        EXPECT_FALSE(solver.solveWeighted(
            penalty.data(), 6, 2, c.rule, c.values, [&](int i) { return i == 0 ? c.firstWeight : 1.0; },
            [](int, double) {}, z));
    }
    // A wider band fails the same way.
    std::vector<double> wide;
    differencePenaltyBand(8, 5, 1.0, wide);
    BandedSolver solver;
    double z[8];
    const double ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // The negative weight does not show on the diagonal, where row 3 still holds 225 - 100 = 125.
    // For a constant vector, however, the penalty vanishes and the weights sum to 7 - 100 = -93,
    // so the matrix is not positive definite and a pivot fails during elimination.
    EXPECT_FALSE(solver.solveWeighted(
        wide.data(), 8, 5, BandedSolver::Pivots::Positive, ones, [](int i) { return i == 3 ? -100.0 : 1.0; },
        [](int, double) {}, z));
    // The same solver is used again on purpose: a failed call must not spoil the next one.
    EXPECT_TRUE(solver.solveWeighted(
        wide.data(), 8, 5, BandedSolver::Pivots::Positive, ones, [](int) { return 1.0; }, [](int, double) {}, z));
    for (double v : z)
        EXPECT_NEAR(v, 1.0, 1e-12); // a constant is untouched by a difference penalty
}

TEST(BandedSolver, PivotRules)
{
    // [[1, 2], [2, 1]] is indefinite: no Cholesky, but an LDLᵀ with D = (1, −3).
    const std::vector<double> indefinite = {1, 0, 1, 2};
    BandedSolver solver;
    EXPECT_FALSE(solver.factorise(indefinite.data(), 2, 1, BandedSolver::Pivots::Positive));
    ASSERT_TRUE(solver.factorise(indefinite.data(), 2, 1, BandedSolver::Pivots::NonZero));
    // The right-hand side is the row sums, 1 + 2 = 3, so the solution is (1, 1).
    const double b[2] = {3, 3};
    double z[2];
    ASSERT_TRUE(solver.solve(b, z));
    EXPECT_NEAR(z[0], 1.0, 1e-15);
    EXPECT_NEAR(z[1], 1.0, 1e-15);
    // [[1, 1], [1, 1]] is singular: the second pivot is 0 under both rules.
    const std::vector<double> singular = {1, 0, 1, 1};
    EXPECT_FALSE(solver.factorise(singular.data(), 2, 1, BandedSolver::Pivots::NonZero));
    // After a failed factorisation, solve refuses instead of falling back on the factors of the
    // earlier successful one.
    EXPECT_FALSE(solver.solve(b, z));
    const std::vector<double> nan = {std::nan(""), 0};
    // NaN compares unequal to 0, so a bare test against zero would let it through; the rule also
    // has to turn away pivots that are not finite.
    EXPECT_FALSE(solver.factorise(nan.data(), 1, 1, BandedSolver::Pivots::NonZero));
    // A system with no rows counts as solved, and the null band is acceptable because it has no
    // entries to read.
    EXPECT_TRUE(solver.factorise(nullptr, 0, 2, BandedSolver::Pivots::Positive));
}

// Eigen's sparse LDLᵀ in the natural order on I + λDᵀD, the general solver the
// smoother used before.
TEST(BandedSolver, SmootherEqualsTheSparseDirectSolve)
{
    const Eigen::VectorXd y = spectrumLike(2048, 4);
    for (int order : {0, 1, 2, 3, 4, 5}) {
        // Row r of D: the binomial stencil of the order at columns r … r + order.
        const Eigen::MatrixXd stencil = denseDifference(order + 1, order);
        std::vector<Eigen::Triplet<double>> entries;
        for (int r = 0; r + order < 2048; ++r)
            for (int m = 0; m <= order; ++m)
                entries.emplace_back(r, r + m, stencil(0, m));
        Eigen::SparseMatrix<double> d(2048 - order, 2048);
        d.setFromTriplets(entries.begin(), entries.end());
        for (double lambda : {0.5, 20.0, 1e4, 6e5}) {
            SCOPED_TRACE(testing::Message() << "order " << order << " lambda " << lambda);
            Eigen::SparseMatrix<double> a = Eigen::SparseMatrix<double>(d.transpose()) * d * lambda;
            // Adding 1 along the diagonal turns the penalty into the smoother's system, whose
            // right-hand side is y itself. At order 0 the difference matrix is the identity, so
            // the result is simply y / (1 + lambda).
            for (int i = 0; i < 2048; ++i)
                a.coeffRef(i, i) += 1.0;
            // Natural ordering keeps the rows in sequence, so the factor stays within the band,
            // and only the lower triangle is read.
            Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::NaturalOrdering<int>> ldlt(a);
            ASSERT_EQ(ldlt.info(), Eigen::Success);
            const Eigen::VectorXd expected = ldlt.solve(y);
            // The eigenvalues of the penalty can approach lambda times 4 to the power of the
            // order, about 6e8 for order 5 and 6e5. Rounding grows with that, hence a wider
            // tolerance than for the small dense systems.
            EXPECT_LT(relative(whittakerSmooth(y, lambda, order), expected), 1e-9);
        }
    }
}

TEST(BandedSolver, KeptBuffersServeEverySizeAndThread)
{
    const Eigen::VectorXd small = spectrumLike(600, 5);
    const Eigen::VectorXd large = spectrumLike(5801, 6);
    // These first results serve as the reference for both the repeated and the threaded calls.
    const Eigen::VectorXd smallFirst = computeAirPlsBaseline(small, 1e5, 2, 0.1, 0.05);
    const Eigen::VectorXd largeFirst = computePsalsaBaseline(large, 6e5, 0.01);
    const Eigen::VectorXd smoothFirst = whittakerSmooth(small, 20, 3);
    // Alternating sizes and orders give the same fits as the first calls.
    for (int round = 0; round < 3; ++round) {
        // Going back and forth between 5801 and 600 points would expose values left in a kept
        // buffer by the previous fit, so equality is exact.
        EXPECT_EQ(computePsalsaBaseline(large, 6e5, 0.01), largeFirst);
        EXPECT_EQ(whittakerSmooth(small, 20, 3), smoothFirst);
        EXPECT_EQ(computeAirPlsBaseline(small, 1e5, 2, 0.1, 0.05), smallFirst);
    }
    // Threads have buffers of their own.
    Eigen::VectorXd fromThreads[4];
    std::vector<std::thread> threads;
    // Even threads fit the small spectrum and odd ones the large, so different sizes run side by
    // side. Each thread writes only its own slot, and t is captured by value because the loop goes
    // on changing it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i)
                fromThreads[t] = t % 2 ? computePsalsaBaseline(large, 6e5, 0.01)
                                       : computeAirPlsBaseline(small, 1e5, 2, 0.1, 0.05);
        });
    // Joining comes before the comparison, since the threads write into locals of this test.
    for (std::thread &t : threads)
        t.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(fromThreads[t], t % 2 ? largeFirst : smallFirst);
}

TEST(RealFftTest, FastLengthsHaveOnlySmallPrimeFactors)
{
    // The answer is the smallest length not below the request whose prime factors are at most 7:
    // 4480 is 2^7·5·7, 6561 is 3^8 and 8232 is 2^3·3·7^3. 11 moves on to 12, 8192 is kept, and 0
    // is raised to 1.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {11, 12}, {4447, 4480}, {4799, 4800}, {6495, 6561},
                                         {8192, 8192}, {8193, 8232}};
    for (const auto &c : cases)
        EXPECT_EQ(RealFft::fastLength(c.first), c.second) << c.first;
}

TEST(RealFftTest, TransformsMatchTheDefinition)
{
    for (int n : {1, 2, 15, 64, 4800}) {
        SCOPED_TRACE(n);
        const RealFft &fft = RealFft::forLength(n);
        // Comparing addresses shows that a length gets one shared transform object, not a new one
        // per call.
        EXPECT_EQ(&fft, &RealFft::forLength(n));
        const RealFft::Buffers work = RealFft::threadBuffers(n);
        for (int t = 0; t < n; ++t)
            work.real[t] = std::sin(0.37 * t) + 0.1 * t;
        // The input is copied because the inverse later writes its result over the same buffer.
        const std::vector<double> input(work.real, work.real + n);
        fft.forward(work.real, work.spectrum);
        // The spectrum of a real signal is settled by bins 0 to n/2, so the checks take both ends
        // of that range and one bin between. For n = 1 all three are bin 0.
        for (int k : {0, n / 2, n / 3}) {
            std::complex<double> expected = 0;
            for (int t = 0; t < n; ++t)
                expected += input[std::size_t(t)] * std::polar(1.0, -2.0 * M_PI * double(k) * t / n);
            EXPECT_NEAR(std::abs(work.spectrum[k] - expected), 0.0, 1e-9 * n);
        }
        fft.inverse(work.spectrum, work.real);
        // The inverse does not scale: a round trip returns n times the input, and dividing by n is
        // left to the caller.
        for (int t = 0; t < n; ++t)
            EXPECT_NEAR(work.real[t] / n, input[std::size_t(t)], 1e-12 * n);
    }
}
