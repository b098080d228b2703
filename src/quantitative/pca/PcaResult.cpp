#include "quantitative/pca/PcaResult.h"
#include "quantitative/pca/Bidiagonalization.h"

#include "app/BlasThreads.h"
#include "app/LargePageBlock.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

extern "C" void dgesdd_(const char *jobz, const int *m, const int *n, double *a, const int *lda, double *s, double *u,
                        const int *ldu, double *vt, const int *ldvt, double *work, const int *lwork, int *iwork,
                        int *info, std::size_t jobzLength);
extern "C" void dgesvd_(const char *jobu, const char *jobvt, const int *m, const int *n, double *a, const int *lda,
                        double *s, double *u, const int *ldu, double *vt, const int *ldvt, double *work,
                        const int *lwork, int *info, std::size_t jobuLength, std::size_t jobvtLength);
extern "C" void dgeqrt_(const int *m, const int *n, const int *nb, double *a, const int *lda, double *t, const int *ldt,
                        double *work, int *info);
extern "C" void dgemqrt_(const char *side, const char *trans, const int *m, const int *n, const int *k, const int *nb,
                         const double *v, const int *ldv, const double *t, const int *ldt, double *c, const int *ldc,
                         double *work, int *info, std::size_t sideLength, std::size_t transLength);
extern "C" void dlarft_(const char *direct, const char *storev, const int *n, const int *k, const double *v,
                        const int *ldv, const double *tau, double *t, const int *ldt, std::size_t directLength,
                        std::size_t storevLength);
extern "C" void dgemlqt_(const char *side, const char *trans, const int *m, const int *n, const int *k, const int *mb,
                         const double *v, const int *ldv, const double *t, const int *ldt, double *c, const int *ldc,
                         double *work, int *info, std::size_t sideLength, std::size_t transLength);
extern "C" void dbdsdc_(const char *uplo, const char *compq, const int *n, double *d, double *e, double *u,
                        const int *ldu, double *vt, const int *ldvt, double *q, int *iq, double *work, int *iwork,
                        int *info, std::size_t uploLength, std::size_t compqLength);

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

// Asks the system to back a buffer not yet written by its 2 MiB pages (Linux's transparent
// huge pages, given on request). A fresh 4 KiB page costs a fault of two microseconds or more
// at its first write, and the decomposition of 1,000 spectra of 2,048 points writes some 75 MB
// of fresh memory: a twelfth of its time went in faults.
void preferLargePages(double *data, std::size_t count)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t large = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = begin + count * sizeof(double);
    const std::uintptr_t first = (begin + large - 1) & ~(large - 1), last = end & ~(large - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)count;
#endif
}

// m as an unwritten rows x cols matrix, on large pages where the system gives them.
void resizeUnwritten(Eigen::MatrixXd &m, Eigen::Index rows, Eigen::Index cols)
{
    m.resize(rows, cols);
    preferLargePages(m.data(), std::size_t(m.size()));
}

using StridedMap = Eigen::Map<Eigen::MatrixXd, 0, Eigen::OuterStride<>>;

// A matrix for LAPACK: its values in the first rows of columns ld apart.
struct LapackMatrix
{
    LapackMatrix(Eigen::Index rows, Eigen::Index cols, Eigen::Index ld)
        : values(std::size_t(ld) * std::size_t(cols)), rows(rows), cols(cols), ld(ld)
    {
    }
    StridedMap map() const { return StridedMap(values.data(), rows, cols, Eigen::OuterStride<>(ld)); }

    LargePageBlock values;
    Eigen::Index rows, cols, ld;
};

