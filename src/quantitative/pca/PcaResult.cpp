#include "PcaResult.h"

#include <algorithm>
#include <limits>

PcaResult computePca(const Eigen::MatrixXd &X)
{
    PcaResult result;
    if (X.rows() == 0 || X.cols() == 0 || !X.allFinite())
        return result;

    const Eigen::RowVectorXd mean = X.colwise().mean();
    const Eigen::MatrixXd centred = X.rowwise() - mean;

    // The divide-and-conquer decomposition: the same singular values and vectors as the
    // one-sided Jacobi one (up to sign and rounding) at a fraction of its time on spectra of
    // thousands of points; it hands small problems to Jacobi itself.
    const Eigen::BDCSVD<Eigen::MatrixXd> svd(centred, Eigen::ComputeThinU | Eigen::ComputeThinV);
    if (svd.info() != Eigen::Success)
        return result;

    result.singularValues = svd.singularValues();
    result.loadings = svd.matrixV();
    // Xc·V = U·S·Vᵀ·V = U·S: the same scores without a second pass over the data.
    result.scores = svd.matrixU() * result.singularValues.asDiagonal();
    return result;
}

Eigen::MatrixXd pcaDataMatrix(const QList<QVector<double>> &spectra)
{
    int rows = 0;
    int points = std::numeric_limits<int>::max();
    for (const QVector<double> &s : spectra) {
        if (s.isEmpty())
            continue;
        ++rows;
        points = std::min(points, int(s.size()));
    }
    if (rows == 0)
        return Eigen::MatrixXd();

    Eigen::MatrixXd X(rows, points);
    int r = 0;
    for (const QVector<double> &s : spectra) {
        if (s.isEmpty())
            continue;
        for (int j = 0; j < points; ++j)
            X(r, j) = s[j];
        ++r;
    }
    return X;
}
