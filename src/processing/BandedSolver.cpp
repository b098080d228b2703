#include "processing/BandedSolver.h"

#include <algorithm>
#include <cmath>

// Up-looking LDLᵀ: row i of L from the rows above it, then D(i). Up to order 3 one
// division per row: 1/D(i) is formed once, and every L(i, j) and the solve's D⁻¹
// take products with it (a division costs several times a product and does not
// pipeline); the fits stay within 1e-9 of the sparse LDLᵀ's. The stiffer systems of
// higher orders amplify every rounding difference: factoriseAny keeps the divisions.
//   L(i, j) = (A(i, j) − Σ_m L(i, m)·D(m)·L(j, m)) · (1/D(j)),  m < j
//   D(i)    =  A(i, i) − Σ_m L(i, m)²·D(m)
template <int K>
bool BandedSolver::factoriseFixed(const double *band, Pivots rule)
{
    const double *L = l.data();
    // The first K rows, whose band starts at the matrix's left edge; from row K on every row has
    // its K entries left of the diagonal, and the loops below have fixed counts (unrolled), with
    // the very same operations in the same order: j = i − dj ascending, m = i − dm ascending.
    const int edge = std::min(n, K);
    for (int i = 0; i < edge; ++i) {
        double row[K > 0 ? K : 1] = {}; // row[d−1] = L(i, i−d)·D(i−d) while it is being formed
        double di = band[i * (K + 1)];
        for (int j = 0; j < i; ++j) {
            const int dj = i - j;
            double s = band[i * (K + 1) + dj];
            for (int m = 0; m < j; ++m)
                s -= row[i - m - 1] * L[j * K + (j - m - 1)];
            // s is now L(i, j)·D(j)
            row[dj - 1] = s;
        }
        if (!finishRow<K>(i, i, row, di, rule))
            return false;
    }
    for (int i = edge; i < n; ++i) {
        double row[K > 0 ? K : 1];
        double di = band[i * (K + 1)];
        for (int dj = K; dj >= 1; --dj) {
            double s = band[i * (K + 1) + dj];
            for (int dm = K; dm > dj; --dm)
                s -= row[dm - 1] * L[(i - dj) * K + (dm - dj - 1)];
            row[dj - 1] = s;
        }
        if (!finishRow<K>(i, K, row, di, rule))
            return false;
    }
    return true;
}

bool BandedSolver::factoriseAny(const double *band, Pivots rule)
{
    double *L = l.data();
    double *D = diagonal.data();
    std::vector<double> row(std::size_t(std::max(k, 1)));
    for (int i = 0; i < n; ++i) {
        const int first = std::max(0, i - k);
        double di = band[std::size_t(i) * (k + 1)];
        for (int j = first; j < i; ++j) {
            const int dj = i - j;
            double s = band[std::size_t(i) * (k + 1) + dj];
            for (int m = first; m < j; ++m)
                s -= row[std::size_t(i - m - 1)] * L[std::size_t(j) * k + (j - m - 1)];
            row[std::size_t(dj - 1)] = s;
        }
        for (int j = first; j < i; ++j) {
            const int dj = i - j;
            const double lij = row[std::size_t(dj - 1)] / D[j];
            L[std::size_t(i) * k + dj - 1] = lij;
            di -= lij * row[std::size_t(dj - 1)];
        }
        if (pivotFails(di, rule))
            return false;
        D[i] = di;
    }
    return true;
}

bool BandedSolver::prepare(int rows, int halfBandwidth)
{
    factorised = false;
    if (rows < 0 || halfBandwidth < 0)
        return false;
    n = rows;
    k = halfBandwidth;
    l.resize(std::size_t(n) * std::size_t(k));
    diagonal.resize(std::size_t(n));
    reciprocal.resize(std::size_t(n));
    return true;
}

bool BandedSolver::factorise(const double *band, int rows, int halfBandwidth, Pivots rule)
{
    if (!prepare(rows, halfBandwidth))
        return false;
    bool ok;
    switch (k) {
    case 0: ok = factoriseFixed<0>(band, rule); break;
    case 1: ok = factoriseFixed<1>(band, rule); break;
    case 2: ok = factoriseFixed<2>(band, rule); break;
    case 3: ok = factoriseFixed<3>(band, rule); break;
    default: ok = factoriseAny(band, rule); break;
    }
    factorised = ok;
    return ok;
}

