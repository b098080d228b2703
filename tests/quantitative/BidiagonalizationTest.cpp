#include "quantitative/pca/Bidiagonalization.h"
#include "PlsTestData.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

extern "C" void dgebrd_(const int *m, const int *n, double *a, const int *lda, double *d, double *e, double *tauq,
                        double *taup, double *work, const int *lwork, int *info);

namespace {

// NumPy rebuilds Q = H(1)·…·H(n) and P = G(1)·…·G(n-1) from the reflectors left in the
// matrix, and B from d and e: it answers ‖A − Q·B·Pᵀ‖/‖A‖, the largest difference between B's
// singular values and A's (over A's largest), and how far Q and P are from orthogonal.
const char *bidiagonalOracleScript = R"PY(
import sys, numpy as np
m, n = int(sys.argv[2]), int(sys.argv[3])
v = np.loadtxt(sys.argv[1]).ravel()
A = v[:m * n].reshape(n, m).T
R = v[m * n:2 * m * n].reshape(n, m).T
d, e, tauq, taup = np.split(v[2 * m * n:], [n, 2 * n - 1, 3 * n - 1])
Q = np.eye(m)
for i in reversed(range(n)):
    w = np.zeros(m); w[i] = 1.0; w[i + 1:] = R[i + 1:, i]
    Q -= tauq[i] * np.outer(w, w @ Q)
P = np.eye(n)
for i in reversed(range(n - 1)):
    w = np.zeros(n); w[i + 1] = 1.0; w[i + 2:] = R[i, i + 2:]
    P -= taup[i] * np.outer(w, w @ P)
B = np.diag(d) + np.diag(e, 1)
rebuilt = Q[:, :n] @ B @ P.T
sa = np.linalg.svd(A, compute_uv=False)
sb = np.linalg.svd(B, compute_uv=False)
print(repr(float(np.linalg.norm(A - rebuilt) / np.linalg.norm(A))))
print(repr(float(np.max(np.abs(sa - sb)) / sa[0])))
print(repr(float(max(np.abs(Q.T @ Q - np.eye(m)).max(), np.abs(P.T @ P - np.eye(n)).max()))))
)PY";

// Columns as a spectrometer's records: bands whose heights fall by a decade from one to the
// next, mixed at random, with a little noise; singular values over decades.
Eigen::MatrixXd decadesOfBands(Eigen::Index m, Eigen::Index n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1e-3);
    constexpr int bands = 6;
    Eigen::MatrixXd shapes(m, bands);
    for (int b = 0; b < bands; ++b) {
        const double centre = u(gen) * double(m), width = 2.0 + 0.1 * double(m) * u(gen);
        for (Eigen::Index r = 0; r < m; ++r)
            shapes(r, b) = 1e4 * std::pow(10.0, -b) * std::exp(-0.5 * std::pow((double(r) - centre) / width, 2));
    }
    Eigen::MatrixXd a(m, n);
    for (Eigen::Index c = 0; c < n; ++c) {
        for (Eigen::Index r = 0; r < m; ++r)
            a(r, c) = 100.0 + noise(gen);
        for (int b = 0; b < bands; ++b)
            a.col(c) += u(gen) * shapes.col(b);
    }
    return a;
}

struct ReducedMatrix
{
    std::vector<double> a, d, e, tauq, taup;
};

// The reduction of a (columns lda apart, lda > m so that the stride is not taken for the rows).
ReducedMatrix reduce(const Eigen::MatrixXd &a, int lda, BidiagonalKernel kernel, bool lapack)
{
    const int m = int(a.rows()), n = int(a.cols());
    ReducedMatrix r{std::vector<double>(std::size_t(lda) * std::size_t(n), 0.0), std::vector<double>(std::size_t(n)),
              std::vector<double>(std::size_t(n), 0.0), std::vector<double>(std::size_t(n)),
              std::vector<double>(std::size_t(n))};
    for (int c = 0; c < n; ++c)
        for (int row = 0; row < m; ++row)
            r.a[std::size_t(c) * std::size_t(lda) + std::size_t(row)] = a(row, c);
    if (lapack) {
        int info = 0, query = -1;
        double size = 0.0;
        dgebrd_(&m, &n, r.a.data(), &lda, r.d.data(), r.e.data(), r.tauq.data(), r.taup.data(), &size, &query, &info);
        std::vector<double> work(static_cast<std::size_t>(size));
        const int lwork = int(size);
        dgebrd_(&m, &n, r.a.data(), &lda, r.d.data(), r.e.data(), r.tauq.data(), r.taup.data(), work.data(), &lwork,
                &info);
        EXPECT_EQ(info, 0);
    } else {
        EXPECT_TRUE(bidiagonalize(m, n, r.a.data(), lda, r.d.data(), r.e.data(), r.tauq.data(), r.taup.data(), kernel));
    }
    return r;
}

double largestDifference(const std::vector<double> &x, const std::vector<double> &y, std::size_t count)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        largest = std::max(largest, std::abs(x[i] - y[i]));
    return largest;
}

} // namespace

