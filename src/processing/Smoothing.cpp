#include "processing/Smoothing.h"

#include "processing/AxisKernels.h"
#include "processing/MatrixInverse.h"

Eigen::VectorXd smoothMovingWindow(const Eigen::VectorXd &y, int window)
{
    if (window <= 1)
        return y;
    const Eigen::Index n = y.size();
    const Eigen::Index w = window;
    const Eigen::Index s = (w - 1) / 2;
    Eigen::VectorXd z(n);
    // Output i is the full box convolution at i + s; its window starts at
    // padded index i + s, that is at y index i + s - (w - 1).
    for (Eigen::Index i = 0; i < n; ++i) {
        const Eigen::Index first = i + s - (w - 1);
        double sum = 0.0;
        for (Eigen::Index k = 0; k < w; ++k) {
            const Eigen::Index j = first + k;
            if (j >= 0 && j < n)
                sum += y[j];
        }
        z[i] = sum / double(window);
    }
    return z;
}

Eigen::MatrixXd savitzkyGolayProjection(int order, int window)
{
    if (window < 1 || order < 0 || order >= window)
        return Eigen::MatrixXd();
    const int h = (window - 1) / 2;
    const Eigen::VectorXd x = linspaceFillKernel(-h, h, window, false);
    Eigen::MatrixXd vander(window, window);
    vander.col(0).setOnes();
    for (int j = 1; j < window; ++j)
        vander.col(j) = vander.col(j - 1).cwiseProduct(x);
    const Eigen::MatrixXd J = vander.leftCols(order + 1);

    // J = QR (thin); J R⁻¹ has orthonormal columns, so its outer product is B.
    Eigen::HouseholderQR<Eigen::MatrixXd> qr(J);
    const Eigen::MatrixXd R = qr.matrixQR().topRows(order + 1).triangularView<Eigen::Upper>();
    const Eigen::MatrixXd JRinv = J * invertMatrix(R);
    return JRinv * JRinv.transpose();
}

Eigen::VectorXd savitzkyGolaySmooth(const Eigen::VectorXd &y, int order, int window)
{
    const Eigen::Index n = y.size();
    // The edge fits need a full window at each end; the window comes from an
    // editable field, so anything that cannot be fitted leaves y as it is.
    if (window < 1 || window > n || order < 0 || order >= window)
        return y;

    const Eigen::MatrixXd B = savitzkyGolayProjection(order, window);
    const Eigen::Index w = window;
    const Eigen::Index h = (w - 1) / 2;
    Eigen::VectorXd z(n);

    for (Eigen::Index i = 0; i < h; ++i)
        z[i] = B.row(i).dot(y.head(w));

    const Eigen::VectorXd c = B.row(h).transpose();
    for (Eigen::Index i = h; i <= n - 1 - h; ++i) {
        double sum = 0.0;
        for (Eigen::Index k = 0; k < w; ++k) {
            const Eigen::Index j = i + h - k;
            if (j >= 0 && j < n) // an even window reaches one sample before the start
                sum += c[k] * y[j];
        }
        z[i] = sum;
    }

    for (Eigen::Index k = 0; k < h; ++k)
        z[n - h + k] = B.row(h + 1 + k).dot(y.tail(w));
    return z;
}

const Eigen::VectorXd &multiSpectrumSmoothingKernel()
{
    static const Eigen::VectorXd kernel = (Eigen::VectorXd(11) << 0.0014, -0.0136, 0.0614, -0.1637, 0.2864, 0.6563,
                                           0.2864, -0.1637, 0.0614, -0.0136, 0.0014)
                                              .finished();
    return kernel;
}
