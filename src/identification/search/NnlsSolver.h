#pragma once

#include <Eigen/Dense>

#include <QVector>

#include <vector>

// Non-negative least squares, min ‖A·x − b‖² subject to x ≥ 0, by the
// Lawson–Hanson active-set method. Variables enter the passive (free) set one
// at a time by the largest negative gradient Aᵀb − AᵀA·x; the unconstrained
// problem on the passive columns is solved through a QR factorisation that is
// updated, never redone: an entering column gets one Householder reflector, a
// leaving column is cut out of R and the Hessenberg rest is made triangular
// again by Givens rotations. Qᵀ is kept as the ordered list of those steps, so
// an entering column is carried through every step taken so far; Qᵀb is
// carried along as the steps are taken. A step that would make a passive
// variable non-positive is cut back at the first such variable, which leaves.
// AᵀA is formed once per solver, Aᵀb once per solve; every buffer is sized once
// per solver (the reflectors grow only when leaving and re-entering outnumber
// the columns).
class NnlsSolver
{
public:
    // maxIterations: limit on the passive-set solves of one solve(); 0 or less means none.
    // A is taken by value: a caller done with its matrix moves it in and nothing is copied.
    NnlsSolver(Eigen::MatrixXd A, int maxIterations, double tolerance);

    // True when converged (largest active gradient below the tolerance, or every
    // variable passive after a feasible step); false when the iteration limit was
    // reached or the passive set would outgrow the rows of A. x() holds the last
    // iterate either way. b must have as many entries as A has rows.
    bool solve(const Eigen::VectorXd &b);
    const Eigen::VectorXd &x() const { return solution; }
    // Passive-set solves done by the last solve().
    int iterationCount() const { return iterations; }

private:
    // One orthogonal step of Qᵀ: the Householder reflector in column `reflector`
    // of `reflectors` acting on rows row … m−1 (coefficient c), or, when
    // reflector < 0, the Givens rotation of rows row and row+1 by (c, s).
    struct Step
    {
        int row;
        int reflector;
        double c;
        double s;
    };

    void updateGradient();
    void solvePassiveSet();
    void moveToPassiveSet(int position);
    void moveToActiveSet(int position);
    void apply(const Step &step, double *v) const;

    int maxIterations;
    int iterations = 0;
    int passiveCount = 0;
    int reflectorCount = 0;
    double tolerance;
    Eigen::MatrixXd A;
    Eigen::MatrixXd AtA;
    Eigen::VectorXd solution;
    Eigen::VectorXd gradient;
    Eigen::VectorXd y;
    Eigen::VectorXd Atb;
    Eigen::VectorXi indexSet;
    // R of the passive columns, in their passive order (top-left passiveCount square).
    Eigen::MatrixXd R;
    // Essential parts of the reflectors, each below its own row.
    Eigen::MatrixXd reflectors;
    std::vector<Step> steps;
    Eigen::VectorXd entering; // the entering column carried through the steps
    // Qᵀb of the current factorisation, kept up to date as columns enter and leave.
    Eigen::VectorXd qtb;
    Eigen::VectorXd passiveSolution;
};

// x of min ‖A·x − b‖², x ≥ 0 (the convergence flag is not passed on).
Eigen::VectorXd solveNnls(Eigen::MatrixXd A, const Eigen::VectorXd &b, int maxIterations, double tolerance);

// One row per spectrum; the empty (0 × 0) matrix when there is no spectrum or
// their lengths differ. The solver wants the transpose (one spectrum per column).
Eigen::MatrixXd buildLibraryMatrix(const QVector<QVector<double>> &spectra);
