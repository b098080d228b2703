#include "NnlsSolver.h"

#include <Eigen/Householder>
#include <Eigen/QR>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Applies reflector i of qrWork (essential part below the diagonal of column i,
// coefficient tau) to the tail v[i … m−1]: v −= tau·h·(hᵀ·v), h = (1, essential).
void applyReflector(const Eigen::MatrixXd &qrWork, int i, double tau, double *v, int m)
{
    if (tau == 0.0)
        return;
    const Eigen::Index tail = m - i - 1;
    const Eigen::Map<const Eigen::VectorXd> h(qrWork.data() + qrWork.rows() * Eigen::Index(i) + i + 1, tail);
    Eigen::Map<Eigen::VectorXd> rest(v + i + 1, tail);
    const double f = tau * (v[i] + h.dot(rest));
    v[i] -= f;
    rest.noalias() -= f * h;
}

} // namespace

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
    householderCoefficients = Eigen::VectorXd::Zero(n);
    workspace = Eigen::VectorXd::Zero(n);
    qrWork.resize(A.rows(), n);
    qtb.resize(A.rows());
    passiveSolution.resize(std::min(A.rows(), n));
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
    Atb.noalias() = A.transpose() * b;
    rhs = &b;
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
        // qrWork has m rows: no more than m columns can be factorised, so the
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
    // x is zero outside the passive set and the variables that just left it, so
    // AᵀA·x takes only the columns of the non-zero entries.
    gradient = Atb;
    const int n = int(A.cols());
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
        const double *column = qrWork.data() + qrWork.rows() * Eigen::Index(c);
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

void householderQrColumnUpdate(Eigen::MatrixXd &qrWork, Eigen::VectorXd &householderCoefficients,
                               const Eigen::Ref<const Eigen::VectorXd> &a, int k, Eigen::VectorXd &workspace)
{
    Q_UNUSED(workspace);
    const int m = int(qrWork.rows());
    qrWork.col(k) = a;
    double *column = qrWork.data() + Eigen::Index(m) * k;
    for (int i = 0; i < k; ++i)
        applyReflector(qrWork, i, householderCoefficients[i], column, m);
    // The tail below row k becomes reflector k, as Eigen's makeHouseholderInPlace does.
    const double c0 = column[k];
    double tailSquares = 0.0;
    for (int r = k + 1; r < m; ++r)
        tailSquares += column[r] * column[r];
    double tau, beta;
    if (tailSquares <= std::numeric_limits<double>::min()) {
        tau = 0.0;
        beta = c0;
        for (int r = k + 1; r < m; ++r)
            column[r] = 0.0;
    } else {
        beta = std::sqrt(c0 * c0 + tailSquares);
        if (c0 >= 0.0)
            beta = -beta;
        const double scale = 1.0 / (c0 - beta);
        for (int r = k + 1; r < m; ++r)
            column[r] *= scale;
        tau = (beta - c0) / beta;
    }
    householderCoefficients[k] = tau;
    column[k] = beta;
}

void NnlsSolver::moveToPassiveSet(int position)
{
    std::swap(indexSet[position], indexSet[passiveCount]);
    ++passiveCount;
    const int k = passiveCount - 1;
    householderQrColumnUpdate(qrWork, householderCoefficients, A.col(indexSet[k]), k, workspace);
    applyReflector(qrWork, k, householderCoefficients[k], qtb.data(), int(A.rows()));
}

void NnlsSolver::moveToActiveSet(int position)
{
    std::swap(indexSet[position], indexSet[passiveCount - 1]);
    --passiveCount;
    // The columns from the leaving position on are factorised again, together and
    // blocked: the kept reflectors 0 … position−1 are applied to all of them (and
    // to b) at once, then the rows below form a Householder QR of their own. This
    // is the column-by-column update done as matrix products.
    const Eigen::Index m = A.rows();
    const int count = passiveCount - position;
    if (refactorWork.cols() == 0)
        refactorWork.resize(m, A.cols() + 1);
    auto work = refactorWork.leftCols(count + 1);
    for (int c = 0; c < count; ++c)
        work.col(c) = A.col(indexSet[position + c]);
    work.col(count) = *rhs;
    if (position > 0) {
        Eigen::HouseholderSequence<Eigen::MatrixXd, Eigen::VectorXd> kept(qrWork, householderCoefficients);
        kept.setLength(position);
        work.applyOnTheLeft(kept.transpose());
    }
    if (count > 0) {
        auto trailing = work.bottomRows(m - position);
        Eigen::Ref<Eigen::MatrixXd> columns(trailing.leftCols(count));
        Eigen::HouseholderQR<Eigen::Ref<Eigen::MatrixXd>> qr(columns); // in place
        const Eigen::VectorXd &tau = qr.hCoeffs();
        Eigen::Ref<Eigen::VectorXd> bTail = trailing.col(count);
        bTail.applyOnTheLeft(qr.householderQ().transpose());
        qrWork.middleCols(position, count) = work.leftCols(count);
        householderCoefficients.segment(position, count) = tau;
    }
    qtb = work.col(count);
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