// Square and tall, sizes that are and are not multiples of a panel, fewer columns than one
// panel, one column, and spectra-like columns whose singular values fall over decades, through
// the processor's fastest column loop (AVX2 where it has it) and the portable one.
TEST(Bidiagonalization, RebuildsTheMatrixWithItsSingularValuesAsLapacksReduction)
{
    const struct
    {
        int m, n;
        bool spectra;
    } cases[] = {{1, 1, false},    {9, 1, false},    {6, 6, false},     {40, 20, false},  {33, 33, false},
                 {64, 64, false},  {70, 70, false},  {150, 97, false},  {131, 130, false}, {260, 200, false},
                 {120, 90, true},  {97, 97, true},   {300, 140, true}};
    for (const auto &c : cases) {
        const Eigen::MatrixXd a =
            c.spectra ? decadesOfBands(c.m, c.n, 21) : PlsTestData::randomMatrix(c.m, c.n, 22, -1.0, 1.0);
        const int lda = c.m + 3;
        const ReducedMatrix lapack = reduce(a, lda, BidiagonalKernel::Fastest, true);
        const double scale = a.norm();
        for (const BidiagonalKernel kernel : {BidiagonalKernel::Fastest, BidiagonalKernel::Portable}) {
            SCOPED_TRACE(testing::Message() << c.m << " x " << c.n << (c.spectra ? " spectra-like" : " random")
                                            << (kernel == BidiagonalKernel::Fastest ? ", fastest" : ", portable"));
            const ReducedMatrix ours = reduce(a, lda, kernel, false);
            EXPECT_EQ(ours.taup[std::size_t(c.n - 1)], 0.0);

            std::vector<double> values;
            for (int col = 0; col < c.n; ++col)
                for (int row = 0; row < c.m; ++row)
                    values.push_back(a(row, col));
            for (int col = 0; col < c.n; ++col)
                for (int row = 0; row < c.m; ++row)
                    values.push_back(ours.a[std::size_t(col) * std::size_t(lda) + std::size_t(row)]);
            values.insert(values.end(), ours.d.begin(), ours.d.end());
            values.insert(values.end(), ours.e.begin(), ours.e.end() - 1);
            values.insert(values.end(), ours.tauq.begin(), ours.tauq.end());
            values.insert(values.end(), ours.taup.begin(), ours.taup.end());
            const QString dir = TestSupport::makeTempDir("bidiagonal");
            const std::vector<double> out = TestSupport::pythonNumbers(
                bidiagonalOracleScript, {TestSupport::writeNumbers(dir + "/reduced.txt", values),
                                         QString::number(c.m), QString::number(c.n)});
            ASSERT_EQ(out.size(), 3u) << "the oracle's answer";
            EXPECT_LT(out[0], 1e-13) << "A = Q·B·Pᵀ";
            EXPECT_LT(out[1], 1e-13) << "B's singular values are A's";
            EXPECT_LT(out[2], 1e-13) << "Q and P orthogonal";

            // LAPACK's signs and storage: the same B and, where rounding leaves them determined,
            // the same reflectors entry for entry. Those of the spectra-like noise, a share of A
            // near 1e-9, are fixed only to rounding over that share.
            const std::size_t n = std::size_t(c.n);
            EXPECT_LT(largestDifference(ours.d, lapack.d, n), 1e-12 * scale) << "d";
            EXPECT_LT(largestDifference(ours.e, lapack.e, n - 1), 1e-12 * scale) << "e";
            if (c.spectra)
                continue;
            EXPECT_LT(largestDifference(ours.tauq, lapack.tauq, n), 1e-10) << "tauq";
            EXPECT_LT(largestDifference(ours.taup, lapack.taup, n), 1e-10) << "taup";
            EXPECT_LT(largestDifference(ours.a, lapack.a, ours.a.size()), 1e-10 * scale) << "the reflectors";
        }
    }
}

// Sizes it does not take leave everything as it was and say so.
TEST(Bidiagonalization, RefusesSizesItDoesNotTake)
{
    const struct
    {
        int m, n, lda;
    } cases[] = {{3, 4, 3}, {4, 3, 3}, {4, -1, 4}, {0, 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << " x " << c.n << ", columns " << c.lda << " apart");
        std::vector<double> a(16, 7.0), d(4, 7.0), e(4, 7.0), tauq(4, 7.0), taup(4, 7.0);
        EXPECT_FALSE(bidiagonalize(c.m, c.n, a.data(), c.lda, d.data(), e.data(), tauq.data(), taup.data()));
        for (const std::vector<double> *v : {&a, &d, &e, &tauq, &taup})
            for (double x : *v)
                EXPECT_EQ(x, 7.0);
    }
}

// No column: nothing to reduce, and nothing written.
TEST(Bidiagonalization, NoColumnIsAlreadyReduced)
{
    double untouched = 7.0;
    EXPECT_TRUE(bidiagonalize(3, 0, &untouched, 3, &untouched, &untouched, &untouched, &untouched));
    EXPECT_EQ(untouched, 7.0);
}
