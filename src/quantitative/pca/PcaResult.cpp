#include "PcaResult.h"

#include <cblas.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

extern "C" void dgesdd_(const char *jobz, const int *m, const int *n, double *a, const int *lda, double *s, double *u,
                        const int *ldu, double *vt, const int *ldvt, double *work, const int *lwork, int *iwork,
                        int *info, std::size_t jobzLength);

namespace {

// The thin decomposition Xc = U·S·Vᵀ by LAPACK's divide and conquer (dgesdd) of OpenBLAS,
// which runs the vector kernels of the processor it finds; false when it does not converge.
bool lapackThinSvd(Eigen::MatrixXd a, Eigen::MatrixXd &u, Eigen::VectorXd &s, Eigen::MatrixXd &vt)
{
    // One thread, as the program's other OpenBLAS products.
    static const bool singleThreaded = [] {
        openblas_set_num_threads(1);
        return true;
    }();
    (void)singleThreaded;
    const int m = int(a.rows()), n = int(a.cols()), k = std::min(m, n);
    u.resize(m, k);
    s.resize(k);
    vt.resize(k, n);
    const char jobz = 'S';
    const int lda = std::max(1, m), ldu = std::max(1, m), ldvt = std::max(1, k);
    std::vector<int> iwork(std::size_t(8) * std::size_t(k));
    int info = 0;
    int lwork = -1;
    double size = 0.0;
    dgesdd_(&jobz, &m, &n, a.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, &size, &lwork, iwork.data(),
            &info, 1);
    if (info != 0)
        return false;
    lwork = int(size);
    std::vector<double> work(std::size_t(std::max(1, lwork)));
    dgesdd_(&jobz, &m, &n, a.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, work.data(), &lwork,
            iwork.data(), &info, 1);
    return info == 0;
}

} // namespace

PcaResult computePca(const Eigen::MatrixXd &X)
{
    PcaResult result;
    if (X.rows() == 0 || X.cols() == 0 || !X.allFinite())
        return result;

    const Eigen::RowVectorXd mean = X.colwise().mean();

    // LAPACK overwrites the centred matrix it is given; the rare fallback centres again.
    Eigen::MatrixXd u, vt;
    Eigen::VectorXd s;
    if (lapackThinSvd(X.rowwise() - mean, u, s, vt)) {
        result.singularValues = s;
        result.loadings = vt.transpose();
        // Xc·V = U·S·Vᵀ·V = U·S: the same scores without a second pass over the data.
        result.scores = u * s.asDiagonal();
        return result;
    }
    // Eigen's divide-and-conquer decomposition where LAPACK's does not converge.
    const Eigen::MatrixXd centred = X.rowwise() - mean;
    const Eigen::BDCSVD<Eigen::MatrixXd> svd(centred, Eigen::ComputeThinU | Eigen::ComputeThinV);
    if (svd.info() != Eigen::Success)
        return result;
    result.singularValues = svd.singularValues();
    result.loadings = svd.matrixV();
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
