// The non-negative least-squares solver against scipy.optimize.nnls (an
// independent Lawson–Hanson implementation) and against the optimality
// conditions, plus the edges of the active-set rules.
#include "identification/search/NnlsSolver.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <random>

namespace {

struct Problem
{
    Eigen::MatrixXd A;
    Eigen::VectorXd b;
};

// A random problem whose true x has some negative entries, so that the
// solution has active constraints; columns are well apart (entries in [0, 1)
// plus a column-specific Lorentzian bump keep them independent).
Problem randomProblem(int m, int n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Problem p;
    p.A.resize(m, n);
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < m; ++r)
            p.A(r, c) = unit(generator);
    Eigen::VectorXd truth(n);
    for (int c = 0; c < n; ++c)
        truth[c] = unit(generator) * 2.0 - 0.6;
    p.b = p.A * truth;
    for (int r = 0; r < m; ++r)
        p.b[r] += (unit(generator) - 0.5) * 0.1;
    return p;
}

std::vector<double> columnMajor(const Eigen::MatrixXd &A)
{
    return std::vector<double>(A.data(), A.data() + A.size());
}

// scipy's answer for the problem.
std::vector<double> scipyNnls(const Problem &p)
{
    const QString dir = TestSupport::makeTempDir("nnls");
    const QString a = TestSupport::writeNumbers(dir + "/A.txt", columnMajor(p.A));
    const QString b = TestSupport::writeNumbers(dir + "/b.txt", std::vector<double>(p.b.data(), p.b.data() + p.b.size()));
    const QString script = R"(
import sys, numpy as np
from scipy.optimize import nnls
m, n = int(sys.argv[3]), int(sys.argv[4])
A = np.loadtxt(sys.argv[1]).reshape((n, m)).T
b = np.loadtxt(sys.argv[2]).reshape(m)
x, r = nnls(A, b, maxiter=100 * n)
print(' '.join(repr(float(v)) for v in x))
)";
    return TestSupport::pythonNumbers(script, {a, b, QString::number(p.A.rows()), QString::number(p.A.cols())});
}

double maxAbs(const Eigen::VectorXd &v)
{
    return v.size() ? v.cwiseAbs().maxCoeff() : 0.0;
}

// x ≥ 0; the gradient Aᵀ(b − Ax) is ≤ tol where x = 0 and |·| ≤ tol where x > 0 (scaled by ‖Aᵀb‖).
void expectKkt(const Problem &p, const Eigen::VectorXd &x, double tol)
{
    const Eigen::VectorXd g = p.A.transpose() * (p.b - p.A * x);
    const double scale = std::max(1.0, maxAbs(p.A.transpose() * p.b));
    for (int i = 0; i < x.size(); ++i) {
        EXPECT_GE(x[i], 0.0) << i;
        if (x[i] > 0)
            EXPECT_LE(std::fabs(g[i]), tol * scale) << i;
        else
            EXPECT_LE(g[i], tol * scale) << i;
    }
}

} // namespace

TEST(NnlsSolverTest, RandomProblemsAgreeWithScipy)
{
    struct Case
    {
        int m, n;
        unsigned seed;
    };
    // The last case is nearly square: variables leave the passive set often, and
    // columns leave from early positions of the factorisation.
    const Case cases[] = {{50, 5, 1}, {50, 5, 2}, {1801, 20, 3}, {1801, 200, 4}, {320, 280, 5}};
    for (const Case &c : cases) {
        const Problem p = randomProblem(c.m, c.n, c.seed);
        NnlsSolver solver(p.A, 0, 1e-10);
        EXPECT_TRUE(solver.solve(p.b)) << c.m << "x" << c.n;
        const std::vector<double> expected = scipyNnls(p);
        ASSERT_EQ(int(expected.size()), c.n);
        const Eigen::Map<const Eigen::VectorXd> reference(expected.data(), c.n);
        int zeros = 0;
        for (int i = 0; i < c.n; ++i)
            zeros += reference[i] == 0.0;
        EXPECT_GT(zeros, 0) << "the problem should have active constraints";
        EXPECT_LE(maxAbs(solver.x() - reference), 1e-8 * std::max(1.0, maxAbs(reference))) << c.m << "x" << c.n;
    }
}

TEST(NnlsSolverTest, DegenerateProblemsMeetTheOptimalityConditions)
{
    Problem p = randomProblem(60, 6, 7);
    // Rank-deficient: column 4 is the sum of columns 0 and 1; column 5 repeats column 2.
    p.A.col(4) = p.A.col(0) + p.A.col(1);
    p.A.col(5) = p.A.col(2);
    p.b = p.A.col(0) * 2.0 + p.A.col(2) * 1.5 + p.A.col(3) * 0.25;
    const Eigen::VectorXd x = solveNnls(p.A, p.b, 500, 1e-9);
    expectKkt(p, x, 1e-9);
    EXPECT_LE((p.A * x - p.b).norm(), 1e-9 * p.b.norm());
    // Scipy reaches the same residual (the x of a rank-deficient problem is not unique).
    const std::vector<double> expected = scipyNnls(p);
    ASSERT_EQ(expected.size(), 6u);
    const Eigen::Map<const Eigen::VectorXd> reference(expected.data(), 6);
    EXPECT_NEAR((p.A * x - p.b).norm(), (p.A * reference - p.b).norm(), 1e-9 * p.b.norm());

    // b outside the cone: a non-zero residual, the same as scipy's.
    Problem q = randomProblem(40, 4, 8);
    q.A.col(3) = q.A.col(1);
    const Eigen::VectorXd xq = solveNnls(q.A, q.b, 500, 1e-9);
    expectKkt(q, xq, 1e-9);
    const std::vector<double> eq = scipyNnls(q);
    ASSERT_EQ(eq.size(), 4u);
    const Eigen::Map<const Eigen::VectorXd> rq(eq.data(), 4);
    EXPECT_NEAR((q.A * xq - q.b).norm(), (q.A * rq - q.b).norm(), 1e-9 * q.b.norm());
}

