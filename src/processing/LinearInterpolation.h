#pragma once

#include <Eigen/Dense>
#include <QVector>

#include <cstddef>
#include <vector>

// Piecewise-linear resampling of the table (xp, fp), xp ascending, at the values x.
// For each q of x: fp[0] when q < xp[0], the last fp when q > the last xp,
// fp[0] when q == xp[0], otherwise the straight line between xp[k-1] and the first
// xp[k] (k >= 1) with q <= xp[k]. Values outside the table are held, never
// extrapolated (as numpy.interp does). An empty table, or xp and fp of different
// lengths, give an empty result.
// Ascending queries are served with one moving index (O(n + m)), others by
// binary search; both find the same k as a plain scan.
Eigen::VectorXd interpolateLinear(const Eigen::VectorXd &xp, const Eigen::VectorXd &fp,
                                  const Eigen::VectorXd &x);
std::vector<double> interpolateLinear(const std::vector<double> &xp, const std::vector<double> &fp,
                                      const std::vector<double> &x);
QVector<double> interpolateLinear(const QVector<double> &xp, const QVector<double> &fp,
                                  const QVector<double> &x);

// The one implementation behind the overloads: writes m values to out.
void interpolateLinear(const double *xp, const double *fp, std::size_t n, const double *x,
                       std::size_t m, double *out);
