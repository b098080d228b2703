#include "SplineInterpolation.h"

#include "LinearInterpolation.h"
#include "TridiagonalSolver.h"

#include <algorithm>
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
    for (Eigen::Index q = 0; q < xnew.size(); ++q) {
        const double t = xnew[q];
        // First k with t <= x[k+1], limited to n - 2.
        Eigen::Index k = Eigen::Index(std::lower_bound(knots + 1, knots + n, t) - (knots + 1));
        if (k > n - 2)
            k = n - 2;
        const double H = x[k + 1] - x[k];
        const double A = (x[k + 1] - t) / H;
        const double Bw = (t - x[k]) / H;
        out[q] = A * y[k] + Bw * y[k + 1]
                 + H * H * ((A * A * A - A) * M[std::size_t(k)] + (Bw * Bw * Bw - Bw) * M[std::size_t(k + 1)]) / 6.0;
    }
    return out;
}
