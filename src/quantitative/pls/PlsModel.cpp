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
}

PlsModel fitPlsModel(const Eigen::MatrixXd &X, const Eigen::VectorXd &y, int maxComponents)
{
    PlsModel model;
    const Eigen::Index n = X.rows();
    const Eigen::Index p = X.cols();
    const Eigen::Index maxA = std::max<Eigen::Index>(0, std::min<Eigen::Index>(p, maxComponents));

    model.sumSquaresX = X.size() ? X.squaredNorm() : 0.0;
    model.sumSquaresY = y.size() ? y.squaredNorm() : 0.0;

    Eigen::VectorXd yk = y;
    Eigen::MatrixXd W(p, maxA), T(n, maxA), P(p, maxA);
    Eigen::VectorXd q(maxA), ex(maxA), ey(maxA);
    Eigen::VectorXd w(p), t(n), pk(p), small(maxA);

    Eigen::Index made = 0;
    double firstNorm = 0.0, firstTT = 0.0;
    if (y.size() == n && n > 0 && p > 0) {
        // The residual matrix Xₖ = X − Tₖ·Pₖᵀ is never formed: its products are
        // those of X, read in place, less the small ones of the components made
        // so far, Xₖv = Xv − Tₖ(Pₖᵀv) and Xₖᵀu = Xᵀu − Pₖ(Tₖᵀu). Forming it cost a
        // copy of X and a write of the whole matrix per component; this way a
        // component reads X three times and writes nothing, and X stays in the
        // cache between the passes. The passes are OpenBLAS's products, whose
        // kernels are the processor's own (FMA, wider vectors), chosen at run time.
        BlasThreads::useOneUnlessAsked();
        const int rows = int(n), cols = int(p);
        // x −= A·(Bᵀv) over the first k columns of A and B: what the k components made take from a product.
        auto lessMade = [&](const Eigen::MatrixXd &A, const Eigen::MatrixXd &B, const double *v, double *x, int k) {
            if (k == 0)
                return;
            cblas_dgemv(CblasColMajor, CblasTrans, int(B.rows()), k, 1.0, B.data(), int(B.rows()), v, 1, 0.0,
                        small.data(), 1);
            cblas_dgemv(CblasColMajor, CblasNoTrans, int(A.rows()), k, -1.0, A.data(), int(A.rows()), small.data(), 1,
                        1.0, x, 1);
        };
        for (Eigen::Index k = 0; k < maxA; ++k) {
            const int kk = int(k);
            cblas_dgemv(CblasColMajor, CblasTrans, rows, cols, 1.0, X.data(), rows, yk.data(), 1, 0.0, w.data(), 1);
            lessMade(P, T, yk.data(), w.data(), kk);
            const double norm = w.norm();
            if (k == 0)
                firstNorm = norm;
            if (!stillIndependent(norm, firstNorm))
                break;
            w /= norm;
            cblas_dgemv(CblasColMajor, CblasNoTrans, rows, cols, 1.0, X.data(), rows, w.data(), 1, 0.0, t.data(), 1);
            lessMade(T, P, w.data(), t.data(), kk);
            const double tt = t.squaredNorm();
            if (k == 0)
                firstTT = tt;
            if (!stillIndependent(tt, firstTT))
                break;
            cblas_dgemv(CblasColMajor, CblasTrans, rows, cols, 1.0, X.data(), rows, t.data(), 1, 0.0, pk.data(), 1);
            lessMade(P, T, t.data(), pk.data(), kk);
            pk /= tt;
            const double qk = yk.dot(t) / tt;
            yk -= qk * t;
            ex[k] = tt * pk.squaredNorm() / model.sumSquaresX;
            ey[k] = tt * qk * qk / model.sumSquaresY;
            W.col(k) = w;
            T.col(k) = t;
            P.col(k) = pk;
            q[k] = qk;
            made = k + 1;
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
