#include "quantitative/pls/PlsModel.h"

#include "app/BlasThreads.h"
#include "processing/MatrixInverse.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVEX_PLS_AVX2 1
#endif

void PlsModel::clear()
{
    *this = PlsModel();
}

namespace {
// A later component is only made while its size stays above this share of the
// first one's; below it the residual is rounding noise.
constexpr double relativeRankTolerance = 1e-12;

bool stillIndependent(double value, double first)
{
    // Written so that a NaN, a zero first value and an exhausted residual all stop.
    return value > relativeRankTolerance * first;
}

// About this many bytes of X's columns are read again right after they were read, so that the
// later reads find them in the processor's own cache (every core's holds at least this much).
constexpr Eigen::Index columnBlockBytes = 256 * 1024;

// x −= A·b over rows [row, row + rows) of the first k columns of A (b in k values).
void lessRows(const Eigen::MatrixXd &A, Eigen::Index row, int rows, int k, const double *b, double *x)
{
    if (k > 0)
        cblas_dgemv(CblasColMajor, CblasNoTrans, rows, k, -1.0, A.data() + row, int(A.rows()), b, 1, 1.0, x, 1);
}

#ifdef TARVEX_PLS_AVX2
__attribute__((target("avx2,fma"))) inline double sumOfLanes(__m256d v)
{
    const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
    return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
}

// C columns of X from x (n rows each, one after the other): a = xᵀu1 and, when Two, b = xᵀu2;
// finish(j, a, b) turns them into the column's share of h, h += share·x when Axpy. The column is
// read from memory for the products and again from the cache for h, and the products of the C
// columns share the loads of u1 and u2.
template <int C, bool Two, bool Axpy, class Finish>
__attribute__((target("avx2,fma"))) inline void columnsAvx2(const double *x, Eigen::Index n, const double *u1,
                                                            const double *u2, double *h, Eigen::Index j, Finish &finish,
                                                            const char *ahead, const char *aheadEnd)
{
    // Each lane sums a run of rows on its own and the runs' sums are added after: a sum's rounding
    // grows with the number of terms added one after another, here at most a run's plus the runs'.
    constexpr Eigen::Index run = 128;
    __m256d a[C], b[C], runA[C], runB[C];
    for (int c = 0; c < C; ++c)
        a[c] = b[c] = _mm256_setzero_pd();
    Eigen::Index i = 0;
    while (i + 4 <= n) {
        for (int c = 0; c < C; ++c)
            runA[c] = runB[c] = _mm256_setzero_pd();
        const Eigen::Index runEnd = std::min(n, i + run);
        for (; i + 4 <= runEnd; i += 4) {
            const __m256d v1 = _mm256_loadu_pd(u1 + i);
            const __m256d v2 = Two ? _mm256_loadu_pd(u2 + i) : v1;
            // Without the second sweep below, this one asks for both sweeps' share of lines.
            for (int line = 0; line < (Axpy ? 1 : 2) && ahead < aheadEnd; ++line) {
                _mm_prefetch(ahead, _MM_HINT_T1);
                ahead += 64;
            }
            for (int c = 0; c < C; ++c) {
                const __m256d xv = _mm256_loadu_pd(x + c * n + i);
                runA[c] = _mm256_fmadd_pd(xv, v1, runA[c]);
                if (Two)
                    runB[c] = _mm256_fmadd_pd(xv, v2, runB[c]);
            }
        }
        for (int c = 0; c < C; ++c) {
            a[c] = _mm256_add_pd(a[c], runA[c]);
            if (Two)
                b[c] = _mm256_add_pd(b[c], runB[c]);
        }
    }
    double sa[C], sb[C], share[C];
    for (int c = 0; c < C; ++c) {
        sa[c] = sumOfLanes(a[c]);
        sb[c] = Two ? sumOfLanes(b[c]) : 0.0;
    }
    for (; i < n; ++i)
        for (int c = 0; c < C; ++c) {
            sa[c] += x[c * n + i] * u1[i];
            if (Two)
                sb[c] += x[c * n + i] * u2[i];
        }
    for (int c = 0; c < C; ++c)
        share[c] = finish(j + c, sa[c], sb[c]);
    if (!Axpy)
        return;
    __m256d s[C];
    for (int c = 0; c < C; ++c)
        s[c] = _mm256_set1_pd(share[c]);
    for (i = 0; i + 4 <= n; i += 4) {
        if (ahead < aheadEnd) {
            _mm_prefetch(ahead, _MM_HINT_T1);
            ahead += 64;
        }
        __m256d hv = _mm256_loadu_pd(h + i);
        for (int c = 0; c < C; ++c)
            hv = _mm256_fmadd_pd(_mm256_loadu_pd(x + c * n + i), s[c], hv);
        _mm256_storeu_pd(h + i, hv);
    }
    for (; i < n; ++i)
        for (int c = 0; c < C; ++c)
            h[i] += share[c] * x[c * n + i];
}

// How far ahead of the columns in use the next ones are asked for: the hardware's own prefetch
// stops short while the columns are read again from the cache, and memory then idles.
constexpr std::ptrdiff_t PrefetchBytes = 128 * 1024;

// Every column of X in turn, four at a time (see columnsAvx2), asking for the columns ahead.
template <bool Two, bool Axpy, class Finish>
__attribute__((target("avx2,fma"))) void passAvx2(const Eigen::MatrixXd &X, const double *u1, const double *u2,
                                                  double *h, double *part, Finish finish)
{
    const Eigen::Index n = X.rows(), p = X.cols();
    const char *start = reinterpret_cast<const char *>(X.data()), *end = start + X.size() * sizeof(double);
    const std::ptrdiff_t bytes = end - start, columnBytes = std::ptrdiff_t(n * sizeof(double));
    // h gathers the shares of a group of columns apart and adds the group's after, for the
    // rounding of its sums as the runs' above.
    constexpr Eigen::Index group = 32;
    for (Eigen::Index j = 0; j < p; j += group) {
        const Eigen::Index groupEnd = std::min(p, j + group);
        if (Axpy)
            std::fill(part, part + n, 0.0);
        Eigen::Index i = j;
        for (; i + 4 <= groupEnd; i += 4) {
            // The lines of four columns, PrefetchBytes ahead of these four.
            const std::ptrdiff_t ahead = std::min(bytes, i * columnBytes + PrefetchBytes);
            columnsAvx2<4, Two, Axpy>(X.data() + i * n, n, u1, u2, part, i, finish, start + ahead,
                                      start + std::min(bytes, ahead + 4 * columnBytes));
        }
        for (; i < groupEnd; ++i)
            columnsAvx2<1, Two, Axpy>(X.data() + i * n, n, u1, u2, part, i, finish, end, end);
        if (Axpy) {
            Eigen::Index r = 0;
            for (; r + 4 <= n; r += 4)
                _mm256_storeu_pd(h + r, _mm256_add_pd(_mm256_loadu_pd(h + r), _mm256_loadu_pd(part + r)));
            for (; r < n; ++r)
                h[r] += part[r];
        }
    }
}

bool haveAvx2AndFma()
{
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return have;
}
#endif
}

