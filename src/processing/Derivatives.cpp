#include "processing/Derivatives.h"

Eigen::VectorXd computeDerivative(const Eigen::VectorXd &x, const Eigen::VectorXd &y)
{
    const Eigen::Index n = y.size();
    // Records on the pixel axis carry an empty Raman axis; never read past either array.
    if (n < 2 || x.size() != n)
        return y;
    Eigen::VectorXd z(n);
    computeDerivativeInto(z.data(), x.data(), y.data(), n);
    return z;
}

void computeDerivativeInto(double *z, const double *x, const double *y, Eigen::Index n)
{
    if (n < 2)
        return;
    // One slope behind: z[i] is written only after y[i] and y[i + 1] were read, so z may be y.
    double previous = (y[1] - y[0]) / (x[1] - x[0]);
    z[0] = previous;
    for (Eigen::Index i = 1; i + 1 < n; ++i) {
        const double s = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        z[i] = (previous + s) / 2.0;
        previous = s;
    }
    z[n - 1] = previous;
}

Eigen::VectorXd computeSecondDerivative(const Eigen::VectorXd &x, const Eigen::VectorXd &y)
{
    return computeDerivative(x, computeDerivative(x, y));
}
