#pragma once

#include <Eigen/Dense>

// Inverse of a square matrix by LU with partial (row) pivoting. A singular
// matrix is not detected: the result then holds infinities or NaNs.
Eigen::MatrixXd invertMatrix(const Eigen::MatrixXd &m);
