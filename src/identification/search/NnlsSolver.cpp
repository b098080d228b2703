#include "identification/search/NnlsSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

NnlsSolver::NnlsSolver(Eigen::MatrixXd matrix, int maxIterations, double tolerance)
    : maxIterations(maxIterations), tolerance(tolerance), A(std::move(matrix))
{
    const Eigen::Index n = A.cols();
    // AᵀA is symmetric: one triangle is formed and mirrored (half the products).
    // (A matrix without rows gives AᵀA = 0; Eigen's product is not asked for it.)
    AtA.setZero(n, n);
    if (A.rows() > 0 && n > 0) {
        AtA.selfadjointView<Eigen::Lower>().rankUpdate(A.transpose());
        AtA.triangularView<Eigen::StrictlyUpper>() = AtA.transpose();
    }
    solution = Eigen::VectorXd::Zero(n);
    gradient = Eigen::VectorXd::Zero(n);
    y = Eigen::VectorXd::Zero(n);
    indexSet.resize(n);
    const Eigen::Index rank = std::min(A.rows(), n);
    R.resize(rank, rank);
    reflectors.resize(A.rows(), rank);
    steps.reserve(size_t(rank));
    entering.resize(A.rows());
    qtb.resize(A.rows());
    passiveSolution.resize(rank);
}

bool NnlsSolver::solve(const Eigen::VectorXd &b)
{
    const int n = int(A.cols());
    const int m = int(A.rows());
    iterations = 0;
    solution.setZero();
    for (int i = 0; i < n; ++i)
        indexSet[i] = i;
    passiveCount = 0;
    reflectorCount = 0;
    steps.clear();
    Atb.noalias() = A.transpose() * b;
    qtb = b;

    for (;;) {
        updateGradient();
        if (passiveCount == n)
            return true;
        // The entering position: the first active position of the largest gradient.
        int entering = passiveCount;
        double largest = gradient[indexSet[passiveCount]];
        for (int p = passiveCount + 1; p < n; ++p) {
            if (gradient[indexSet[p]] > largest) {
                largest = gradient[indexSet[p]];
                entering = p;
            }
        }
        if (largest - tolerance < 0)
            return true;
        // R has at most m rows: no more than m columns can be factorised, so the
        // solve stops with the current x instead of writing past them.
        if (passiveCount >= m)
            return false;
        moveToPassiveSet(entering);

        for (;;) {
            if (maxIterations > 0 && iterations >= maxIterations)
                return false;
            solvePassiveSet();
            // A passive column that is numerically dependent on the others gives
            // an unusable solve; stop with the last feasible x.
            if (!y.allFinite())
                return false;

            double alpha = std::numeric_limits<double>::max();
            int leaving = -1;
            int zeroFraction = -1;
            for (int q = 0; q < passiveCount; ++q) {
                const int j = indexSet[q];
                if (y[j] > 0)
                    continue;
                const double denominator = y[j] - solution[j];
                if (denominator == 0.0) {
                    // 0/0: the variable is at zero and stays there; it leaves
                    // with a step of 0 when no other variable bounds the step.
                    if (zeroFraction < 0)
                        zeroFraction = q;
                    continue;
                }
                const double t = -solution[j] / denominator;
                if (t < alpha) {
                    alpha = t;
                    leaving = q;
                }
            }
            if (leaving < 0 && zeroFraction >= 0) {
                alpha = 0.0;
                leaving = zeroFraction;
            }
            if (leaving < 0) {
                solution = y;
                break;
            }
            for (int q = 0; q < passiveCount; ++q) {
                const int j = indexSet[q];
                solution[j] += alpha * (y[j] - solution[j]);
            }
            moveToActiveSet(leaving);
        }
    }
}

void NnlsSolver::updateGradient()
{
    // Only the active entries are read (the entering choice). x is zero outside
    // the passive set, so AᵀA·x takes either the columns of the passive entries
    // or, when fewer variables are active than passive, one row of AᵀA (a column:
    // it is symmetric) per active entry, whichever is less work.
    const int n = int(A.cols());
    if (n - passiveCount < passiveCount) {
        for (int p = passiveCount; p < n; ++p) {
            const int i = indexSet[p];
            gradient[i] = Atb[i] - AtA.col(i).dot(solution);
        }
        return;
    }
    gradient = Atb;
    for (int j = 0; j < n; ++j) {
        const double xj = solution[j];
        if (xj != 0.0)
            gradient.noalias() -= xj * AtA.col(j);
    }
}

