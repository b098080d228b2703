#include "quantitative/pca/PcaResult.h"

#include "app/BlasThreads.h"

#include <cblas.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

extern "C" void dgesdd_(const char *jobz, const int *m, const int *n, double *a, const int *lda, double *s, double *u,
                        const int *ldu, double *vt, const int *ldvt, double *work, const int *lwork, int *iwork,
                        int *info, std::size_t jobzLength);
extern "C" void dgesvd_(const char *jobu, const char *jobvt, const int *m, const int *n, double *a, const int *lda,
                        double *s, double *u, const int *ldu, double *vt, const int *ldvt, double *work,
                        const int *lwork, int *info, std::size_t jobuLength, std::size_t jobvtLength);

namespace {

enum class SvdDriver { DivideAndConquer, QrIteration };

// The thin decomposition Xc = U·S·Vᵀ by LAPACK of OpenBLAS, which runs the vector kernels of
// the processor it finds: divide and conquer (dgesdd), or the QR iteration (dgesvd), slower
// but the one that converges where the other does not. False when it does not converge.
bool lapackThinSvd(Eigen::MatrixXd a, SvdDriver driver, Eigen::MatrixXd &u, Eigen::VectorXd &s,
                   Eigen::MatrixXd &vt)
{
    // One thread, as the program's other OpenBLAS products.
    BlasThreads::useOneUnlessAsked();
    const int m = int(a.rows()), n = int(a.cols()), k = std::min(m, n);
    u.resize(m, k);
    s.resize(k);
    vt.resize(k, n);
    const char job = 'S';
    const int lda = std::max(1, m), ldu = std::max(1, m), ldvt = std::max(1, k);
    std::vector<int> iwork(std::size_t(8) * std::size_t(k));
    const auto run = [&](double *work, const int *lwork, int *info) {
        if (driver == SvdDriver::DivideAndConquer)
            dgesdd_(&job, &m, &n, a.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, work, lwork,
                    iwork.data(), info, 1);
        else
            dgesvd_(&job, &job, &m, &n, a.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, work, lwork,
                    info, 1, 1);
    };
    int info = 0;
    const int query = -1;
    double size = 0.0;
    run(&size, &query, &info);
    if (info != 0)
        return false;
    const int lwork = std::max(1, int(size));
    // Not cleared: LAPACK writes its workspace before reading it, and clearing tens of
    // megabytes (and faulting every page in at once) costs a tenth of the decomposition.
    const std::unique_ptr<double[]> work(new double[static_cast<std::size_t>(lwork)]);
    run(work.get(), &lwork, &info);
    return info == 0;
}

} // namespace

PcaResult computePca(const Eigen::MatrixXd &X)
{
    PcaResult result;
    if (X.rows() == 0 || X.cols() == 0 || !X.allFinite())
        return result;

    const Eigen::RowVectorXd mean = X.colwise().mean();

    // LAPACK overwrites the centred matrix it is given, so each attempt centres its own copy.
    // With fewer records than points (the usual case), the decomposition is of the
    // transpose, Xcᵀ = V·S·Uᵀ: LAPACK's tall path (a QR factorisation first) runs
    // about a fifth faster than its wide one (an LQ factorisation), and the loadings
    // come out as its left vectors without a transposed copy.
    const bool transposed = X.rows() < X.cols();
    Eigen::MatrixXd u, vt;
    Eigen::VectorXd s;
    for (const SvdDriver driver : {SvdDriver::DivideAndConquer, SvdDriver::QrIteration}) {
        const bool done = transposed ? lapackThinSvd((X.rowwise() - mean).transpose(), driver, u, s, vt)
                                     : lapackThinSvd(X.rowwise() - mean, driver, u, s, vt);
        if (!done)
            continue;
        result.singularValues = s;
        // Xc·V = U·S·Vᵀ·V = U·S: the same scores without a second pass over the data.
        if (transposed) {
            result.loadings = std::move(u);
            result.scores = vt.transpose() * s.asDiagonal();
        } else {
            result.loadings = vt.transpose();
            result.scores = u * s.asDiagonal();
        }
        return result;
    }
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
