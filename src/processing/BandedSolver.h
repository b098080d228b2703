#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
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

    // The weighted fit of penalised least squares, (P + W) z = w∘y, with the very operations of
    // factorise and solve on the system built apart, in fewer passes: P in lower band storage
    // (n rows, half bandwidth k), w_i = weight(i) asked once per row in order as row i is
    // factorised (so a weight may be computed there, from the fit before), and visit(i, z_i)
    // told each value as it is final, from the last row up. The forward substitution runs in
    // the factorisation's loop: each row's pivot waits for a division, the chain that bounds
    // the fit, and the substitution and the weights fill that wait. z must not alias y. False
    // when a pivot fails the rule or the solution is not finite (visit may have seen some rows).
    template <class Weight, class Visit>
    bool solveWeighted(const double *penalty, int n, int k, Pivots rule, const double *y, Weight &&weight,
                       Visit &&visit, double *z);

    int size() const { return n; }
    int bandwidth() const { return k; }

private:
    static bool pivotFails(double d, Pivots rule)
    {
        if (!std::isfinite(d))
            return true;
        return rule == Pivots::Positive ? !(d > 0.0) : d == 0.0;
    }
    bool prepare(int rows, int halfBandwidth);
    template <int K>
    bool factoriseFixed(const double *band, Pivots rule);
    template <int K>
    bool finishRow(int i, int count, const double *row, double di, Pivots rule);
    bool factoriseAny(const double *band, Pivots rule);
    template <int K>
    bool solveFixed(const double *b, double *z);
    bool solveAny(const double *b, double *z);
    template <int K, class Weight>
    bool factoriseForwardFixed(const double *penalty, Pivots rule, const double *y, Weight &weight, double *z);
    template <int K, class Visit>
    bool solveBackFixed(double *z, Visit &visit);
    template <int K, class Weight, class Visit>
    bool solveWeightedFixed(const double *penalty, Pivots rule, const double *y, Weight &weight, Visit &visit,
                            double *z);

    int n = 0;
    int k = 0;
    bool factorised = false;
    // l[i·k + (d−1)] = L(i, i−d) for d = 1 … k; the unit diagonal is not stored.
    std::vector<double> l;
    std::vector<double> diagonal;
    std::vector<double> reciprocal; // 1 / D(i)
    std::vector<double> system;     // P + W and w∘y of a weighted fit of a wider band
    std::vector<double> rhs;
};

// λ·DᵀD in lower band storage (half bandwidth = order), D the (n−order) × n
// forward difference of the given order. The entries are the integer sums of
// the binomial products, scaled by λ once.
void differencePenaltyBand(int n, int order, double lambda, std::vector<double> &band);

// Row i of L from row[dj−1] = L(i, i−dj)·D(i−dj) for dj = count … 1 (j = i − dj ascending), then
// D(i) and 1/D(i); false when the pivot fails the rule.
template <int K>
bool BandedSolver::finishRow(int i, int count, const double *row, double di, Pivots rule)
{
    double *L = l.data();
    double *R = reciprocal.data();
    for (int dj = count; dj >= 1; --dj) {
        const double lij = row[dj - 1] * R[i - dj];
        L[i * K + dj - 1] = lij;
        di -= lij * row[dj - 1];
    }
    if (pivotFails(di, rule))
        return false;
    diagonal[std::size_t(i)] = di;
    R[i] = 1.0 / di;
    return true;
}