void NnlsSolver::solvePassiveSet()
{
    // qtb holds Qᵀb for the current factorisation: only the back substitution
    // with the upper triangle of the top-left k × k block is left, by columns.
    const int k = passiveCount;
    double *t = passiveSolution.data();
    std::copy(qtb.data(), qtb.data() + k, t);
    for (int c = k - 1; c >= 0; --c) {
        const double *column = R.data() + R.rows() * Eigen::Index(c);
        t[c] /= column[c];
        const double tc = t[c];
        for (int r = 0; r < c; ++r)
            t[r] -= column[r] * tc;
    }
    y.setZero();
    for (int q = 0; q < k; ++q)
        y[indexSet[q]] = t[q];
    ++iterations;
}

void NnlsSolver::apply(const Step &step, double *v) const
{
    const int r = step.row;
    if (step.reflector < 0) {
        const double a = v[r], b = v[r + 1];
        v[r] = step.c * a + step.s * b;
        v[r + 1] = step.c * b - step.s * a;
        return;
    }
    if (step.c == 0.0)
        return;
    // v −= tau·h·(hᵀ·v) on rows r … m−1, h = (1, essential part).
    const Eigen::Index tail = A.rows() - r - 1;
    const Eigen::Map<const Eigen::VectorXd> h(reflectors.data() + reflectors.rows() * Eigen::Index(step.reflector) + r + 1,
                                              tail);
    Eigen::Map<Eigen::VectorXd> rest(v + r + 1, tail);
    const double f = step.c * (v[r] + h.dot(rest));
    v[r] -= f;
    rest.noalias() -= f * h;
}

void NnlsSolver::moveToPassiveSet(int position)
{
    std::swap(indexSet[position], indexSet[passiveCount]);
    const int k = passiveCount++;
    const int m = int(A.rows());
    // Qᵀa: the column through every step so far.
    entering = A.col(indexSet[k]);
    double *column = entering.data();
    for (const Step &step : steps)
        apply(step, column);
    // Its tail below row k becomes a new reflector, as Eigen's makeHouseholderInPlace does.
    const double c0 = column[k];
    const double tailSquares = entering.segment(k + 1, m - k - 1).squaredNorm();
    double tau, beta;
    if (tailSquares <= std::numeric_limits<double>::min()) {
        tau = 0.0;
        beta = c0;
    } else {
        beta = std::sqrt(c0 * c0 + tailSquares);
        if (c0 >= 0.0)
            beta = -beta;
        tau = (beta - c0) / beta;
    }
    R.col(k).head(k) = entering.head(k);
    R(k, k) = beta;
    if (tau == 0.0)
        return; // the identity: no step
    if (reflectorCount == reflectors.cols())
        reflectors.conservativeResize(Eigen::NoChange, std::max<Eigen::Index>(1, 2 * reflectors.cols()));
    const double scale = 1.0 / (c0 - beta);
    double *essential = reflectors.data() + reflectors.rows() * Eigen::Index(reflectorCount);
    for (int r = k + 1; r < m; ++r)
        essential[r] = column[r] * scale;
    steps.push_back(Step{k, reflectorCount++, tau, 0.0});
    apply(steps.back(), qtb.data());
}

void NnlsSolver::moveToActiveSet(int position)
{
    // The leaving variable takes the first active position; the passive ones
    // after it move up one, so R loses a column and is upper Hessenberg from
    // there on.
    const int k = --passiveCount;
    const int leaving = indexSet[position];
    for (int q = position; q < k; ++q)
        indexSet[q] = indexSet[q + 1];
    indexSet[k] = leaving;
    for (int c = position; c < k; ++c)
        R.col(c).head(c + 2) = R.col(c + 1).head(c + 2);
    // Givens rotations of rows (c, c+1) zero the subdiagonal; Qᵀb turns with them.
    for (int c = position; c < k; ++c) {
        const double a = R(c, c), b = R(c + 1, c);
        if (b == 0.0)
            continue;
        const double r = std::hypot(a, b);
        const Step step{c, -1, a / r, b / r};
        for (int j = c; j < k; ++j) {
            const double u = R(c, j), v = R(c + 1, j);
            R(c, j) = step.c * u + step.s * v;
            R(c + 1, j) = step.c * v - step.s * u;
        }
        R(c + 1, c) = 0.0;
        apply(step, qtb.data());
        steps.push_back(step);
    }
}

Eigen::VectorXd solveNnls(Eigen::MatrixXd A, const Eigen::VectorXd &b, int maxIterations, double tolerance)
{
    NnlsSolver solver(std::move(A), maxIterations, tolerance);
    solver.solve(b);
    return solver.x();
}

Eigen::MatrixXd buildLibraryMatrix(const QVector<QVector<double>> &spectra)
{
    if (spectra.isEmpty())
        return Eigen::MatrixXd();
    const int columns = spectra.first().size();
    for (const QVector<double> &s : spectra)
        if (s.size() != columns)
            return Eigen::MatrixXd();
    Eigen::MatrixXd M(spectra.size(), columns);
    for (int i = 0; i < spectra.size(); ++i)
        for (int j = 0; j < columns; ++j)
            M(i, j) = spectra[i][j];
    return M;
}
