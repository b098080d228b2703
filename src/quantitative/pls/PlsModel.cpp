#include "quantitative/pls/PlsModel.h"

#include "app/BlasThreads.h"
#include "processing/MatrixInverse.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <limits>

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
}

PlsModel fitPlsModel(const Eigen::MatrixXd &X, const Eigen::VectorXd &y, int maxComponents)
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
        // same column of X, so all three are made in one pass over X's columns: a block of
        // columns gives its entries of Xᵀtₖ and Xᵀyₖ₊₁, hence of pₖ and w, and adds its share of
        // X·w while it is still in the cache. Each product is still taken from yₖ, tₖ and w
        // themselves (no running sums of products, whose rounding grows), so the numbers are
        // those of the three separate products; but X comes from memory once a component, not
        // three times, which is what a fit beyond the cache is bound by. The products are
        // OpenBLAS's, whose kernels are the processor's own, chosen at run time.
        BlasThreads::useOneUnlessAsked();
        const int rows = int(n);
        const Eigen::Index width = std::max<Eigen::Index>(4, columnBlockBytes / Eigen::Index(sizeof(double) * n));
        Eigen::VectorXd yk = y, w(p), t(n), h(n), ofT(maxA), ofY(maxA), ofW(maxA);

        // One pass: with tk given, pk = (Xᵀtk − P·ofT)/tt into P's column k; with yNext given,
        // w = Xᵀ·yNext − P·ofY (k + 1 columns, pk's among them) and h = X·w.
        auto pass = [&](const double *tk, double tt, const double *yNext, int k) {
            if (yNext)
                h.setZero();
            double *pk = P.col(k).data();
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
                    cblas_dgemv(CblasColMajor, CblasNoTrans, rows, cols, 1.0, block, rows, w.data() + j, 1, 1.0,
                                h.data(), 1);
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
