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

// The distance between the columns of a matrix of m rows handed to LAPACK: whole cache
// lines, an odd number of them, so that successive columns start in different cache sets.
// With a power of two of values per column (spectra of 2,048 points) every column of a
// block would fall in the same few sets, and LAPACK's passes along the rows of a block
// evict each other: a tenth of the whole decomposition.
Eigen::Index cacheFriendlyStride(Eigen::Index m)
{
    Eigen::Index lines = (m + 7) / 8;
    if (lines % 2 == 0)
        ++lines;
    return lines * 8;
}

// The centred records as a tall matrix for LAPACK, in the first rows of columns
// cacheFriendlyStride apart: as its columns when there are fewer records than points,
// else as its rows.
Eigen::MatrixXd tallCentred(const Eigen::MatrixXd &X, const Eigen::RowVectorXd &mean, bool transposed)
{
    const Eigen::Index n = X.rows(), p = X.cols();
    if (!transposed) {
        Eigen::MatrixXd a(cacheFriendlyStride(n), p);
        a.topRows(n) = X.rowwise() - mean;
        return a;
    }
    Eigen::MatrixXd a(cacheFriendlyStride(p), n);
    // Tile by tile, so that both the reads along X's columns and the writes along a's stay
    // in the cache (a plain transposed copy misses it on every read).
    constexpr Eigen::Index tile = 32;
    for (Eigen::Index i0 = 0; i0 < n; i0 += tile) {
        const Eigen::Index in = std::min(tile, n - i0);
        for (Eigen::Index j0 = 0; j0 < p; j0 += tile) {
            const Eigen::Index jn = std::min(tile, p - j0);
            a.block(j0, i0, jn, in) = (X.block(i0, j0, in, jn).rowwise() - mean.segment(j0, jn)).transpose();
        }
    }
    return a;
}

// The thin decomposition A = U·S·Vᵀ of the tall matrix in the first m rows of a (m at least
// its columns) by LAPACK of OpenBLAS, which runs the vector kernels of the processor it
// finds: divide and conquer (dgesdd), or the QR iteration (dgesvd), slower but the one that
// converges where the other does not. U and Vᵀ come in the first rows of u and vt, their
// columns cacheFriendlyStride apart. False when it does not converge.
bool lapackThinSvd(Eigen::MatrixXd a, Eigen::Index rows, SvdDriver driver, Eigen::MatrixXd &u, Eigen::VectorXd &s,
                   Eigen::MatrixXd &vt)
{
    // One thread, as the program's other OpenBLAS products.
    BlasThreads::useOneUnlessAsked();
    const int m = int(rows), n = int(a.cols()), k = std::min(m, n);
    u.resize(cacheFriendlyStride(m), k);
    s.resize(k);
    vt.resize(cacheFriendlyStride(k), n);
    const char job = 'S';
    const int lda = std::max(1, int(a.rows())), ldu = std::max(1, int(u.rows())), ldvt = std::max(1, int(vt.rows()));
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
    const Eigen::Index m = transposed ? X.cols() : X.rows(), k = std::min(X.rows(), X.cols());
    Eigen::MatrixXd u, vt;
    Eigen::VectorXd s;
    for (const SvdDriver driver : {SvdDriver::DivideAndConquer, SvdDriver::QrIteration}) {
        if (!lapackThinSvd(tallCentred(X, mean, transposed), m, driver, u, s, vt))
            continue;
        result.singularValues = s;
        // Xc·V = U·S·Vᵀ·V = U·S: the same scores without a second pass over the data.
        if (transposed) {
            result.loadings = u.topRows(m);
            result.scores = vt.topRows(k).transpose() * s.asDiagonal();
        } else {
            result.loadings = vt.topRows(k).transpose();
            result.scores = u.topRows(m) * s.asDiagonal();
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
