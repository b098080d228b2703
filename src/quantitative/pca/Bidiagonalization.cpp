#include "quantitative/pca/Bidiagonalization.h"

#include <cblas.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVEX_BIDIAGONAL_AVX2 1
#endif

extern "C" void dlarfg_(const int *n, double *alpha, double *x, const int *incx, double *tau);

// The reduction runs as LAPACK's (dgebrd over panels of dlabrd, the trailing matrix updated
// between panels by matrix products), and takes the same numbers in each step, but for one
// thing: in a step of a panel, dlabrd reads the whole trailing matrix twice, once for the
// column reflector's y = Aᵀ·u and once more for the row reflector's x = A·v, and those two reads
// from memory are most of the reduction's time. The row that the row reflector is made of is
// known, entry by entry, as soon as the column of that entry has been multiplied by u (its entry
// of y, less small terms of the panel's earlier steps), and v is that row scaled once it is
// whole; so each column adds its share of A·row right after its product with u, while it is
// still in the cache, and x follows from A·row and v's first column by a scalar after the pass.
// The trailing matrix comes from memory once a step instead of twice.

// Named inside the file's own namespace: in a unity build the other files' helpers share it.
namespace {
namespace reduction {

// How many columns one panel reduces before the trailing matrix is brought up to date. A wider
// panel reads the trailing matrix fewer times between panels (two products, each reading and
// writing it) but its own steps take longer terms; chosen by measurement.
constexpr int panelWidth = 32;

// What a step's pass over the trailing columns takes, at step i of the panel starting at row
// and column p0, the step's row and column g = p0 + i: u, the column reflector from row g (its
// first value 1); c1 = A(g:m, p0:g)ᵀ·u and c2 = X(g:m, 0:i)ᵀ·u, the panel's shares of y;
// w1 = A(g, p0:g) followed by 1, w2 = X(g, 0:i), the panel's shares of the row.
struct StepTerms
{
    int m, p0, g, i;
    const double *u, *c1, *c2, *w1, *w2;
    double tauq;
};

// Column j of the trailing matrix (col its first row, yt its column of Yᵀ) in step s: its entry
// of y, kept in yt[i], and of the row, kept in place of A(g, j) and returned: dlabrd's terms.
inline double rowEntry(double *col, double *yt, const StepTerms &s)
{
    const double *top = col + s.p0;
    const double *x = col + s.g;
    const int length = s.m - s.g;
    // Four partial sums, so that the processor need not wait for each addition.
    double p[4] = {0.0, 0.0, 0.0, 0.0};
    int r = 0;
    for (; r + 4 <= length; r += 4)
        for (int l = 0; l < 4; ++l)
            p[l] += x[r + l] * s.u[r + l];
    for (; r < length; ++r)
        p[0] += x[r] * s.u[r];
    const double dot = (p[0] + p[1]) + (p[2] + p[3]);
    double fromY = 0.0, fromRow = 0.0;
    for (int k = 0; k < s.i; ++k) {
        fromY += yt[k] * s.c1[k] + top[k] * s.c2[k];
        fromRow += yt[k] * s.w1[k] + top[k] * s.w2[k];
    }
    const double y = s.tauq * (dot - fromY);
    yt[s.i] = y;
    const double row = col[s.g] - y - fromRow;
    col[s.g] = row;
    return row;
}

// The share of column j in the sums the row reflector's x is made of: acc += A(g+1:m, j)·row,
// ty += Yᵀ(0:i+1, j)·row and ta += A(p0:g, j)·row.
inline void addShare(const double *col, const double *yt, double row, const StepTerms &s, double *acc, double *ty,
                     double *ta)
{
    for (int r = s.g + 1; r < s.m; ++r)
        acc[r] += col[r] * row;
    for (int k = 0; k <= s.i; ++k)
        ty[k] += yt[k] * row;
    const double *top = col + s.p0;
    for (int k = 0; k < s.i; ++k)
        ta[k] += top[k] * row;
}

// The pass of a step over the trailing columns g + 1 to n - 1 (yt: Yᵀ from column p0 on).
// Column g + 1 adds no share: its entry of v is 1 whatever the row, and it is added after the
// pass.
void passPortable(double *a, int lda, int n, double *yt, int ldyt, const StepTerms &s, double *acc, double *ty,
                  double *ta)
{
    for (int j = s.g + 1; j < n; ++j) {
        double *col = a + std::size_t(j) * std::size_t(lda);
        double *y = yt + std::size_t(j - s.p0) * std::size_t(ldyt);
        const double row = rowEntry(col, y, s);
        if (j > s.g + 1)
            addShare(col, y, row, s, acc, ty, ta);
    }
}

#ifdef TARVEX_BIDIAGONAL_AVX2
__attribute__((target("avx2,fma"))) inline double sumOfLanes(__m256d v)
{
    const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
    return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
}

// One run down the rows g+1 to m - 1 of two groups of four columns: when Dots, the products
// of the group next with u (dot, the row g's term included); when Shares, acc += the group
// before's columns times their entries of the row (row). The group before was read from memory
// by the run before and is still in the cache: with both in one run, memory is kept busy with
// the next group while the cache serves the shares. Each new column is asked for 64 rows (eight
// cache lines) ahead of its reads: a run of 16 KB down each of four columns is too short for the
// processor's own prefetcher to get going. Asking for the next group's columns instead, a whole
// run ahead, gained on a processor with a 48 KB first-level cache but made the reduction a fifth
// to two fifths slower on one with 32 KB, where those lines pushed out the ones still in use.
constexpr int prefetchRows = 64;

template <bool Dots, bool Shares>
__attribute__((target("avx2,fma"))) inline void runDown(const double *const *next, const double *const *before,
                                                        const double *row,
                                                        const double *u, int g, int m, double *acc, double *dot)
{
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
    const double *n0 = next[0], *n1 = next[1], *n2 = next[2], *n3 = next[3];
    const double *p0 = before[0], *p1 = before[1], *p2 = before[2], *p3 = before[3];
    const __m256d r0 = _mm256_set1_pd(row[0]), r1 = _mm256_set1_pd(row[1]), r2 = _mm256_set1_pd(row[2]),
                  r3 = _mm256_set1_pd(row[3]);
    int r = g + 1;
    for (; r + 8 <= m; r += 8) {
        if (Dots) {
            // One cache line of each column a run of eight rows. Asking beyond the column's end
            // reads nothing wrong: a prefetch never faults.
            _mm_prefetch(reinterpret_cast<const char *>(n0 + r + prefetchRows), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char *>(n1 + r + prefetchRows), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char *>(n2 + r + prefetchRows), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char *>(n3 + r + prefetchRows), _MM_HINT_T0);
            const __m256d u0 = _mm256_loadu_pd(u + r), u1 = _mm256_loadu_pd(u + r + 4);
            a0 = _mm256_fmadd_pd(_mm256_loadu_pd(n0 + r), u0, a0);
            a1 = _mm256_fmadd_pd(_mm256_loadu_pd(n1 + r), u0, a1);
            a2 = _mm256_fmadd_pd(_mm256_loadu_pd(n2 + r), u0, a2);
            a3 = _mm256_fmadd_pd(_mm256_loadu_pd(n3 + r), u0, a3);
            b0 = _mm256_fmadd_pd(_mm256_loadu_pd(n0 + r + 4), u1, b0);
            b1 = _mm256_fmadd_pd(_mm256_loadu_pd(n1 + r + 4), u1, b1);
            b2 = _mm256_fmadd_pd(_mm256_loadu_pd(n2 + r + 4), u1, b2);
            b3 = _mm256_fmadd_pd(_mm256_loadu_pd(n3 + r + 4), u1, b3);
        }
        if (Shares) {
            __m256d v = _mm256_loadu_pd(acc + r), w = _mm256_loadu_pd(acc + r + 4);
            v = _mm256_fmadd_pd(_mm256_loadu_pd(p0 + r), r0, v);
            w = _mm256_fmadd_pd(_mm256_loadu_pd(p0 + r + 4), r0, w);
            v = _mm256_fmadd_pd(_mm256_loadu_pd(p1 + r), r1, v);
            w = _mm256_fmadd_pd(_mm256_loadu_pd(p1 + r + 4), r1, w);
            v = _mm256_fmadd_pd(_mm256_loadu_pd(p2 + r), r2, v);
            w = _mm256_fmadd_pd(_mm256_loadu_pd(p2 + r + 4), r2, w);
            v = _mm256_fmadd_pd(_mm256_loadu_pd(p3 + r), r3, v);
            w = _mm256_fmadd_pd(_mm256_loadu_pd(p3 + r + 4), r3, w);
            _mm256_storeu_pd(acc + r, v);
            _mm256_storeu_pd(acc + r + 4, w);
        }
    }
    if (Dots) {
        dot[0] = n0[g] * u[g] + sumOfLanes(_mm256_add_pd(a0, b0));
        dot[1] = n1[g] * u[g] + sumOfLanes(_mm256_add_pd(a1, b1));
        dot[2] = n2[g] * u[g] + sumOfLanes(_mm256_add_pd(a2, b2));
        dot[3] = n3[g] * u[g] + sumOfLanes(_mm256_add_pd(a3, b3));
    }
    for (; r < m; ++r) {
        if (Dots) {
            dot[0] += n0[r] * u[r];
            dot[1] += n1[r] * u[r];
            dot[2] += n2[r] * u[r];
            dot[3] += n3[r] * u[r];
        }
        if (Shares)
            acc[r] += ((p0[r] * row[0] + p1[r] * row[1]) + p2[r] * row[2]) + p3[r] * row[3];
    }
}

// The entries of y and of the row of four columns whose products with u are dot, and their
// shares of ty and ta, as rowEntry and addShare take them.
__attribute__((target("avx2,fma"))) inline void rowEntries(double *const *col, double *const *yt, const double *dot,
                                                           const StepTerms &s, double *row, double *ty, double *ta)
{
    for (int l = 0; l < 4; ++l) {
        const double *top = col[l] + s.p0;
        const double *y = yt[l];
        __m256d fy = _mm256_setzero_pd(), fr = _mm256_setzero_pd();
        int k = 0;
        for (; k + 4 <= s.i; k += 4) {
            const __m256d yk = _mm256_loadu_pd(y + k), tk = _mm256_loadu_pd(top + k);
            fy = _mm256_fmadd_pd(yk, _mm256_loadu_pd(s.c1 + k), _mm256_fmadd_pd(tk, _mm256_loadu_pd(s.c2 + k), fy));
            fr = _mm256_fmadd_pd(yk, _mm256_loadu_pd(s.w1 + k), _mm256_fmadd_pd(tk, _mm256_loadu_pd(s.w2 + k), fr));
        }
        double fromY = sumOfLanes(fy), fromRow = sumOfLanes(fr);
        for (; k < s.i; ++k) {
            fromY += y[k] * s.c1[k] + top[k] * s.c2[k];
            fromRow += y[k] * s.w1[k] + top[k] * s.w2[k];
        }
        const double yv = s.tauq * (dot[l] - fromY);
        yt[l][s.i] = yv;
        row[l] = col[l][s.g] - yv - fromRow;
        col[l][s.g] = row[l];
    }
    for (int k = 0; k <= s.i; ++k)
        ty[k] += ((yt[0][k] * row[0] + yt[1][k] * row[1]) + yt[2][k] * row[2]) + yt[3][k] * row[3];
    for (int k = 0; k < s.i; ++k) {
        const int t = s.p0 + k;
        ta[k] += ((col[0][t] * row[0] + col[1][t] * row[1]) + col[2][t] * row[2]) + col[3][t] * row[3];
    }
}

// The pass as passPortable's, four columns at a time, each run down the rows taking the products
// of one group and the shares of the group before.
__attribute__((target("avx2,fma"))) void passAvx2(double *a, int lda, int n, double *yt, int ldyt,
                                                  const StepTerms &s, double *acc, double *ty, double *ta)
{
    const auto column = [&](int j) { return a + std::size_t(j) * std::size_t(lda); };
    const auto yColumn = [&](int j) { return yt + std::size_t(j - s.p0) * std::size_t(ldyt); };
    const double *u = s.u - s.g; // indexed by row
    int j = s.g + 1;
    if (j < n) {
        rowEntry(column(j), yColumn(j), s);
        ++j;
    }
    double *before[4], *next[4], *nextY[4];
    double row[4] = {0.0, 0.0, 0.0, 0.0}, dot[4];
    bool pending = false;
    for (; j + 4 <= n; j += 4) {
        for (int l = 0; l < 4; ++l) {
            next[l] = column(j + l);
            nextY[l] = yColumn(j + l);
        }
        if (pending)
            runDown<true, true>(next, before, row, u, s.g, s.m, acc, dot);
        else
            runDown<true, false>(next, before, row, u, s.g, s.m, acc, dot);
        rowEntries(next, nextY, dot, s, row, ty, ta);
        std::copy(next, next + 4, before);
        pending = true;
    }
    if (pending)
        runDown<false, true>(before, before, row, u, s.g, s.m, acc, dot);
    for (; j < n; ++j) {
        const double r = rowEntry(column(j), yColumn(j), s);
        addShare(column(j), yColumn(j), r, s, acc, ty, ta);
    }
}

bool haveAvx2AndFma()
{
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return have;
}
#endif

// The working memory of the reduction: the panel's X (rows as a's, panelWidth columns) and Yᵀ
// (panelWidth rows, a column per column of a), a step's short vectors, and the two factors of
// the update between panels side by side: [V X] (rows as a's) and [Yᵀ; U] (a column per column).
struct Workspace
{
    Workspace(int m, int n)
        : ldx(std::max(1, m)), x(std::size_t(ldx) * panelWidth),
          yt(std::size_t(panelWidth) * std::size_t(std::max(1, n))),
          c1(panelWidth), c2(panelWidth), w1(panelWidth + 1), w2(panelWidth), ty(panelWidth + 1), ta(panelWidth),
          left(std::size_t(std::max(1, m)) * 2 * panelWidth), right(std::size_t(2 * panelWidth) * std::max(1, n))
    {
    }
    int ldx;
    std::vector<double> x, yt, c1, c2, w1, w2, ty, ta, left, right;
};

// A(q:m, q:n) −= V·Yᵀ + X·U after the panel of width w at p0 (q = p0 + w), V the panel's column
// reflectors below it, U its row reflectors right of it (with their 1 still in place), as one
// product of twice the depth: two products of the panel's depth read and write the whole
// trailing matrix twice, and a deeper one keeps the processor nearer its full speed.
void updateTrailing(int m, int n, double *a, int lda, int p0, int w, Workspace &ws)
{
    const int q = p0 + w, rows = m - q, cols = n - q, depth = 2 * w;
    const auto column = [&](int c) { return a + std::size_t(c) * std::size_t(lda); };
    for (int k = 0; k < w; ++k) {
        const double *v = column(p0 + k) + q;
        std::copy(v, v + rows, ws.left.data() + std::size_t(k) * std::size_t(rows));
        const double *x = ws.x.data() + std::size_t(k) * std::size_t(ws.ldx) + std::size_t(q);
        std::copy(x, x + rows, ws.left.data() + std::size_t(w + k) * std::size_t(rows));
    }
    for (int c = 0; c < cols; ++c) {
        const double *yt = ws.yt.data() + std::size_t(w + c) * std::size_t(panelWidth);
        double *to = ws.right.data() + std::size_t(c) * std::size_t(depth);
        std::copy(yt, yt + w, to);
        const double *u = column(q + c) + p0;
        std::copy(u, u + w, to + w);
    }
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, rows, cols, depth, -1.0, ws.left.data(), rows,
                ws.right.data(), depth, 1.0, column(q) + q, lda);
}

// dlabrd's panel of width w at row and column p0 of the m x n matrix a (m at least n), with the
// pass of each step over the trailing columns fused.
void reducePanel(int m, int n, double *a, int lda, int p0, int w, double *d, double *e, double *tauq, double *taup,
                 Workspace &ws, bool vector)
{
    const auto at = [&](int r, int c) -> double & { return a[std::size_t(c) * std::size_t(lda) + std::size_t(r)]; };
    const int ldx = ws.ldx, ldyt = panelWidth;
    const auto xAt = [&](int r, int k) -> double & { return ws.x[std::size_t(k) * std::size_t(ldx) + std::size_t(r)]; };
    // Yᵀ holds the columns from p0 on.
    const auto ytAt = [&](int k, int c) -> double & {
        return ws.yt[std::size_t(c - p0) * std::size_t(ldyt) + std::size_t(k)];
    };
    const int one = 1;
    for (int i = 0; i < w; ++i) {
        const int g = p0 + i, below = m - g;
        // The column brought up to date: A(g:m, g) −= A(g:m, p0:g)·Y(g, 0:i)ᵀ + X(g:m, 0:i)·A(p0:g, g).
        if (i > 0) {
            cblas_dgemv(CblasColMajor, CblasNoTrans, below, i, -1.0, &at(g, p0), lda, &ytAt(0, g), 1, 1.0, &at(g, g),
                        1);
            cblas_dgemv(CblasColMajor, CblasNoTrans, below, i, -1.0, &xAt(g, 0), ldx, &at(p0, g), 1, 1.0, &at(g, g), 1);
        }
        dlarfg_(&below, &at(g, g), &at(std::min(g + 1, m - 1), g), &one, &tauq[g]);
        d[g] = at(g, g);
        if (g + 1 >= n) {
            taup[g] = 0.0;
            continue;
        }
        at(g, g) = 1.0;
        const double *u = &at(g, g);
        if (i > 0) {
            cblas_dgemv(CblasColMajor, CblasTrans, below, i, 1.0, &at(g, p0), lda, u, 1, 0.0, ws.c1.data(), 1);
            cblas_dgemv(CblasColMajor, CblasTrans, below, i, 1.0, &xAt(g, 0), ldx, u, 1, 0.0, ws.c2.data(), 1);
        }
        for (int k = 0; k < i; ++k) {
            ws.w1[std::size_t(k)] = at(g, p0 + k);
            ws.w2[std::size_t(k)] = xAt(g, k);
        }
        ws.w1[std::size_t(i)] = 1.0;
        // acc is the step's column of X, A(g+1:m, g+2:n)·row gathered there.
        double *acc = &xAt(0, i);
        std::fill(acc + g + 1, acc + m, 0.0);
        std::fill(ws.ty.begin(), ws.ty.begin() + i + 1, 0.0);
        std::fill(ws.ta.begin(), ws.ta.begin() + i, 0.0);
        const StepTerms s{m, p0, g, i, u, ws.c1.data(), ws.c2.data(), ws.w1.data(), ws.w2.data(), tauq[g]};
        double *yt = ws.yt.data();
#ifdef TARVEX_BIDIAGONAL_AVX2
        if (vector)
            passAvx2(a, lda, n, yt, ldyt, s, acc, ws.ty.data(), ws.ta.data());
        else
#endif
            passPortable(a, lda, n, yt, ldyt, s, acc, ws.ty.data(), ws.ta.data());
        (void)vector;

        // The row reflector, of the row now in A(g, g+1:n): v = (row − β·e₁)/(α − β).
        const int right = n - g - 1;
        const double alpha = at(g, g + 1);
        dlarfg_(&right, &at(g, g + 1), &at(g, std::min(g + 2, n - 1)), &lda, &taup[g]);
        e[g] = at(g, g + 1);
        at(g, g + 1) = 1.0;
        double *xi = acc;
        if (taup[g] == 0.0) {
            std::fill(xi + g + 1, xi + m, 0.0);
            continue;
        }
        const double scale = 1.0 / (alpha - e[g]);
        // x = A(g+1:m, g+1:n)·v: the column g+1 (v's 1) and the gathered rest, scaled; the panel's
        // terms likewise, Y(g+1:n, 0:i+1)ᵀ·v in ty and A(p0:g, g+1:n)·v in ta.
        const double *next = &at(0, g + 1);
        for (int r = g + 1; r < m; ++r)
            xi[r] = next[r] + scale * xi[r];
        for (int k = 0; k <= i; ++k)
            ws.ty[std::size_t(k)] = ytAt(k, g + 1) + scale * ws.ty[std::size_t(k)];
        for (int k = 0; k < i; ++k)
            ws.ta[std::size_t(k)] = at(p0 + k, g + 1) + scale * ws.ta[std::size_t(k)];
        const int rest = m - g - 1;
        cblas_dgemv(CblasColMajor, CblasNoTrans, rest, i + 1, -1.0, &at(g + 1, p0), lda, ws.ty.data(), 1, 1.0,
                    xi + g + 1, 1);
        if (i > 0)
            cblas_dgemv(CblasColMajor, CblasNoTrans, rest, i, -1.0, &xAt(g + 1, 0), ldx, ws.ta.data(), 1, 1.0,
                        xi + g + 1, 1);
        cblas_dscal(rest, taup[g], xi + g + 1, 1);
    }
}

} // namespace reduction
} // namespace

bool bidiagonalize(int m, int n, double *a, int lda, double *d, double *e, double *tauq, double *taup,
                   BidiagonalKernel kernel)
{
    if (n < 0 || m < n || lda < std::max(1, m))
        return false;
    if (n == 0)
        return true;
    using namespace reduction;
    bool vector = false;
#ifdef TARVEX_BIDIAGONAL_AVX2
    vector = kernel == BidiagonalKernel::Fastest && haveAvx2AndFma();
#else
    (void)kernel;
#endif
    Workspace ws(m, n);
    const auto at = [&](int r, int c) -> double & { return a[std::size_t(c) * std::size_t(lda) + std::size_t(r)]; };
    for (int p0 = 0; p0 < n; p0 += panelWidth) {
        const int w = std::min(panelWidth, n - p0);
        reducePanel(m, n, a, lda, p0, w, d, e, tauq, taup, ws, vector);
        const int q = p0 + w;
        if (q < n)
            updateTrailing(m, n, a, lda, p0, w, ws);
        for (int g = p0; g < q; ++g) {
            at(g, g) = d[g];
            if (g + 1 < n)
                at(g, g + 1) = e[g];
        }
    }
    return true;
}
