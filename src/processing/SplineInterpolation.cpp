#include "SplineInterpolation.h"

#include "LinearInterpolation.h"
#include "TridiagonalSolver.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

Eigen::VectorXd cubicSplineInterpolate(const Eigen::VectorXd &xIn, const Eigen::VectorXd &yIn,
                                       const Eigen::VectorXd &xnew, bool spline)
{
    Eigen::VectorXd x = xIn;
    Eigen::VectorXd y = yIn;
    // The interval search assumes ascending knots; a descending axis is the same
    // table read backwards.
    if (x.size() >= 2 && x.size() == y.size() && x[0] > x[x.size() - 1]) {
        x.reverseInPlace();
        y.reverseInPlace();
    }
    if (!spline)
        return interpolateLinear(x, y, xnew);

    const Eigen::Index n = x.size();
    if (n < 2 || y.size() != n)
        throw std::invalid_argument("Input size mismatch or too few data points.");

    std::vector<double> h(std::size_t(n - 1));
    for (Eigen::Index i = 0; i + 1 < n; ++i)
        h[std::size_t(i)] = x[i + 1] - x[i];

    std::vector<double> M(std::size_t(n), 0.0);
    if (n > 2) {
        const std::size_t m = std::size_t(n - 2);
        std::vector<double> sub(m), diag(m), super(m), rhs(m);
        for (std::size_t r = 0; r < m; ++r) {
            const std::size_t i = r + 1;
            sub[r] = h[i - 1];
            diag[r] = 2.0 * (h[i - 1] + h[i]);
            super[r] = h[i];
            rhs[r] = 6.0 * ((y[Eigen::Index(i + 1)] - y[Eigen::Index(i)]) / h[i]
                            - (y[Eigen::Index(i)] - y[Eigen::Index(i - 1)]) / h[i - 1]);
        }
        const std::vector<double> inner = solveTridiagonal(sub, diag, super, rhs);
        std::copy(inner.begin(), inner.end(), M.begin() + 1);
    }

    Eigen::VectorXd out(xnew.size());
    const double *knots = x.data();
    const double *values = y.data();
    // A sorted query (the usual resampling grid) walks the knots along with it;
    // a query point below the previous one, or NaN, finds its interval afresh.
    Eigen::Index k = 0;
    double previous = -std::numeric_limits<double>::infinity();
    for (Eigen::Index q = 0; q < xnew.size(); ++q) {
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
    return out;
}
