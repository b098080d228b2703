#pragma once

#include <Eigen/Dense>

// First derivative by averaged neighbouring slopes: s_i = Δy/Δx between points
// i and i+1, z_0 = s_0, z_i = (s_{i-1} + s_i) / 2, z_{n-1} = s_{n-2}. The axis is
// used as given (no sorting, no spacing test). Fewer than two points, or x and y
// of different lengths, return y unchanged.
Eigen::VectorXd computeDerivative(const Eigen::VectorXd &x, const Eigen::VectorXd &y);
// computeDerivative applied twice over the same axis.
Eigen::VectorXd computeSecondDerivative(const Eigen::VectorXd &x, const Eigen::VectorXd &y);
// computeDerivative of the n points (x, y) into z, which may be y itself; nothing is written for
// fewer than two points.
void computeDerivativeInto(double *z, const double *x, const double *y, Eigen::Index n);