PlsModel fitPlsModel(const Eigen::MatrixXd &X, const Eigen::VectorXd &y, int maxComponents, PlsProducts products)
{
    PlsModel model;
    const Eigen::Index n = X.rows();
    const Eigen::Index p = X.cols();
    const Eigen::Index maxA = std::max<Eigen::Index>(0, std::min<Eigen::Index>(p, maxComponents));

    model.sumSquaresX = X.size() ? X.squaredNorm() : 0.0;
    model.sumSquaresY = y.size() ? y.squaredNorm() : 0.0;

    Eigen::MatrixXd W(p, maxA), T(n, maxA), P(p, maxA);
    Eigen::VectorXd q(maxA), ex(maxA), ey(maxA);

    Eigen::Index made = 0;
    if (y.size() == n && n > 0 && p > 0 && maxA > 0) {
        // The residual matrix Xₖ = X − Tₖ·Pₖᵀ is never formed: its products are those of X, read
        // in place, less the small ones of the components made so far, Xₖv = Xv − Tₖ(Pₖᵀv) and
        // Xₖᵀu = Xᵀu − Pₖ(Tₖᵀu). A component needs three of them, in a chain: pₖ from Xₖᵀtₖ,
        // the next weights from Xₖ₊₁ᵀyₖ₊₁, the next scores tₖ₊₁ = Xₖ₊₁wₖ₊₁. yₖ₊₁ = yₖ − qₖtₖ is
        // known once tₖ is, and an entry of pₖ or of the next (unscaled) weights needs only the
        // same column of X, so all three are made in one pass over X's columns: a column gives
        // its entries of Xᵀtₖ and Xᵀyₖ₊₁, hence of pₖ and w, and adds its share of X·w while it
        // is still in the cache. Each product is still taken from yₖ, tₖ and w themselves (no
        // running sums of products, whose rounding grows), so the numbers are those of the three
        // separate products; but X comes from memory once a component, not three times, which is
        // what a fit beyond the cache is bound by. Where the processor has AVX2 and FMA the pass
        // is ours (passAvx2), which also asks for the columns ahead; elsewhere it is OpenBLAS's
        // products over blocks of columns.
        BlasThreads::useOneUnlessAsked();
        const int rows = int(n);
        const Eigen::Index width = std::max<Eigen::Index>(4, columnBlockBytes / Eigen::Index(sizeof(double) * n));
        Eigen::VectorXd yk = y, w(p), t(n), h(n), part(n), ofT(maxA), ofY(maxA), ofW(maxA);

        // One pass: with tk given, pk = (Xᵀtk − P·ofT)/tt into P's column k; with yNext given,
        // w = Xᵀ·yNext − P·ofY (k + 1 columns, pk's among them) and h = X·w.
        auto pass = [&](const double *tk, double tt, const double *yNext, int k) {
            if (yNext)
                h.setZero();
            double *pk = P.col(k).data();
#ifdef TARVEX_PLS_AVX2
            if (products == PlsProducts::Best && haveAvx2AndFma()) {
                // The same corrections, entry by entry, as the blocks' products below.
                auto loading = [&](Eigen::Index j, double a) {
                    for (int i = 0; i < k; ++i)
                        a -= P(j, i) * ofT[i];
                    return pk[j] = a / tt;
                };
                auto weight = [&](Eigen::Index j, double b, int components) {
                    for (int i = 0; i < components; ++i)
                        b -= P(j, i) * ofY[i];
                    return w[j] = b;
                };
                if (!tk)
                    passAvx2<false, true>(X, yNext, nullptr, h.data(), part.data(),
                                          [&](Eigen::Index j, double b, double) { return weight(j, b, k); });
                else if (!yNext)
                    passAvx2<false, false>(X, tk, nullptr, nullptr, nullptr, [&](Eigen::Index j, double a, double) {
                        loading(j, a);
                        return 0.0;
                    });
                else
                    passAvx2<true, true>(X, tk, yNext, h.data(), part.data(), [&](Eigen::Index j, double a, double b) {
                        loading(j, a);
                        return weight(j, b, k + 1);
                    });
                return;
            }
#else
            (void)products;
#endif
            for (Eigen::Index j = 0; j < p; j += width) {
                const int cols = int(std::min(width, p - j));
                const double *block = X.data() + j * n;
                if (tk) {
                    cblas_dgemv(CblasColMajor, CblasTrans, rows, cols, 1.0, block, rows, tk, 1, 0.0, pk + j, 1);
                    lessRows(P, j, cols, k, ofT.data(), pk + j);
                    for (Eigen::Index i = j; i < j + cols; ++i)
                        pk[i] /= tt;
                }
                if (yNext) {
                    cblas_dgemv(CblasColMajor, CblasTrans, rows, cols, 1.0, block, rows, yNext, 1, 0.0, w.data() + j,
                                1);
                    lessRows(P, j, cols, tk ? k + 1 : k, ofY.data(), w.data() + j);
                    // The block's share apart, then added, for the rounding of h's sums (see passAvx2).
                    cblas_dgemv(CblasColMajor, CblasNoTrans, rows, cols, 1.0, block, rows, w.data() + j, 1, 0.0,
                                part.data(), 1);
                    h += part;
                }
            }
        };
        // Scales w to unit length and makes t = Xₖw = (h − Tₖ(Pₖᵀw))/‖w‖ over the first k components;
        // false when w or t is too small for another component.
        double firstNorm = 0.0, firstTT = 0.0, tt = 0.0;
        auto nextScores = [&](int k) {
            const double norm = w.norm();
            if (k == 0)
                firstNorm = norm;
            if (!stillIndependent(norm, firstNorm))
                return false;
            if (k > 0) {
                cblas_dgemv(CblasColMajor, CblasTrans, int(p), k, 1.0, P.data(), int(p), w.data(), 1, 0.0, ofW.data(),
                            1);
                cblas_dgemv(CblasColMajor, CblasNoTrans, rows, k, -1.0, T.data(), rows, ofW.data(), 1, 1.0, h.data(),
                            1);
            }
            w /= norm;
            t = h / norm;
            tt = t.squaredNorm();
            if (k == 0)
                firstTT = tt;
            return stillIndependent(tt, firstTT);
        };

        pass(nullptr, 0.0, yk.data(), 0);
        bool going = nextScores(0);
        for (Eigen::Index k = 0; going && k < maxA; ++k) {
            const int kk = int(k);
            const bool last = k + 1 == maxA;
            const double qk = yk.dot(t) / tt;
            W.col(k) = w;
            T.col(k) = t;
            q[k] = qk;
            if (kk > 0)
                cblas_dgemv(CblasColMajor, CblasTrans, rows, kk, 1.0, T.data(), rows, t.data(), 1, 0.0, ofT.data(), 1);
            yk -= qk * t;
            if (!last)
                cblas_dgemv(CblasColMajor, CblasTrans, rows, kk + 1, 1.0, T.data(), rows, yk.data(), 1, 0.0,
                            ofY.data(), 1);
            pass(t.data(), tt, last ? nullptr : yk.data(), kk);
            ex[k] = tt * P.col(k).squaredNorm() / model.sumSquaresX;
            ey[k] = tt * qk * qk / model.sumSquaresY;
            made = k + 1;
            going = !last && nextScores(kk + 1);
        }
    }

    model.scores = T.leftCols(made);
    model.xLoadings = P.leftCols(made);
    model.weights = W.leftCols(made);
    model.yLoadings = q.head(made);
    model.explainedX.resize(made);
    model.explainedY.resize(made);
    double sumX = 0.0, sumY = 0.0;
    for (Eigen::Index k = 0; k < made; ++k) {
        sumX += ex[k];
        sumY += ey[k];
        model.explainedX[k] = 100.0 * sumX;
        model.explainedY[k] = 100.0 * sumY;
    }
    model.coefficients = plsRegressionCoefficients(model, int(made));
    return model;
}

