/*
 * Turns a measured spectrum into evenly spaced, baseline-free values and a fit over candidate rows
 * into percentages. The positions from grid are meant for prepare, which interpolates first
 * because the baseline and smoothing steps see only values, not positions. No function keeps state
 * between calls, and empty input gives an empty or zero result.
 */
#include "identification/search/CnnSearch.h"

#include "processing/Baselines.h"
#include "identification/search/NnlsSolver.h"
#include "processing/VectorToolbox.h"

#include <algorithm>
#include <cmath>

namespace CnnSearch {

QVector<double> grid(const QVector<double> &x)
{
    if (x.isEmpty())
        return {};
    // The ends round inward, so no grid point lies outside the data: 150.4 to 1800.7 gives 200 to
    // 1800, while 2100 to 2500 puts start above stop and gives no grid.
    const auto [lo, hi] = std::minmax_element(x.cbegin(), x.cend());
    const double start = std::max(200.0, std::ceil(*lo));
    const double stop = std::min(2000.0, std::floor(*hi));
    if (!std::isfinite(start) || !std::isfinite(stop) || start > stop)
        return {};
    const Eigen::VectorXd values = arangeWithStep(start, stop, 1.0);
    return QVector<double>(values.data(), values.data() + values.size());
}

QVector<double> interpolate(const QVector<double> &x, const QVector<double> &y, const QVector<double> &grid)
{
    QVector<double> out;
    const int n = std::min(x.size(), y.size());
    if (n == 0)
        return out;
    out.reserve(grid.size());
    for (double g : grid) {
        if (g < x[0]) {
            out << y[0];
            continue;
        }
        if (g > x[n - 1]) {
            out << y[n - 1];
            continue;
        }
        // x must ascend: the scan stops at the first x[j] not below g. With x 400, 402 and y 10,
        // 20, g = 401 stops at j = 1 and gives 15.
        int j = 1;
        while (j < n && g > x[j])
            ++j;
        // Reached by a single-point spectrum when g equals its position, as j starts at 1.
        if (j >= n) {
            out << y[n - 1];
            continue;
        }
        const double dx = x[j] - x[j - 1];
        // Two equal positions have no slope between them: the later value stands.
        out << (dx != 0.0 ? y[j - 1] + (y[j] - y[j - 1]) * (g - x[j - 1]) / dx : y[j]);
    }
    return out;
}

QVector<double> prepare(const QVector<double> &x, const QVector<double> &y, const QVector<double> &grid,
                        double smoothLambda, int smoothOrder)
{
    const QVector<double> v = interpolate(x, y, grid);
    if (v.isEmpty())
        return v;
    const Eigen::VectorXd in = Eigen::Map<const Eigen::VectorXd>(v.constData(), v.size());
    const Eigen::VectorXd corrected = computeAirPlsBaseline(in, 100000.0, 2, 0.1, 0.05);
    const Eigen::VectorXd smoothed = whittakerSmooth(corrected, smoothLambda, smoothOrder);
    return QVector<double>(smoothed.data(), smoothed.data() + smoothed.size());
}

int64_t truncatedTotal(const QVector<double> &values)
{
    int64_t total = 0;
    for (double v : values) {
        const double sum = double(total) + v;
        // A value that is not finite or leaves the 64-bit range adds nothing that can be counted.
        if (!std::isfinite(sum) || std::fabs(sum) >= 9.0e18)
            continue;
        // The fraction is lost at every step: 0.6, 0.7, 1.5 run through 0, 0 and end at 1.
        total = int64_t(sum);
    }
    return total;
}

QVector<double> shares(const QVector<QVector<double>> &rows, const QVector<double> &v,
                       const std::vector<int32_t> &positions)
{
    QVector<double> out(int(positions.size()), 0.0);
    const Eigen::MatrixXd m = buildLibraryMatrix(rows);
    if (m.size() == 0 || m.cols() != v.size())
        return out;
    const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(v.constData(), v.size());
    const Eigen::VectorXd w = solveNnls(m.transpose(), b, 500, 1e-6);
    const double sum = w.sum();
    for (size_t k = 0; k < positions.size(); ++k) {
        const int p = positions[k];
        // The divisor is the weight of all rows, not only of those asked for: weights 1 and 2 give
        // 33.33 and 66.67.
        if (sum > 0.0 && std::isfinite(sum) && p >= 0 && p < w.size())
            out[int(k)] = std::round(w[p] / sum * 100.0 * 100.0) / 100.0;
    }
    return out;
}

} // namespace CnnSearch