// factoriseFixed's rows with P + W read in place, each followed by its row of L y = w∘y (solveFixed's
// forward loop), so z ends as y of that loop.
template <int K, class Weight>
bool BandedSolver::factoriseForwardFixed(const double *penalty, Pivots rule, const double *y, Weight &weight, double *z)
{
    const double *L = l.data();
    const int edge = std::min(n, K);
    for (int i = 0; i < edge; ++i) {
        const double wi = weight(i);
        double row[K > 0 ? K : 1] = {};
        const double di = penalty[i * (K + 1)] + wi;
        for (int j = 0; j < i; ++j) {
            const int dj = i - j;
            double s = penalty[i * (K + 1) + dj];
            for (int m = 0; m < j; ++m)
                s -= row[i - m - 1] * L[j * K + (j - m - 1)];
            row[dj - 1] = s;
        }
        if (!finishRow<K>(i, i, row, di, rule))
            return false;
        double s = wi * y[i];
        for (int j = 0; j < i; ++j)
            s -= L[i * K + (i - j - 1)] * z[j];
        z[i] = s;
    }
    double near[K > 0 ? K : 1] = {};
    for (int d = 1; d <= K && edge - d >= 0; ++d)
        near[d - 1] = z[edge - d];
    for (int i = edge; i < n; ++i) {
        const double wi = weight(i);
        double row[K > 0 ? K : 1];
        const double di = penalty[i * (K + 1)] + wi;
        for (int dj = K; dj >= 1; --dj) {
            double s = penalty[i * (K + 1) + dj];
            for (int dm = K; dm > dj; --dm)
                s -= row[dm - 1] * L[(i - dj) * K + (dm - dj - 1)];
            row[dj - 1] = s;
        }
        if (!finishRow<K>(i, K, row, di, rule))
            return false;
        double s = wi * y[i];
        for (int d = K; d >= 1; --d)
            s -= L[i * K + (d - 1)] * near[d - 1];
        z[i] = s;
        for (int d = K; d >= 2; --d)
            near[d - 1] = near[d - 2];
        near[0] = s;
    }
    return true;
}

// solveFixed's backward loop, Lᵀ z = D⁻¹ y, each value told to visit once final.
template <int K, class Visit>
bool BandedSolver::solveBackFixed(double *z, Visit &visit)
{
    const double *L = l.data();
    const double *R = reciprocal.data();
    bool finite = true;
    const int inner = n - 1 - K; // rows i <= inner have all K entries below them
    for (int i = n - 1; i > inner && i >= 0; --i) {
        double s = z[i] * R[i];
        for (int j = i + 1; j <= n - 1; ++j)
            s -= L[j * K + (j - i - 1)] * z[j];
        z[i] = s;
        finite &= std::isfinite(s);
        visit(i, s);
    }
    double near[K > 0 ? K : 1] = {};
    const int top = std::min(inner, n - 1);
    for (int d = 1; d <= K && top + d < n; ++d)
        near[d - 1] = z[top + d];
    for (int i = top; i >= 0; --i) {
        double s = z[i] * R[i];
        for (int d = 1; d <= K; ++d)
            s -= L[(i + d) * K + (d - 1)] * near[d - 1];
        z[i] = s;
        finite &= std::isfinite(s);
        visit(i, s);
        for (int d = K; d >= 2; --d)
            near[d - 1] = near[d - 2];
        near[0] = s;
    }
    return finite;
}

template <int K, class Weight, class Visit>
bool BandedSolver::solveWeightedFixed(const double *penalty, Pivots rule, const double *y, Weight &weight,
                                      Visit &visit, double *z)
{
    if (!factoriseForwardFixed<K>(penalty, rule, y, weight, z))
        return false;
    factorised = true;
    return solveBackFixed<K>(z, visit);
}

template <class Weight, class Visit>
bool BandedSolver::solveWeighted(const double *penalty, int rows, int halfBandwidth, Pivots rule, const double *y,
                                 Weight &&weight, Visit &&visit, double *z)
{
    if (!prepare(rows, halfBandwidth))
        return false;
    switch (k) {
    case 0: return solveWeightedFixed<0>(penalty, rule, y, weight, visit, z);
    case 1: return solveWeightedFixed<1>(penalty, rule, y, weight, visit, z);
    case 2: return solveWeightedFixed<2>(penalty, rule, y, weight, visit, z);
    case 3: return solveWeightedFixed<3>(penalty, rule, y, weight, visit, z);
    default: break;
    }
    // A wider band: the system built apart, then factorised and solved as factorise and solve do.
    const std::size_t stride = std::size_t(k) + 1;
    system.assign(penalty, penalty + std::size_t(n) * stride);
    rhs.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double wi = weight(i);
        system[std::size_t(i) * stride] += wi;
        rhs[std::size_t(i)] = wi * y[i];
    }
    if (!factoriseAny(system.data(), rule))
        return false;
    factorised = true;
    if (!solveAny(rhs.data(), z))
        return false;
    for (int i = n - 1; i >= 0; --i)
        visit(i, z[i]);
    return true;
}