// The centred records as a tall matrix for LAPACK, in the first rows of columns
// cacheFriendlyStride apart: as its columns when there are fewer records than points,
// else as its rows. largest receives the largest magnitude of its values, taken while they
// are still in the cache.
LapackMatrix tallCentred(const Eigen::MatrixXd &X, const Eigen::RowVectorXd &mean, bool transposed, double &largest)
{
    const Eigen::Index n = X.rows(), p = X.cols();
    largest = 0.0;
    if (!transposed) {
        LapackMatrix a(n, p, cacheFriendlyStride(n));
        StridedMap values = a.map();
        values = X.rowwise() - mean;
        largest = values.cwiseAbs().maxCoeff();
        return a;
    }
    LapackMatrix a(p, n, cacheFriendlyStride(p));
    StridedMap values = a.map();
    // Tile by tile, so that both the reads along X's columns and the writes along a's stay
    // in the cache (a plain transposed copy misses it on every read).
    constexpr Eigen::Index tile = 32;
    for (Eigen::Index i0 = 0; i0 < n; i0 += tile) {
        const Eigen::Index in = std::min(tile, n - i0);
        for (Eigen::Index j0 = 0; j0 < p; j0 += tile) {
            const Eigen::Index jn = std::min(tile, p - j0);
            auto block = values.block(j0, i0, jn, in);
            block = (X.block(i0, j0, in, jn).rowwise() - mean.segment(j0, jn)).transpose();
            largest = std::max(largest, block.cwiseAbs().maxCoeff());
        }
    }
    return a;
}

// Whether the decomposition of a tall matrix of m rows and k columns starts with a QR
// factorisation: when that is cheaper than reducing the whole matrix, from LAPACK's own
// crossover at 11/6.
bool startsWithQr(int m, int k)
{
    return m >= int(k * 11.0 / 6.0);
}

// Far from underflow and overflow (largest, the largest magnitude of a matrix's values):
// LAPACK's driver scales a matrix outside these bounds first.
bool needsNoScaling(double largest)
{
    const double small = std::sqrt(std::numeric_limits<double>::min()) / std::numeric_limits<double>::epsilon();
    return largest == 0.0 || (largest >= small && largest <= 1.0 / small);
}

// The block reflectors of blocks of nb of the k reflectors a bidiagonal reduction left in v (each
// with its unit entry on v's diagonal, column after column, or row after row when rowwise), of
// length n for the first: the triangular factors t (nb x k) the block products take.
void blockReflectorFactors(bool rowwise, int n, int k, int nb, const double *v, int ldv, const double *tau, double *t)
{
    for (int i = 0; i < k; i += nb) {
        const int ib = std::min(nb, k - i), length = n - i;
        dlarft_("F", rowwise ? "R" : "C", &length, &ib, v + std::size_t(i) * std::size_t(ldv) + std::size_t(i), &ldv,
                tau + i, t + std::size_t(i) * std::size_t(nb), &nb, 1, 1);
    }
}

// How many reflectors the products with a bidiagonal reduction's Q and P take at a time: LAPACK's
// own products take 32, and with so few each pass over the vectors does too little to keep the
// processor busy; memory bound, they slowed most where the machine is shared.
constexpr int reflectorBlock = 128;

// C := Q·C for the m x columns matrix c, Q = H(1)·…·H(k) of the bidiagonal reduction of an m x k
// matrix (m at least k) left in a: its reflectors below the diagonal, as a QR factorisation's.
// work holds reflectorBlock·columns values. False on an argument LAPACK refuses.
bool multiplyByQ(const double *a, int lda, int m, int k, const double *tauq, double *c, int ldc, int columns,
                 double *work)
{
    const int block = std::min(reflectorBlock, k);
    Eigen::MatrixXd t(block, k);
    blockReflectorFactors(false, m, k, block, a, lda, tauq, t.data());
    int info = 0;
    dgemqrt_("L", "N", &m, &columns, &k, &block, a, &lda, t.data(), &block, c, &ldc, work, &info, 1, 1);
    return info == 0;
}

// C := P·C for the k x other matrix c (onLeft), else C := C·Pᵀ for the other x k one,
// P = G(1)·…·G(k-1) of the same reduction: its reflectors right of the superdiagonal, as an LQ
// factorisation's of its last k-1 columns, and P the transpose of that factorisation's product.
// work holds reflectorBlock·other values. False on an argument LAPACK refuses.
bool multiplyByP(const double *a, int lda, int k, const double *taup, bool onLeft, double *c, int ldc, int other,
                 double *work)
{
    const int rest = k - 1;
    if (rest <= 0)
        return true;
    const int block = std::min(reflectorBlock, rest);
    const double *v = a + lda;
    Eigen::MatrixXd t(block, rest);
    blockReflectorFactors(true, rest, rest, block, v, lda, taup, t.data());
    int info = 0;
    if (onLeft)
        dgemlqt_("L", "T", &rest, &other, &rest, &block, v, &lda, t.data(), &block, c + 1, &ldc, work, &info, 1, 1);
    else
        dgemlqt_("R", "N", &other, &rest, &rest, &block, v, &lda, t.data(), &block, c + ldc, &ldc, work, &info, 1, 1);
    return info == 0;
}