// L y = b, then Lᵀ z = D⁻¹ y; away from the ends with fixed loop counts, in the same order.
template <int K>
bool BandedSolver::solveFixed(const double *b, double *z)
{
    const double *L = l.data();
    const double *R = reciprocal.data();
    const int edge = std::min(n, K);
    for (int i = 0; i < edge; ++i) {
        double s = b[i];
        for (int j = 0; j < i; ++j)
            s -= L[i * K + (i - j - 1)] * z[j];
        z[i] = s;
    }
    // Each z depends on the K before it: they are carried in registers (near[d−1] = z[i−d]), so
    // that the chain from one row to the next does not pass through a store and a load.
    double near[K > 0 ? K : 1] = {};
    for (int d = 1; d <= K && edge - d >= 0; ++d)
        near[d - 1] = z[edge - d];
    for (int i = edge; i < n; ++i) {
        double s = b[i];
        for (int d = K; d >= 1; --d)
            s -= L[i * K + (d - 1)] * near[d - 1];
        z[i] = s;
        for (int d = K; d >= 2; --d)
            near[d - 1] = near[d - 2];
        near[0] = s;
    }
    bool finite = true;
    const int inner = n - 1 - K; // rows i <= inner have all K entries below them
    for (int i = n - 1; i > inner && i >= 0; --i) {
        double s = z[i] * R[i];
        for (int j = i + 1; j <= n - 1; ++j)
            s -= L[j * K + (j - i - 1)] * z[j];
        z[i] = s;
        finite &= std::isfinite(s);
    }
    // near[d−1] = z[i+d] from here on.
    const int top = std::min(inner, n - 1);
    for (int d = 1; d <= K && top + d < n; ++d)
        near[d - 1] = z[top + d];
    for (int i = top; i >= 0; --i) {
        double s = z[i] * R[i];
        for (int d = 1; d <= K; ++d)
            s -= L[(i + d) * K + (d - 1)] * near[d - 1];
        z[i] = s;
        finite &= std::isfinite(s);
        for (int d = K; d >= 2; --d)
            near[d - 1] = near[d - 2];
        near[0] = s;
    }
    return finite;
}

bool BandedSolver::solveAny(const double *b, double *z)
{
    const double *L = l.data();
    const double *D = diagonal.data();
    for (int i = 0; i < n; ++i) {
        double s = b[i];
        const int first = std::max(0, i - k);
        for (int j = first; j < i; ++j)
            s -= L[std::size_t(i) * k + (i - j - 1)] * z[j];
        z[i] = s;
    }
    bool finite = true;
    for (int i = n - 1; i >= 0; --i) {
        double s = z[i] / D[i];
        const int last = std::min(n - 1, i + k);
        for (int j = i + 1; j <= last; ++j)
            s -= L[std::size_t(j) * k + (j - i - 1)] * z[j];
        z[i] = s;
        finite = finite && std::isfinite(s);
    }
    return finite;
}

bool BandedSolver::solve(const double *b, double *z)
{
    if (!factorised)
        return false;
    switch (k) {
    case 0: return solveFixed<0>(b, z);
    case 1: return solveFixed<1>(b, z);
    case 2: return solveFixed<2>(b, z);
    case 3: return solveFixed<3>(b, z);
    default: return solveAny(b, z);
    }
}

void differencePenaltyBand(int n, int order, double lambda, std::vector<double> &band)
{
    const int k = order;
    band.assign(std::size_t(std::max(n, 0)) * std::size_t(k + 1), 0.0);
    if (n <= order)
        return;
    // Row r of D holds c_m = (−1)^(order−m)·C(order, m) at column r + m.
    std::vector<double> c(std::size_t(k + 1));
    double binomial = 1.0;
    for (int m = 0; m <= k; ++m) {
        c[std::size_t(m)] = ((k - m) % 2 ? -1.0 : 1.0) * binomial;
        binomial = binomial * (k - m) / (m + 1);
    }
    for (int r = 0; r + k < n; ++r)
        for (int a = 0; a <= k; ++a)
            for (int b = a; b <= k; ++b)
                band[std::size_t(r + b) * (k + 1) + std::size_t(b - a)] += c[std::size_t(a)] * c[std::size_t(b)];
    for (double &v : band)
        v *= lambda;
}
