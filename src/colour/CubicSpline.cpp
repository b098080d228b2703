#include "colour/CubicSpline.h"

#include "processing/TridiagonalSolver.h"

#include <algorithm>
#include <stdexcept>

CubicSpline::CubicSpline(const std::vector<double> &xIn, const std::vector<double> &yIn)
{
    if (xIn.size() != yIn.size())
        throw std::invalid_argument("x and y must have the same size.");
    x = xIn;
    y = yIn;
    n = int(x.size());
    if (n < 2)
        throw std::invalid_argument("At least two data points are required.");

    // Working vectors kept between splines: a spectrum is splined for every
    // finished frame, and fresh pages for each of them cost more than the arithmetic.
    thread_local std::vector<double> h, slope, sub, diag, super, rhs;
    const std::size_t m = std::size_t(n);
    h.resize(m - 1);
    slope.resize(m - 1);

    // Widths and slopes of the intervals, each division done once.
    for (std::size_t k = 0; k + 1 < m; ++k) {
        h[k] = x[k + 1] - x[k];
        if (!(h[k] > 0.0))
            throw std::invalid_argument("x values must be in strictly ascending order.");
    }
    for (std::size_t k = 0; k + 1 < m; ++k)
        slope[k] = (y[k + 1] - y[k]) / h[k];

    // Natural ends: rows 0 and n-1 read c = 0.
    sub.assign(m, 0.0);
    diag.assign(m, 1.0);
    super.assign(m, 0.0);
    rhs.assign(m, 0.0);
    for (std::size_t k = 1; k + 1 < m; ++k) {
        sub[k] = h[k - 1];
        diag[k] = 2.0 * (h[k - 1] + h[k]);
        super[k] = h[k];
        rhs[k] = 3.0 * (slope[k] - slope[k - 1]);
    }
    c = solveTridiagonal(sub, diag, super, rhs);

    b.resize(std::size_t(n - 1));
    d.resize(std::size_t(n - 1));
    for (int i = 0; i + 1 < n; ++i) {
        const std::size_t k = std::size_t(i);
        b[k] = slope[k] - h[k] * (2.0 * c[k] + c[k + 1]) / 3.0;
        d[k] = (c[k + 1] - c[k]) / (3.0 * h[k]);
    }
}

double CubicSpline::evaluate(double v) const
{
    if (v < x.front() || v > x.back() || v != v)
        return 0.0;
    const std::size_t k = std::size_t(std::lower_bound(x.begin(), x.end(), v) - x.begin());
    const std::size_t i = k == 0 ? 0 : k - 1;
    const double t = v - x[i];
    return y[i] + b[i] * t + c[i] * t * t + d[i] * t * t * t;
}
