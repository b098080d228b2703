#include "Derivatives.h"

Eigen::VectorXd computeDerivative(const Eigen::VectorXd &x, const Eigen::VectorXd &y)
{
    const Eigen::Index n = y.size();
    // Records on the pixel axis carry an empty Raman axis; never read past either array.
    if (n < 2 || x.size() != n)
        return y;
    Eigen::VectorXd s(n - 1);
    for (Eigen::Index i = 0; i + 1 < n; ++i)
        s[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    Eigen::VectorXd z(n);
    z[0] = s[0];
    for (Eigen::Index i = 1; i + 1 < n; ++i)
        z[i] = (s[i - 1] + s[i]) / 2.0;
    z[n - 1] = s[n - 2];
    return z;
}

Eigen::VectorXd computeSecondDerivative(const Eigen::VectorXd &x, const Eigen::VectorXd &y)
{
    return computeDerivative(x, computeDerivative(x, y));
}