// The thin decomposition A = U·S·Vᵀ of a matrix with many more rows than columns the way
// LAPACK's divide and conquer driver takes it: A = Q·R, R = Ur·S·Vᵀ by a bidiagonal
// reduction and its divide and conquer, U = Q·Ur. Three things differ, for speed: the
// factorisation, the product with Q and those with the bidiagonal reduction's reflectors work in
// blocks of 128 reflectors (LAPACK's default of 32 leaves the block products far from the speed
// of a matrix product), Q multiplies Ur as the reflectors it is stored as, instead of being
// formed first and then multiplied (a sixth fewer operations), and the reduction is
// bidiagonalize's (dgebrd's, reading the trailing matrix once a step instead of twice). U comes
// in u of exactly A's rows; with projection given, it receives Aᵀ·U = V·S in place of Vᵀ. False
// when the bidiagonal decomposition does not converge.
bool tallSvdByQr(LapackMatrix &a, Eigen::MatrixXd &u, Eigen::VectorXd &s, Eigen::MatrixXd &vt,
                 Eigen::MatrixXd *projection)
{
    const int m = int(a.rows), k = int(a.cols), lda = int(a.ld);
    const int block = std::min(128, k);
    Eigen::MatrixXd t(block, k);
    const int ldt = block, ldr = int(cacheFriendlyStride(k));
    LargePageBlock r(std::size_t(ldr) * std::size_t(k));
    // The small decomposition's left vectors in a compact matrix (k rows), so that the product
    // with the bidiagonal reduction's reflectors does not run over the first rows of long
    // columns: the projection's place when only that is asked for. Its right vectors, never
    // used then, go into u, not yet written.
    // Its columns are cacheFriendlyStride apart unless it is the projection, whose columns are
    // exactly k long.
    Eigen::MatrixXd compactLeft;
    Eigen::MatrixXd &left = projection ? *projection : compactLeft;
    const int ldleft = projection ? k : int(cacheFriendlyStride(k));
    resizeUnwritten(left, ldleft, k);
    resizeUnwritten(u, m, k);
    if (!projection)
        resizeUnwritten(vt, cacheFriendlyStride(k), k);
    double *const right = projection ? u.data() : vt.data();
    const int ldvt = projection ? k : int(vt.rows());
    s.resize(k);
    const std::size_t kk = std::size_t(k);
    std::vector<double> e(kk), tauq(kk), taup(kk);
    std::vector<int> iwork(8 * kk);

    // One workspace for every step: the bidiagonal decomposition's vectors need the most, and
    // once they are taken the same memory holds U, in columns cacheFriendlyStride apart, and
    // the workspace of the product with Q behind it.
    int info = 0;
    const int ldu = int(cacheFriendlyStride(m));
    const std::size_t productLength = std::size_t(ldu) * kk;
    const std::size_t length = std::max(3 * kk * kk + 4 * kk, productLength + kk * std::size_t(block));
    // Not cleared: LAPACK writes its workspace before reading it.
    const LargePageBlock work(length);

    dgeqrt_(&m, &k, &block, a.values.data(), &lda, t.data(), &ldt, work.data(), &info);
    if (info != 0)
        return false;
    StridedMap(r.data(), k, k, Eigen::OuterStride<>(ldr)) = a.map().topRows(k).triangularView<Eigen::Upper>();
    if (!bidiagonalize(k, k, r.data(), ldr, s.data(), e.data(), tauq.data(), taup.data()))
        return false;
    dbdsdc_("U", "I", &k, s.data(), e.data(), left.data(), &ldleft, right, &ldvt, nullptr, nullptr, work.data(),
            iwork.data(), &info, 1, 1);
    if (info != 0)
        return false;
    if (!multiplyByQ(r.data(), ldr, k, k, tauq.data(), left.data(), ldleft, k, work.data()))
        return false;
    if (!projection && !multiplyByP(r.data(), ldr, k, taup.data(), false, right, ldvt, k, work.data()))
        return false;
    StridedMap product(work.data(), m, k, Eigen::OuterStride<>(ldu));
    product.topRows(k) = left.topRows(k);
    product.bottomRows(m - k).setZero();
    if (projection) {
        // Aᵀ·U = Rᵀ·Qᵀ·Q·Ur = Rᵀ·Ur, R still above a's diagonal: one triangular product, half
        // the operations of carrying the right vectors back through the bidiagonal reduction.
        cblas_dtrmm(CblasColMajor, CblasLeft, CblasUpper, CblasTrans, CblasNonUnit, k, k, 1.0, a.values.data(), lda,
                    projection->data(), k);
    }
    dgemqrt_("L", "N", &m, &k, &k, &block, a.values.data(), &lda, t.data(), &ldt, work.data(), &ldu,
             work.data() + productLength, &info, 1, 1);
    if (info != 0)
        return false;
    u = product;
    return true;
}

