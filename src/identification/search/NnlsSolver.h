#pragma once

#include <Eigen/Dense>

#include <QVector>

// Non-negative least squares, min ‖A·x − b‖² subject to x ≥ 0, by the
// Lawson–Hanson active-set method. Variables enter the passive (free) set one
// at a time by the largest negative gradient Aᵀb − AᵀA·x; the unconstrained
// problem on the passive columns is solved through a Householder QR that is
// updated column by column; a step that would make a passive variable
// non-positive is cut back at the first such variable, which leaves.
// AᵀA is formed once per solver, Aᵀb once per solve; Qᵀb follows the
// factorisation (one reflector per entering column), and every buffer is sized
// once per solver.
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
    void updateGradient();
    void solvePassiveSet();
    void moveToPassiveSet(int position);
    void moveToActiveSet(int position);

    int maxIterations;
    int iterations = 0;
    int passiveCount = 0;
    double tolerance;
    Eigen::MatrixXd A;
    Eigen::MatrixXd AtA;
    Eigen::VectorXd solution;
    Eigen::VectorXd gradient;
    Eigen::VectorXd y;
    Eigen::VectorXd Atb;
    Eigen::VectorXi indexSet;
    Eigen::MatrixXd qrWork;
    Eigen::VectorXd householderCoefficients;
    Eigen::VectorXd workspace;
    // Qᵀb of the current factorisation, kept up to date as columns enter and leave.
    Eigen::VectorXd qtb;
    Eigen::VectorXd passiveSolution;
    Eigen::MatrixXd refactorWork; // the columns factorised again when one leaves (m × (n+1), on first use)
    const Eigen::VectorXd *rhs = nullptr; // the b of the running solve
};

// Factorises the column a into position k of qrWork: applies reflectors 0 … k−1
// to it and turns its tail below row k into reflector k (coefficient in tau[k]).
void householderQrColumnUpdate(Eigen::MatrixXd &qrWork, Eigen::VectorXd &householderCoefficients,
                               const Eigen::Ref<const Eigen::VectorXd> &a, int k, Eigen::VectorXd &workspace);

// x of min ‖A·x − b‖², x ≥ 0 (the convergence flag is not passed on).
Eigen::VectorXd solveNnls(Eigen::MatrixXd A, const Eigen::VectorXd &b, int maxIterations, double tolerance);

// One row per spectrum; the empty (0 × 0) matrix when there is no spectrum or
// their lengths differ. The solver wants the transpose (one spectrum per column).
Eigen::MatrixXd buildLibraryMatrix(const QVector<QVector<double>> &spectra);
