#include "processing/SplineInterpolation.h"

#include "processing/LinearInterpolation.h"
#include "processing/TridiagonalSolver.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {
// The buffers of one thread's interpolations, kept between calls: the knots read backwards,
// the spacings, the second derivatives and the tridiagonal system.
struct SplineWorkspace
{
    std::vector<double> knots, values, h, M, sub, diag, super, rhs;
};

SplineWorkspace &splineWorkspace()
{
    thread_local SplineWorkspace instance;
    return instance;
}
} // namespace

Eigen::VectorXd cubicSplineInterpolate(const Eigen::VectorXd &xIn, const Eigen::VectorXd &yIn,
                                       const Eigen::VectorXd &xnew, bool spline)
{
    if (xIn.size() >= 2 && xIn.size() == yIn.size()) {
        Eigen::VectorXd out(xnew.size());
        cubicSplineInterpolateInto(out.data(), xIn.data(), yIn.data(), xIn.size(), xnew.data(), xnew.size(), spline);
        return out;
    }
    if (!spline)
        return interpolateLinear(xIn, yIn, xnew);
    throw std::invalid_argument("Input size mismatch or too few data points.");
}

void cubicSplineInterpolateInto(double *out, const double *xIn, const double *yIn, Eigen::Index n,
                                const double *xnew, Eigen::Index m, bool spline)
{
    if (n < 2)
        throw std::invalid_argument("Input size mismatch or too few data points.");
    SplineWorkspace &w = splineWorkspace();
    const double *knots = xIn;
    const double *values = yIn;
    // The interval search assumes ascending knots; a descending axis is the same
    // table read backwards.
    if (xIn[0] > xIn[n - 1]) {
        w.knots.assign(std::reverse_iterator<const double *>(xIn + n), std::reverse_iterator<const double *>(xIn));
        w.values.assign(std::reverse_iterator<const double *>(yIn + n), std::reverse_iterator<const double *>(yIn));
        knots = w.knots.data();
        values = w.values.data();
    }
    if (!spline) {
        interpolateLinear(knots, values, std::size_t(n), xnew, std::size_t(m), out);
        return;
    }

    std::vector<double> &h = w.h;
    h.resize(std::size_t(n - 1));
    for (Eigen::Index i = 0; i + 1 < n; ++i)
        h[std::size_t(i)] = knots[i + 1] - knots[i];

    std::vector<double> &M = w.M;
    M.assign(std::size_t(n), 0.0);
    if (n > 2) {
        const std::size_t k = std::size_t(n - 2);
        w.sub.resize(k);
        w.diag.resize(k);
        w.super.resize(k);
        w.rhs.resize(k);
        for (std::size_t r = 0; r < k; ++r) {
            const std::size_t i = r + 1;
            w.sub[r] = h[i - 1];
            w.diag[r] = 2.0 * (h[i - 1] + h[i]);
            w.super[r] = h[i];
            w.rhs[r] = 6.0 * ((values[i + 1] - values[i]) / h[i] - (values[i] - values[i - 1]) / h[i - 1]);
        }
        solveTridiagonalInto(w.sub.data(), w.diag.data(), w.super.data(), w.rhs.data(), k, M.data() + 1);
    }

    // A sorted query (the usual resampling grid) walks the knots along with it;
    // a query point below the previous one, or NaN, finds its interval afresh.
    Eigen::Index k = 0;
    double previous = -std::numeric_limits<double>::infinity();
    for (Eigen::Index q = 0; q < m; ++q) {
        const double t = xnew[q];
        if (t >= previous) {
            while (k < n - 2 && knots[k + 1] < t)
                ++k;
        } else {
            // First k with t <= x[k+1], limited to n - 2.
            k = Eigen::Index(std::lower_bound(knots + 1, knots + n, t) - (knots + 1));
            if (k > n - 2)
                k = n - 2;
        }
        previous = t;
        const double H = knots[k + 1] - knots[k];
        const double A = (knots[k + 1] - t) / H;
        const double Bw = (t - knots[k]) / H;
        out[q] = A * values[k] + Bw * values[k + 1]
                 + H * H * ((A * A * A - A) * M[std::size_t(k)] + (Bw * Bw * Bw - Bw) * M[std::size_t(k + 1)]) / 6.0;
    }
}