// The thin decomposition A = U·S·Vᵀ of a tall matrix that is not much taller than wide, in
// the steps of LAPACK's divide and conquer driver for it: a bidiagonal reduction A = Q·B·Pᵀ, the
// divide and conquer B = Ub·S·Vbᵀ, then U = Q·Ub and V = P·Vb. Two things differ, for speed: the
// reduction is bidiagonalize's (dgebrd's, reading the trailing matrix once a step instead of
// twice: half of the whole decomposition's time went in dgebrd's two reads), and Q and P multiply
// in blocks of reflectorBlock, not LAPACK's 32; those two products are half of the operations.
// U comes in u of exactly A's rows, V in v (not transposed), square. False when the divide and
// conquer does not converge.
bool svdByBidiagonal(LapackMatrix &a, Eigen::MatrixXd &u, Eigen::VectorXd &s, Eigen::MatrixXd &v)
{
    const int m = int(a.rows), k = int(a.cols), lda = int(a.ld);
    const std::size_t kk = std::size_t(k);
    s.resize(k);
    std::vector<double> e(kk), tauq(kk), taup(kk);
    std::vector<int> iwork(8 * kk);
    int info = 0;
    const std::size_t length = std::max(
        {3 * kk * kk + 4 * kk, std::size_t(cacheFriendlyStride(m) + reflectorBlock) * kk, std::size_t(1)});
    // Not cleared: LAPACK writes its workspace before reading it.
    const LargePageBlock work(length);
    if (!bidiagonalize(m, k, a.values.data(), lda, s.data(), e.data(), tauq.data(), taup.data()))
        return false;

    resizeUnwritten(u, m, k);
    resizeUnwritten(v, k, k);
    // Ub into the first rows of u, Vbᵀ into v.
    dbdsdc_("U", "I", &k, s.data(), e.data(), u.data(), &m, v.data(), &k, nullptr, nullptr, work.data(), iwork.data(),
            &info, 1, 1);
    if (info != 0)
        return false;
    v.transposeInPlace();

    // The product with Q runs on a copy of Ub in the workspace, its columns cacheFriendlyStride
    // apart, and U is copied back: with m a power of two (spectra of 2,048 points) the product
    // in columns exactly m long took a fifth longer, its passes along the rows evicting each
    // other from the cache. The workspace's pages are already the process's, so the two copies
    // cost less than the time they save.
    const int ldu = int(cacheFriendlyStride(m));
    StridedMap padded(work.data(), m, k, Eigen::OuterStride<>(ldu));
    padded.topRows(k) = u.topRows(k);
    padded.bottomRows(m - k).setZero();
    double *const behind = work.data() + std::size_t(ldu) * kk;
    if (!multiplyByQ(a.values.data(), lda, m, k, tauq.data(), padded.data(), ldu, k, behind)
        || !multiplyByP(a.values.data(), lda, k, taup.data(), true, v.data(), k, k, behind))
        return false;
    u = padded;
    return true;
}

