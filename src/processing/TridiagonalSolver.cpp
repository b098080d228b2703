/*
 * Solves a tridiagonal system in one forward elimination and one backward substitution. The vector
 * overload checks the sizes, allocates the result and delegates to the pointer version, which
 * trusts its n.
 */
#include "processing/TridiagonalSolver.h"

std::vector<double> solveTridiagonal(const std::vector<double> &sub, const std::vector<double> &diag,
                                     const std::vector<double> &super, const std::vector<double> &rhs)
{
    const std::size_t n = diag.size();
    if (n == 0 || sub.size() < n || super.size() < n || rhs.size() < n)
        return {};
    std::vector<double> z(n);
    solveTridiagonalInto(sub.data(), diag.data(), super.data(), rhs.data(), n, z.data());
    return z;
}

void solveTridiagonalInto(const double *sub, const double *diag, const double *super, const double *rhs,
                          std::size_t n, double *z)
{
    if (n == 0)
        return;
    // A single row has no neighbours, and cp would have no element to write.
    if (n == 1) {
        z[0] = rhs[0] / diag[0];
        return;
    }
    // Forward elimination: cp holds c', z holds r' until the back substitution overwrites it.
    thread_local std::vector<double> cp; // reused: the solver runs once per spectrum
    cp.resize(n - 1);
    cp[0] = super[0] / diag[0];
    z[0] = rhs[0] / diag[0];
    // Row i reads rhs[i] before writing z[i], which is what lets z alias rhs.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double m = diag[i] - sub[i] * cp[i - 1];
        cp[i] = super[i] / m;
        z[i] = (rhs[i] - sub[i] * z[i - 1]) / m;
    }
    // The last row has no super entry, so it is solved outright and starts the substitution.
    z[n - 1] = (rhs[n - 1] - sub[n - 1] * z[n - 2]) / (diag[n - 1] - sub[n - 1] * cp[n - 2]);
    for (std::size_t i = n - 1; i-- > 0;)
        z[i] -= cp[i] * z[i + 1];
}
