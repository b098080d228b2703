#include "TridiagonalSolver.h"

std::vector<double> solveTridiagonal(const std::vector<double> &sub, const std::vector<double> &diag,
                                     const std::vector<double> &super, const std::vector<double> &rhs)
{
    const std::size_t n = diag.size();
    if (n == 0 || sub.size() < n || super.size() < n || rhs.size() < n)
        return {};
    if (n == 1)
        return {rhs[0] / diag[0]};
    std::vector<double> cp(n, 0.0), rp(n, 0.0), z(n, 0.0);
    cp[0] = super[0] / diag[0];
    rp[0] = rhs[0] / diag[0];
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double m = diag[i] - sub[i] * cp[i - 1];
        cp[i] = super[i] / m;
        rp[i] = (rhs[i] - sub[i] * rp[i - 1]) / m;
    }
    rp[n - 1] = (rhs[n - 1] - sub[n - 1] * rp[n - 2]) / (diag[n - 1] - sub[n - 1] * cp[n - 2]);
    z[n - 1] = rp[n - 1];
    for (std::size_t i = n - 1; i-- > 0;)
        z[i] = rp[i] - cp[i] * z[i + 1];
    return z;
}
