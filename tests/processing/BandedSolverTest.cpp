#include "processing/BandedSolver.h"
#include "processing/Baselines.h"
#include "processing/DforgFilter.h"
#include "processing/RealFft.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/SparseCholesky>

#include <cmath>
#include <random>
#include <thread>

namespace {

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
    std::vector<double> band(std::size_t(n) * (k + 1), 0.0);
    for (int i = 0; i < n; ++i)
        for (int d = 0; d <= k && d <= i; ++d)
            band[std::size_t(i) * (k + 1) + d] = a(i, i - d);
    return band;
}

Eigen::VectorXd spectrumLike(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 30.0);
    Eigen::VectorXd y(n);
    for (int i = 0; i < n; ++i)
        y[i] = 2000 + 800 * std::sin(i * 0.004) + 5000 * std::exp(-std::pow((i - n / 3.0) / 6.0, 2)) + noise(gen);
    return y;
}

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

TEST(BandedSolver, PivotRules)
{
    // [[1, 2], [2, 1]] is indefinite: no Cholesky, but an LDLᵀ with D = (1, −3).
    const std::vector<double> indefinite = {1, 0, 1, 2};
    BandedSolver solver;
    EXPECT_FALSE(solver.factorise(indefinite.data(), 2, 1, BandedSolver::Pivots::Positive));
    ASSERT_TRUE(solver.factorise(indefinite.data(), 2, 1, BandedSolver::Pivots::NonZero));
    const double b[2] = {3, 3};
    double z[2];
    ASSERT_TRUE(solver.solve(b, z));
    EXPECT_NEAR(z[0], 1.0, 1e-15);
    EXPECT_NEAR(z[1], 1.0, 1e-15);
    // [[1, 1], [1, 1]] is singular: the second pivot is 0 under both rules.
    const std::vector<double> singular = {1, 0, 1, 1};
    EXPECT_FALSE(solver.factorise(singular.data(), 2, 1, BandedSolver::Pivots::NonZero));
    EXPECT_FALSE(solver.solve(b, z));
    const std::vector<double> nan = {std::nan(""), 0};
    EXPECT_FALSE(solver.factorise(nan.data(), 1, 1, BandedSolver::Pivots::NonZero));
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
            for (int i = 0; i < 2048; ++i)
                a.coeffRef(i, i) += 1.0;
            Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::NaturalOrdering<int>> ldlt(a);
            ASSERT_EQ(ldlt.info(), Eigen::Success);
            const Eigen::VectorXd expected = ldlt.solve(y);
            EXPECT_LT(relative(whittakerSmooth(y, lambda, order), expected), 1e-9);
        }
    }
}

TEST(BandedSolver, KeptBuffersServeEverySizeAndThread)
{
    const Eigen::VectorXd small = spectrumLike(600, 5);
    const Eigen::VectorXd large = spectrumLike(5801, 6);
    const Eigen::VectorXd smallFirst = computeAirPlsBaseline(small, 1e5, 2, 0.1, 0.05);
    const Eigen::VectorXd largeFirst = computePsalsaBaseline(large, 6e5, 0.01);
    const Eigen::VectorXd smoothFirst = whittakerSmooth(small, 20, 3);
    // Alternating sizes and orders give the same fits as the first calls.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(computePsalsaBaseline(large, 6e5, 0.01), largeFirst);
        EXPECT_EQ(whittakerSmooth(small, 20, 3), smoothFirst);
        EXPECT_EQ(computeAirPlsBaseline(small, 1e5, 2, 0.1, 0.05), smallFirst);
    }
    // Threads have buffers of their own.
    Eigen::VectorXd fromThreads[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i)
                fromThreads[t] = t % 2 ? computePsalsaBaseline(large, 6e5, 0.01)
                                       : computeAirPlsBaseline(small, 1e5, 2, 0.1, 0.05);
        });
    for (std::thread &t : threads)
        t.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(fromThreads[t], t % 2 ? largeFirst : smallFirst);
}

TEST(RealFftTest, FastLengthsHaveOnlySmallPrimeFactors)
{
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
        EXPECT_EQ(&fft, &RealFft::forLength(n));
        const RealFft::Buffers work = RealFft::threadBuffers(n);
        for (int t = 0; t < n; ++t)
            work.real[t] = std::sin(0.37 * t) + 0.1 * t;
        const std::vector<double> input(work.real, work.real + n);
        fft.forward(work.real, work.spectrum);
        for (int k : {0, n / 2, n / 3}) {
            std::complex<double> expected = 0;
            for (int t = 0; t < n; ++t)
                expected += input[std::size_t(t)] * std::polar(1.0, -2.0 * M_PI * double(k) * t / n);
            EXPECT_NEAR(std::abs(work.spectrum[k] - expected), 0.0, 1e-9 * n);
        }
        fft.inverse(work.spectrum, work.real);
        for (int t = 0; t < n; ++t)
            EXPECT_NEAR(work.real[t] / n, input[std::size_t(t)], 1e-12 * n);
    }
}
