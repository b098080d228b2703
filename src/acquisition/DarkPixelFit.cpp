/*
 * Fits one pixel's dark counts against the integration times and appends the line to the result
 * lists. Each successful call adds one entry per list, three for the device parameters, so the
 * order of calls is the pixel order and the lists must be cleared before a new sweep.
 */
#include "acquisition/DarkPixelFit.h"

#include "acquisition/DarkSweepResults.h"
#include "processing/MatrixInverse.h"

#include <Eigen/Dense>

QVector<double> fitDarkPixel(const QVector<double> &x, const QVector<double> &y, int degree, DarkSweepResults &into)
{
    const int n = x.size();
    if (n != y.size() || n == 0 || degree < 1)
        return {};
    const Eigen::Map<const Eigen::VectorXd> xs(x.constData(), n);
    const Eigen::Map<const Eigen::VectorXd> ys(y.constData(), n);

    Eigen::MatrixXd a(n, degree + 1);
    a.col(0).setOnes();
    for (int c = 1; c <= degree; ++c)
        a.col(c) = a.col(c - 1).cwiseProduct(xs);
    const Eigen::MatrixXd ata = a.transpose() * a;
    const Eigen::VectorXd aty = a.transpose() * ys;
    // AᵀA has an inverse only with at least degree + 1 distinct times. The coefficients are
    // appended without a finiteness check. Times 10, 20, 30 with counts 120, 140, 160 give offset
    // 100 and slope 2.
    const Eigen::VectorXd c = invertMatrix(ata) * aty;

    const double offset = c(0);
    const double slope = c(1);
    into.slopes.append(slope);
    into.offsets.append(offset);
    into.deviceParameters.append(1.0);
    into.deviceParameters.append(slope);
    into.deviceParameters.append(offset);

    const double mean = ys.mean();
    double ssRes = 0.0;
    double ssTot = 0.0;
    for (int i = 0; i < n; ++i) {
        const double r = ys(i) - (slope * xs(i) + offset);
        const double d = ys(i) - mean;
        ssRes += r * r;
        ssTot += d * d;
    }
    // A pixel that read the same at every step has SStot = 0: its R² is not finite, and stays so.
    into.rSquared.append(1.0 - ssRes / ssTot);

    return QVector<double>(c.data(), c.data() + c.size());
}

QVector<double> fitDarkPixel(const QVector<double> &x, const QVector<double> &y, int degree)
{
    return fitDarkPixel(x, y, degree, darkSweepResults());
}
