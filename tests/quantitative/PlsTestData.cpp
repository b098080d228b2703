/*
 * Stores X and y as plain number lists. X is flattened row by row although Eigen keeps it by
 * column, and its shape is not written along.
 */
#include "PlsTestData.h"

#include "TestSupport.h"

#include <vector>

namespace PlsTestData {

QStringList writeProblem(const QString &dir, const Eigen::MatrixXd &X, const Eigen::VectorXd &y)
{
    std::vector<double> xs;
    xs.reserve(size_t(X.size()));
    for (Eigen::Index i = 0; i < X.rows(); ++i)
        for (Eigen::Index j = 0; j < X.cols(); ++j)
            xs.push_back(X(i, j));
    const std::vector<double> ys(y.data(), y.data() + y.size());
    return {TestSupport::writeNumbers(dir + "/X.txt", xs), TestSupport::writeNumbers(dir + "/y.txt", ys)};
}

}
