/*
 * Computes axis values into new vectors; an x of 0 is not caught and gives a non-finite result.
 */
#include "processing/AxisKernels.h"

Eigen::VectorXd ramanShiftKernel(const Eigen::VectorXd &x, double a, double b)
{
    Eigen::VectorXd r(x.size());
    for (Eigen::Index i = 0; i < x.size(); ++i)
        r[i] = a - b / x[i];
    return r;
}

Eigen::VectorXd reciprocalScaleKernel(const Eigen::VectorXd &x, double c)
{
    Eigen::VectorXd r(x.size());
    for (Eigen::Index i = 0; i < x.size(); ++i)
        r[i] = c / x[i];
    return r;
}

Eigen::VectorXd linspaceFillKernel(double low, double high, int n, bool flip)
{
    if (n <= 0)
        return Eigen::VectorXd();
    Eigen::VectorXd r(n);
    if (n == 1) {
        // A single point has no step (n - 1 is 0) and takes high, whatever flip says.
        r[0] = high;
        return r;
    }
    const double step = (high - low) / double(n - 1);
    if (!flip) {
        for (int i = 0; i < n - 1; ++i)
            r[i] = low + i * step;
        // Set directly, because low + (n - 1) * step can miss high by rounding.
        r[n - 1] = high;
    } else {
        for (int i = 1; i < n; ++i)
            r[i] = high - (n - 1 - i) * step;
        r[0] = low;
    }
    return r;
}