TEST(NnlsSolverTest, AnalyticCases)
{
    // Two orthogonal columns: x = (Aᵀb)_i / ‖a_i‖², clipped at 0.
    Eigen::MatrixXd A(4, 2);
    A << 1, 0, 1, 0, 0, 2, 0, 2;
    Eigen::VectorXd b(4);
    b << 3, 5, -1, -3;
    NnlsSolver solver(A, 0, 1e-12);
    EXPECT_TRUE(solver.solve(b));
    EXPECT_NEAR(solver.x()[0], 4.0, 1e-14);
    EXPECT_EQ(solver.x()[1], 0.0);

    // An all-zero column never enters.
    Eigen::MatrixXd Z(3, 2);
    Z << 0, 1, 0, 2, 0, 3;
    Eigen::VectorXd bz(3);
    bz << 1, 2, 3;
    NnlsSolver zeroColumn(Z, 0, 1e-6);
    EXPECT_TRUE(zeroColumn.solve(bz));
    EXPECT_EQ(zeroColumn.x()[0], 0.0);
    EXPECT_NEAR(zeroColumn.x()[1], 1.0, 1e-14);
    EXPECT_EQ(zeroColumn.iterationCount(), 1);

    // b uncorrelated with (or opposite to) every column: x = 0, converged, no solve.
    Eigen::MatrixXd U(4, 2);
    U << 1, 0, 1, 0, 0, 1, 0, 1;
    Eigen::VectorXd bu(4);
    bu << 1, -1, 1, -1;
    NnlsSolver uncorrelated(U, 0, 1e-6);
    EXPECT_TRUE(uncorrelated.solve(bu));
    EXPECT_EQ(uncorrelated.x(), Eigen::VectorXd::Zero(2));
    EXPECT_EQ(uncorrelated.iterationCount(), 0);
}

TEST(NnlsSolverTest, Edges)
{
    // No variable at all.
    NnlsSolver empty(Eigen::MatrixXd(5, 0), 0, 1e-6);
    EXPECT_TRUE(empty.solve(Eigen::VectorXd::Ones(5)));
    EXPECT_EQ(empty.x().size(), 0);

    // Equal largest gradients: the earlier position enters first, and then the
    // only solve makes it carry the whole fit.
    Eigen::MatrixXd tie(2, 2);
    tie << 1, 1, 1, 1;
    Eigen::VectorXd bt(2);
    bt << 2, 2;
    NnlsSolver tied(tie, 0, 1e-9);
    EXPECT_TRUE(tied.solve(bt));
    EXPECT_NEAR(tied.x()[0], 2.0, 1e-14);
    EXPECT_EQ(tied.x()[1], 0.0);

    // The iteration limit: 1 stops after one solve; 0 and −1 mean no limit.
    const Problem p = randomProblem(50, 5, 11);
    NnlsSolver one(p.A, 1, 1e-10);
    EXPECT_FALSE(one.solve(p.b));
    EXPECT_EQ(one.iterationCount(), 1);
    for (int limit : {0, -1}) {
        NnlsSolver unlimited(p.A, limit, 1e-10);
        EXPECT_TRUE(unlimited.solve(p.b)) << limit;
        EXPECT_GT(unlimited.iterationCount(), 1) << limit;
    }

    // More columns than rows: the passive set stops at the rows, within range.
    std::mt19937 generator(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Eigen::MatrixXd wide(3, 6);
    for (int i = 0; i < wide.size(); ++i)
        wide.data()[i] = unit(generator);
    Eigen::VectorXd bw(3);
    bw << 1.0, 2.0, 3.0;
    NnlsSolver wideSolver(wide, 0, 1e-12);
    wideSolver.solve(bw);
    EXPECT_TRUE(wideSolver.x().allFinite());
    EXPECT_GE(wideSolver.x().minCoeff(), 0.0);

    // A passive variable with y = x = 0 (0/0): with a negative tolerance the
    // second unit column enters although b has nothing of it; its fraction is
    // 0/0, so it leaves with a zero step, and x stays finite and in range.
    const Eigen::MatrixXd identity = Eigen::MatrixXd::Identity(2, 2);
    Eigen::VectorXd bzz(2);
    bzz << 1, 0;
    NnlsSolver zeroZero(identity, 10, -1.0);
    EXPECT_FALSE(zeroZero.solve(bzz));
    EXPECT_EQ(zeroZero.iterationCount(), 10);
    EXPECT_EQ(zeroZero.x()[0], 1.0);
    EXPECT_EQ(zeroZero.x()[1], 0.0);
}

TEST(NnlsSolverTest, BuildLibraryMatrix)
{
    EXPECT_EQ(buildLibraryMatrix({}).size(), 0);
    EXPECT_EQ(buildLibraryMatrix({{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}}).size(), 0);
    const Eigen::MatrixXd M = buildLibraryMatrix({{1, 2, 3}, {4, 5, 6}});
    ASSERT_EQ(M.rows(), 2);
    ASSERT_EQ(M.cols(), 3);
    EXPECT_EQ(M(0, 2), 3.0);
    EXPECT_EQ(M(1, 0), 4.0);
}
