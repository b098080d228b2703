/*
 * Resamples a table of points at arbitrary query values. The pointer version does the work for the
 * three container overloads, which check the lengths, allocate the result and pass raw pointers
 * down. Queries at or beyond the ends of the table are answered first and leave the search state
 * alone; the others look up an interval and go through one line formula.
 */
#include "processing/LinearInterpolation.h"

#include <algorithm>
#include <limits>

namespace {

// Needs xp[k - 1] < q <= xp[k], which keeps the divisor positive even with repeated xp. For xp {0,
// 10, 10, 20} and q = 10 the first match is k = 1, so the result is fp[1].
double lineBetween(const double *xp, const double *fp, std::size_t k, double q)
{
    return fp[k - 1] + (q - xp[k - 1]) / (xp[k] - xp[k - 1]) * (fp[k] - fp[k - 1]);
}

} // namespace

void interpolateLinear(const double *xp, const double *fp, std::size_t n, const double *x,
                       std::size_t m, double *out)
{
    // With n = 0 the read of xp[n - 1] would be out of range; out is left untouched.
    if (n == 0)
        return;
    const double first = xp[0];
    const double last = xp[n - 1];
    const bool ascending = std::is_sorted(xp, xp + n);

    std::size_t k = 1;          // the moving index: first k >= 1 with q <= xp[k]
    double previous = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < m; ++i) {
        const double q = x[i];
        if (q < first) {
            out[i] = fp[0];
            continue;
        }
        if (q > last) {
            out[i] = fp[n - 1];
            continue;
        }
        if (q == first) {
            out[i] = fp[0];
            continue;
        }
        if (!(q == q)) { // NaN lies in no interval
            out[i] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        std::size_t found = n;
        if (!ascending) {
            for (std::size_t j = 1; j < n; ++j)
                if (q <= xp[j]) {
                    found = j;
                    break;
                }
        } else if (q >= previous) {
            // k never moves back while the queries rise: for xp {0, 10, 20}, q = 5 stops at k = 1
            // and q = 15 goes on to k = 2.
            while (k < n && !(q <= xp[k]))
                ++k;
            found = k;
        } else {
            // A falling query searches from xp + 1, keeping k >= 1, and resets k so that later
            // rising queries continue from here.
            found = std::size_t(std::lower_bound(xp + 1, xp + n, q) - xp);
            k = found;
        }
        if (ascending)
            previous = q;
        out[i] = found < n ? lineBetween(xp, fp, found, q) : fp[n - 1];
    }
}

Eigen::VectorXd interpolateLinear(const Eigen::VectorXd &xp, const Eigen::VectorXd &fp,
                                  const Eigen::VectorXd &x)
{
    if (xp.size() == 0 || xp.size() != fp.size())
        return Eigen::VectorXd();
    Eigen::VectorXd out(x.size());
    interpolateLinear(xp.data(), fp.data(), std::size_t(xp.size()), x.data(), std::size_t(x.size()),
                      out.data());
    return out;
}

std::vector<double> interpolateLinear(const std::vector<double> &xp, const std::vector<double> &fp,
                                      const std::vector<double> &x)
{
    if (xp.empty() || xp.size() != fp.size())
        return {};
    std::vector<double> out(x.size());
    interpolateLinear(xp.data(), fp.data(), xp.size(), x.data(), x.size(), out.data());
    return out;
}

QVector<double> interpolateLinear(const QVector<double> &xp, const QVector<double> &fp,
                                  const QVector<double> &x)
{
    if (xp.isEmpty() || xp.size() != fp.size())
        return {};
    QVector<double> out(x.size());
    interpolateLinear(xp.constData(), fp.constData(), std::size_t(xp.size()), x.constData(),
                      std::size_t(x.size()), out.data());
    return out;
}
