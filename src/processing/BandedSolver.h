#pragma once

#include <vector>

// Symmetric banded systems A z = b (the penalised least squares of the Whittaker
// smoother and the baselines) by a banded LDLᵀ factorisation in O(n·k²), k the
// half bandwidth. A is kept as its lower band, row by row: band[i·(k+1) + d] =
// A(i, i−d) for d = 0 … k (entries left of the matrix are ignored). The object
// keeps its buffers, so repeated solves of one size allocate nothing.
class BandedSolver
{
public:
    enum class Pivots {
        Positive, // a pivot not above 0 fails (the system must be positive definite)
        NonZero,  // only a zero pivot fails
    };

    // Factorises A given in lower band storage (n rows, half bandwidth k);
    // false when a pivot fails the rule or is not finite.
    bool factorise(const double *band, int n, int k, Pivots rule);
    // Solves with the last factorisation; z may be b. False when the solution is not finite.
    bool solve(const double *b, double *z);

    int size() const { return n; }
    int bandwidth() const { return k; }

private:
    template <int K>
    bool factoriseFixed(const double *band, Pivots rule);
    template <int K>
    bool finishRow(int i, int count, const double *row, double di, Pivots rule);
    bool factoriseAny(const double *band, Pivots rule);
    template <int K>
    bool solveFixed(const double *b, double *z);
    bool solveAny(const double *b, double *z);

    int n = 0;
    int k = 0;
    bool factorised = false;
    // l[i·k + (d−1)] = L(i, i−d) for d = 1 … k; the unit diagonal is not stored.
    std::vector<double> l;
    std::vector<double> diagonal;
    std::vector<double> reciprocal; // 1 / D(i)
};

// λ·DᵀD in lower band storage (half bandwidth = order), D the (n−order) × n
// forward difference of the given order. The entries are the integer sums of
// the binomial products, scaled by λ once.
void differencePenaltyBand(int n, int order, double lambda, std::vector<double> &band);