// The thin decomposition A = U·S·Vᵀ of the tall matrix a (rows at least its columns) by
// LAPACK of OpenBLAS, which runs the vector kernels of the processor it finds: divide and
// conquer (dgesdd, or the same steps above for a matrix that starts with a QR factorisation),
// or the QR iteration (dgesvd), slower but the one that converges where the other does not.
// U and Vᵀ come in the first rows of u and vt, their columns cacheFriendlyStride apart (or
// exactly a's rows of U); with projection given, it receives Aᵀ·U = V·S, and vt holds
// nothing of use. largest is the largest magnitude of A's values. False when it does not
// converge.
bool lapackThinSvd(LapackMatrix &a, double largest, SvdDriver driver, Eigen::MatrixXd &u, Eigen::VectorXd &s,
                   Eigen::MatrixXd &vt, Eigen::MatrixXd *projection)
{
    // One thread, as the program's other OpenBLAS products.
    BlasThreads::useOneUnlessAsked();
    const int m = int(a.rows), n = int(a.cols), k = std::min(m, n);
    if (driver == SvdDriver::DivideAndConquer && startsWithQr(m, n) && needsNoScaling(largest))
        return tallSvdByQr(a, u, s, vt, projection);
    resizeUnwritten(u, cacheFriendlyStride(m), k);
    s.resize(k);
    resizeUnwritten(vt, cacheFriendlyStride(k), n);
    const char job = 'S';
    const int lda = std::max(1, int(a.ld)), ldu = std::max(1, int(u.rows())), ldvt = std::max(1, int(vt.rows()));
    std::vector<int> iwork(std::size_t(8) * std::size_t(k));
    const auto run = [&](double *work, const int *lwork, int *info) {
        if (driver == SvdDriver::DivideAndConquer)
            dgesdd_(&job, &m, &n, a.values.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, work, lwork,
                    iwork.data(), info, 1);
        else
            dgesvd_(&job, &job, &m, &n, a.values.data(), &lda, s.data(), u.data(), &ldu, vt.data(), &ldvt, work,
                    lwork, info, 1, 1);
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
    const LargePageBlock work(static_cast<std::size_t>(lwork));
    run(work.data(), &lwork, &info);
    if (info != 0)
        return false;
    if (projection) {
        resizeUnwritten(*projection, n, k);
        *projection = vt.topRows(k).transpose() * s.asDiagonal();
    }
    return true;
}

} // namespace

PcaResult computePca(const Eigen::MatrixXd &X)
{
    PcaResult result;
    if (X.rows() == 0 || X.cols() == 0)
        return result;

    // Finite means leave no value that is not finite (a NaN or an infinity carries into its
    // column's sum), so only means that are not say nothing and need the values looked at.
    const Eigen::RowVectorXd mean = X.colwise().mean();
    if (!mean.allFinite() && !X.allFinite())
        return result;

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
        // The scores Xc·V: of the transpose A = Xcᵀ, Aᵀ·U, its projection onto its left vectors;
        // else U·S·Vᵀ·V = U·S, the same scores without a second pass over the data.
        double largest = 0.0;
        LapackMatrix a = tallCentred(X, mean, transposed, largest);
        const bool reducedAtOnce = !startsWithQr(int(a.rows), int(a.cols));
        if (driver == SvdDriver::DivideAndConquer && reducedAtOnce && needsNoScaling(largest)) {
            BlasThreads::useOneUnlessAsked();
            Eigen::MatrixXd v;
            if (!svdByBidiagonal(a, u, s, v))
                continue;
            // Xc = U·S·Vᵀ: the scores U·S; of the transpose, V·S. Both scaled where they lie.
            Eigen::MatrixXd &scores = transposed ? v : u;
            scores.array().rowwise() *= s.transpose().array();
            result.singularValues = s;
            result.scores.swap(scores);
            result.loadings.swap(transposed ? u : v);
            return result;
        }
        if (!lapackThinSvd(a, largest, driver, u, s, vt, transposed ? &result.scores : nullptr))
            continue;
        result.singularValues = s;
        if (transposed) {
            // The tall path's U has exactly the points as rows; LAPACK's drivers leave theirs
            // in the first rows of longer columns.
            if (u.rows() == m) {
                result.loadings.swap(u);
            } else {
                resizeUnwritten(result.loadings, m, k);
                result.loadings = u.topRows(m);
            }
        } else {
            resizeUnwritten(result.loadings, k, k);
            resizeUnwritten(result.scores, m, k);
            result.loadings = vt.topRows(k).transpose();
            result.scores = u.topRows(m) * s.asDiagonal();
        }
        return result;
    }
    // Neither converged: nothing of a failed attempt is kept.
    return PcaResult();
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
