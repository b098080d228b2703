#pragma once

// The numeric steps of the network identification: bringing a measured
// spectrum onto the 1 cm-1 grid of the library's processed spectra, its
// baseline removal and smoothing, the integer total that tells an empty
// spectrum, and the shares of a combination's members.

#include <QVector>

#include <cstdint>
#include <vector>

namespace CnnSearch {

// The integers max(200, ceil(min x)) ... min(2000, floor(max x)); empty for an empty x.
QVector<double> grid(const QVector<double> &x);
// y at each grid value, linear between neighbours, clamped to the ends.
QVector<double> interpolate(const QVector<double> &x, const QVector<double> &y, const QVector<double> &grid);
// Interpolated onto grid, airPLS baseline (1e5, 2, 0.1, 0.05) removed, Whittaker-smoothed (lambda, order).
QVector<double> prepare(const QVector<double> &x, const QVector<double> &y, const QVector<double> &grid,
                        double smoothLambda, int smoothOrder);
// The sum with every partial sum truncated toward zero (64 bits; only "not 0" matters).
int64_t truncatedTotal(const QVector<double> &values);
// Non-negative fit of v over the rows (500 iterations, tolerance 1e-6); the share of
// each position in percent of the total weight, to two decimals (0 with no weight).
QVector<double> shares(const QVector<QVector<double>> &rows, const QVector<double> &v,
                       const std::vector<int32_t> &positions);

} // namespace CnnSearch