Eigen::VectorXd plsRegressionCoefficients(const PlsModel &model, int components)
{
    const Eigen::Index p = model.weights.rows();
    Eigen::Index a = std::min<Eigen::Index>(components, model.weights.cols());
    a = std::min<Eigen::Index>(a, model.xLoadings.cols());
    a = std::min<Eigen::Index>(a, model.yLoadings.size());
    Eigen::VectorXd B = Eigen::VectorXd::Zero(p);
    if (a <= 0 || p == 0 || model.xLoadings.rows() != p)
        return B;
    const auto Wa = model.weights.leftCols(a);
    const auto Pa = model.xLoadings.leftCols(a);
    Eigen::MatrixXd M(a, a);
    M.noalias() = Pa.transpose() * Wa;
    const Eigen::MatrixXd Minv = invertMatrix(M);
    Eigen::MatrixXd WMinv(p, a);
    WMinv.noalias() = Wa * Minv;
    B.noalias() = WMinv * model.yLoadings.head(a);
    return B;
}

double predictPlsConcentration(const Eigen::VectorXd &coefficients, const QVector<double> &spectrum)
{
    const Eigen::Index p = coefficients.size();
    if (spectrum.size() < p)
        return std::numeric_limits<double>::quiet_NaN();
    if (p == 0)
        return 0.0;
    return Eigen::Map<const Eigen::VectorXd>(spectrum.constData(), p).dot(coefficients);
}

double predictPlsConcentration(const PlsModel &model, const QVector<double> &spectrum, int components)
{
    return predictPlsConcentration(plsRegressionCoefficients(model, components), spectrum);
}
