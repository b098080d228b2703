#pragma once

#include <Eigen/Dense>

#include <QList>
#include <QVector>

// A principal component analysis of n spectra of p points each, k = min(n, p) components. The
// signs of the components are those the decomposition returns.
struct PcaResult
{
    Eigen::MatrixXd scores;         // n x k: the records in component coordinates, Xc·V
    Eigen::MatrixXd loadings;       // p x k: the components, V (unit columns)
    Eigen::VectorXd singularValues; // k, decreasing: the singular values of Xc

    // The number of components (0 before an analysis, or for input with no row, no column or a
    // value that is not finite).
    int components() const { return int(loadings.cols()); }
    bool isEmpty() const { return components() == 0; }
};

// The analysis of the rows of X: centred by the column means (no scaling, so the covariance and
// not the correlation is analysed), then the thin singular value decomposition Xc = U·S·Vᵀ;
// scores = Xc·V, loadings = V. Empty for an empty X or one holding a NaN or an infinity.
PcaResult computePca(const Eigen::MatrixXd &X);

// The data matrix of the panel's analysis: one row per spectrum that has points, in list order;
// as many columns as the shortest of them has points, each row holding its first values.
// A list whose spectra are all empty gives a 0 x 0 matrix.
Eigen::MatrixXd pcaDataMatrix(const QList<QVector<double>> &spectra);
