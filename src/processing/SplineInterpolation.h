#pragma once

#include <Eigen/Dense>

// Interpolation of a spectrum (x, y) onto the abscissae xnew.
// spline == false: interpolateLinear (end values held).
// spline == true: natural cubic spline (M_0 = M_{n-1} = 0), its tridiagonal
// system solved without pivoting; values beyond the knots follow the end
// cubics (extended, not clamped). Throws std::invalid_argument
// "Input size mismatch or too few data points." for fewer than two knots or
// x and y of different lengths.
// Knots in decreasing order (a wavenumber axis) are reversed first.
Eigen::VectorXd cubicSplineInterpolate(const Eigen::VectorXd &x, const Eigen::VectorXd &y,
                                       const Eigen::VectorXd &xnew, bool spline);

// The same into out (xnew's m values; out must not overlap x, y or xnew) for n >= 2 knots of x
// and y each, with buffers kept per thread: after the first call at a size it allocates nothing.
void cubicSplineInterpolateInto(double *out, const double *x, const double *y, Eigen::Index n, const double *xnew,
                                Eigen::Index m, bool spline);
