#include "Baselines.h"

#include "VectorToolbox.h"

#include <Eigen/SparseCholesky>

#include <algorithm>
#include <cmath>

namespace {

using SparseMatrix = Eigen::SparseMatrix<double>;

// lambda·DᵀD with D the (n-order) x n forward-difference operator.
SparseMatrix differencePenalty(int n, int order, double lambda)
{
    const SparseMatrix d = sparseDifferenceMatrix(sparseIdentity(n), order, 1);
    SparseMatrix penalty = SparseMatrix(d.transpose()) * d;
    penalty *= lambda;
    return penalty;
}

// penalty + diag(w). Every column of D has an entry, so the diagonal of DᵀD is stored and the
// weights are added in place instead of through a general sparse sum.
SparseMatrix withDiagonalAdded(const SparseMatrix &penalty, const Eigen::VectorXd &w)
{
    SparseMatrix a = penalty;
    for (Eigen::Index i = 0; i < w.size(); ++i)
        a.coeffRef(i, i) += w[i];
    return a;
}

// Solves a z = b with a new solver object and factorisation; false when the factorisation fails or the fit is not finite.
template <typename Solver>
bool solveWithNewFactorisation(const SparseMatrix &a, const Eigen::VectorXd &b, Eigen::VectorXd *z)
{
    Solver solver;
    solver.compute(a);
    if (solver.info() != Eigen::Success)
        return false;
    Eigen::VectorXd solution = solver.solve(b);
    if (solver.info() != Eigen::Success || !solution.allFinite())
        return false;
    *z = std::move(solution);
    return true;
}

// The systems are banded (2·order + 1 diagonals), so the natural order already
// factorises without fill; a fill-reducing reordering would only cost time.
using CholeskySolver = Eigen::SimplicialCholesky<SparseMatrix, Eigen::Lower, Eigen::NaturalOrdering<int>>;
using LdltSolver = Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::NaturalOrdering<int>>;

// The weighted fit (W + penalty) z = w∘y; *z is left alone when it fails.
template <typename Solver>
bool fitWeighted(const Eigen::VectorXd &weights, const Eigen::VectorXd &y, const SparseMatrix &penalty, Eigen::VectorXd *z)
{
    const SparseMatrix a = withDiagonalAdded(penalty, weights);
    return solveWithNewFactorisation<Solver>(a, weights.cwiseProduct(y), z);
}

} // namespace

Eigen::VectorXd whittakerSmooth(const Eigen::VectorXd &y, double lambda, int order)
{
    const auto n = static_cast<int>(y.size());
    if (order < 0 || n <= order)
        return y;
    const SparseMatrix a = withDiagonalAdded(differencePenalty(n, order, lambda), Eigen::VectorXd::Ones(n));
    Eigen::VectorXd z;
    if (!solveWithNewFactorisation<CholeskySolver>(a, y, &z))
        return y;
    return z;
}

Eigen::VectorXi airPlsEdgeIndices(int n, double r)
{
    if (n <= 0 || std::isnan(r))
        return Eigen::VectorXi();
    const double size = n;
    // Clamped in double before the conversion, so no bound leaves 0 .. n whatever r is.
    const double lowerEnd = std::clamp(std::ceil(size * r), 0.0, size);
    const double upperStart = std::clamp(std::floor(size - size * r) - 1.0, 0.0, size);
    return concatenateIntVectors(arange(0, static_cast<int>(lowerEnd)), arange(static_cast<int>(upperStart), n));
}

Eigen::VectorXd computeAirPlsBaseline(const Eigen::VectorXd &y, double lambda, int order, double r, double edgeWeight)
{
    const auto n = static_cast<int>(y.size());
    if (order < 0 || n <= order)
        return Eigen::VectorXd::Zero(n);

    constexpr int maxIterations = 8;
    Eigen::VectorXd weights = Eigen::VectorXd::Ones(n);
    const Eigen::VectorXi edges = airPlsEdgeIndices(n, r);
    // The penalty does not change between iterations; only the weights on the diagonal do.
    const SparseMatrix penalty = differencePenalty(n, order, lambda);
    const double stopLevel = 0.001 * y.cwiseAbs().sum();

    Eigen::VectorXd z;
    bool anyFit = false;
    for (int k = 0; k < maxIterations; ++k) {
        if (!fitWeighted<CholeskySolver>(weights, y, penalty, &z))
            break;
        anyFit = true;

        const Eigen::VectorXd d = y - z;
        const Eigen::VectorXi negative = findIndicesWhere(d, "<", 0.0);
        double negativeSum = 0.0;
        for (Eigen::Index i = 0; i < negative.size(); ++i)
            negativeSum += d[negative[i]];
        const double dssn = std::abs(negativeSum);
        if (stopLevel > dssn)
            break;

        const Eigen::VectorXi positive = findIndicesWhere(d, ">", 0.0);
        for (Eigen::Index i = 0; i < positive.size(); ++i)
            weights[positive[i]] = 0.0;
        for (Eigen::Index i = 0; i < edges.size(); ++i)
            weights[edges[i]] = edgeWeight;
        for (Eigen::Index i = 0; i < negative.size(); ++i)
            weights[negative[i]] = (k + 1) * std::exp(std::abs(d[negative[i]]) / dssn);
    }
    if (!anyFit)
        return y;
    return y - z;
}

Eigen::VectorXd computePsalsaBaseline(const Eigen::VectorXd &y, double lambda, double p)
{
    const auto n = static_cast<int>(y.size());
    if (n < 3)
        return Eigen::VectorXd::Zero(n);
    const double k = (y.maxCoeff() - y.minCoeff()) * 0.125;
    // A constant spectrum is its own baseline (the weight curve would divide by zero).
    if (k == 0.0)
        return Eigen::VectorXd::Zero(n);

    constexpr int passes = 6;
    // D·Dᵀ with D the n x (n-2) second difference is the transpose of the row operator's DᵀD.
    const SparseMatrix penalty = differencePenalty(n, 2, lambda);
    Eigen::VectorXd weights = Eigen::VectorXd::Ones(n);
    Eigen::VectorXd z;
    bool anyFit = false;
    for (int pass = 0; pass < passes; ++pass) {
        if (!fitWeighted<LdltSolver>(weights, y, penalty, &z))
            break;
        anyFit = true;
        for (int i = 0; i < n; ++i) {
            if (y[i] > z[i])
                weights[i] = p * std::exp(-(y[i] - z[i]) / k);
            else if (y[i] < z[i])
                weights[i] = 1.0 - p;
            else
                weights[i] = 0.0;
        }
    }
    if (!anyFit)
        return y;
    return y - z;
}
