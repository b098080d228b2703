#pragma once

// Small array operations in the manner of a numeric array library, on which the
// spectral algorithms are written. Every function is pure: it reads its arguments,
// returns a new container the caller owns and keeps no state, so any thread may call it.
// Mode and operator arguments are compared exactly (case-sensitive).

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include <QVector>

#include <deque>
#include <string>
#include <vector>

// Linear convolution c[j] = sum x[i]·k[j-i] through a zero-padded FFT of the next power of two.
// "full": the n+m-1 values; "same": n values from offset (m-1)/2 (also when k is the longer one);
// any other mode, or an empty argument: an empty vector.
Eigen::VectorXd convolve(const Eigen::VectorXd &x, const Eigen::VectorXd &k, const std::string &mode);

// start, start+step, ... up to and including stop (down to stop for a negative step);
// empty when the range runs the wrong way or the step is 0.
Eigen::VectorXi intRangeInclusive(int start, int stop, int step);

// Running sum v(k+1) = v(k) + step kept while it does not pass stop, so 0..1 by 0.1 ends at
// 0.9999999999999999; a zero or non-finite step gives an empty range.
Eigen::VectorXd arangeWithStep(double start, double stop, double step);
// to takes from's values into its own buffer, which it keeps when it has it to itself and room
// enough (a plain assignment would share from's and give up its own).
void assignValues(QVector<double> &to, const QVector<double> &from);

// The same range into out (emptied first; its capacity is kept when it has it to itself).
void arangeWithStepInto(double start, double stop, double step, QVector<double> &out);

// The integers a, a+1, ..., b-1 (empty when a >= b).
Eigen::VectorXi arange(int a, int b);

// values[j] for each index j; out of range: "clip" takes the nearest end, "wrap" takes j mod n
// (in 0..n-1); another mode, or no values, gives NaN there.
Eigen::VectorXd takeWithMode(const Eigen::VectorXd &values, const Eigen::VectorXi &indices, const std::string &mode);

// Ascending positions i where "x[i] op value" holds; op is "==", "!=", ">", "<", ">=" or "<="
// (IEEE rules: NaN satisfies only "!="); another op gives an empty list.
Eigen::VectorXi findIndicesWhere(const Eigen::VectorXd &x, const std::string &op, double value);
Eigen::VectorXi findIndicesWhereInt(const Eigen::VectorXi &x, const std::string &op, int value);

// n x n identity with only the diagonal stored.
Eigen::SparseMatrix<double> sparseIdentity(int n);

// diag(w) with only the diagonal stored.
Eigen::SparseMatrix<double> sparseDiagonal(const Eigen::VectorXd &w);

// d-th forward difference of M: axis 1 along the row index, giving (R-d) x K (on the identity,
// the (n-d) x n difference operator); any other axis along the column index, giving R x (K-d).
// Empty when d is not below the differenced dimension.
Eigen::SparseMatrix<double> sparseDifferenceMatrix(const Eigen::SparseMatrix<double> &m, int d, int axis);

// d passes of u[k] = v[k+1] - v[k]. Stores v[k+1]-v[k] when both are stored, v[k+1] or -v[k]
// when only one is, nothing when neither is.
Eigen::SparseVector<double> sparseVectorDiff(const Eigen::SparseVector<double> &v, int d);

// The elements of a followed by those of b.
Eigen::VectorXi concatenateIntVectors(const Eigen::VectorXi &a, const Eigen::VectorXi &b);

// The distinct values of v, ascending.
Eigen::VectorXi sortedUniqueInts(const Eigen::VectorXi &v);

// values[indices[i]] for each i; the indices must be valid (asserted in debug builds).
Eigen::VectorXi gatherInts(const Eigen::VectorXi &values, const Eigen::VectorXi &indices);

// order passes of L[i+lag] - L[i]; empty once the list is not longer than the lag.
Eigen::VectorXi dequeDiff(const std::deque<int> &q, int order, int lag);

// Element-wise copies between the numeric and the GUI containers.
QVector<double> vectorXdToQVector(const Eigen::VectorXd &v);
QVector<int> vectorXiToQVector(const Eigen::VectorXi &v);
Eigen::VectorXd stdVectorToVectorXd(const std::vector<double> &v);
Eigen::VectorXi stdVectorToVectorXi(const std::vector<int> &v);
Eigen::VectorXi dequeToVectorXi(const std::deque<int> &q);
