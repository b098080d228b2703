#pragma once

#include <cstddef>
#include <vector>

// Thomas algorithm without pivoting for a tridiagonal system whose row i reads
// sub[i]·z[i-1] + diag[i]·z[i] + super[i]·z[i+1] = rhs[i] (sub[0] and the last
// super are not read). Meant for diagonally dominant systems such as the
// natural-spline equations. Returns the solution (empty for an empty system).
std::vector<double> solveTridiagonal(const std::vector<double> &sub, const std::vector<double> &diag,
                                     const std::vector<double> &super, const std::vector<double> &rhs);
// The same for n rows into z (n values; z may be rhs); nothing is written for n = 0.
void solveTridiagonalInto(const double *sub, const double *diag, const double *super, const double *rhs,
                          std::size_t n, double *z);
