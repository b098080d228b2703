#include "WaveletTransform.h"

#include "VectorToolbox.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows 1 to 5 (the second to the sixth width) start ridges.
constexpr int firstStartRow = 1;
constexpr int lastStartRow = 5;
constexpr double minimumStraightness = 0.2;

template <typename Compare>
Eigen::VectorXi relativeExtrema1D(const Eigen::VectorXd &values, int order, Compare strictlyBeyond)
{
    const Eigen::Index n = values.size();
    // Without a neighbour to compare with nothing is an extremum (not everything).
    if (order < 1)
        return Eigen::VectorXi::Zero(n);
    Eigen::VectorXi mask = Eigen::VectorXi::Ones(n);
    if (n == 0)
        return mask;
    const Eigen::VectorXi positions = arange(0, static_cast<int>(n));
    for (int shift = 1; shift <= order; ++shift) {
        const Eigen::VectorXd after = takeWithMode(values, (positions.array() + shift).matrix(), "clip");
        const Eigen::VectorXd before = takeWithMode(values, (positions.array() - shift).matrix(), "clip");
        for (Eigen::Index i = 0; i < n; ++i) {
            if (!(strictlyBeyond(values[i], after[i]) && strictlyBeyond(values[i], before[i])))
                mask[i] = 0;
        }
    }
    return mask;
}

template <typename RowOperation>
Eigen::MatrixXi maskByRow(const Eigen::MatrixXd &matrix, int order, RowOperation rowOperation)
{
    Eigen::MatrixXi mask(matrix.rows(), matrix.cols());
    for (Eigen::Index r = 0; r < matrix.rows(); ++r)
        mask.row(r) = rowOperation(Eigen::VectorXd(matrix.row(r).transpose()), order).transpose();
    return mask;
}

// Moves one ridge end into the next row; false when none of the columns c+1, c-1, c is a maximum there.
bool stepRidgeEnd(const Eigen::MatrixXi &mask, int row, int *column)
{
    for (int candidate : {*column + 1, *column - 1, *column}) {
        if (mask(row, candidate) == 1) {
            *column = candidate;
            return true;
        }
    }
    return false;
}

bool sameExtent(const RidgeLine &a, const RidgeLine &b)
{
    return a.size() == b.size() && a.rows.front() == b.rows.front() && a.rows.back() == b.rows.back()
        && a.columns.front() == b.columns.front() && a.columns.back() == b.columns.back();
}

} // namespace

Eigen::VectorXd rickerWavelet(int points, double a)
{
    const double amplitude = 2.0 / (std::sqrt(3.0 * a) * std::pow(M_PI, 0.25));
    const double widthSquared = a * a;
    const Eigen::VectorXd grid = arangeWithStep(0.0, points - 1.0, 1.0);
    Eigen::VectorXd wavelet(grid.size());
    for (Eigen::Index i = 0; i < grid.size(); ++i) {
        const double x = grid[i] - (points - 1.0) / 2.0;
        const double xSquared = x * x;
        wavelet[i] = amplitude * (1.0 - xSquared / widthSquared) * std::exp(-xSquared / (2.0 * widthSquared));
    }
    return wavelet;
}

Eigen::MatrixXd cwtTransform(const Eigen::VectorXd &data, const Eigen::VectorXi &widths, const std::string &)
{
    const Eigen::Index n = data.size();
    if (n == 0 || (widths.size() > 0 && widths.minCoeff() < 1))
        return Eigen::MatrixXd();
    Eigen::MatrixXd transform(widths.size(), n);
    for (Eigen::Index r = 0; r < widths.size(); ++r) {
        const int a = widths[r];
        const auto points = static_cast<int>(std::min<long long>(n, 10LL * a));
        transform.row(r) = convolve(data, rickerWavelet(points, a), "same").transpose();
    }
    return transform;
}

Eigen::VectorXi relativeMaxima1D(const Eigen::VectorXd &values, int order)
{
    return relativeExtrema1D(values, order, [](double v, double neighbour) { return v > neighbour; });
}

Eigen::VectorXi relativeMinima1D(const Eigen::VectorXd &values, int order)
{
    return relativeExtrema1D(values, order, [](double v, double neighbour) { return v < neighbour; });
}

Eigen::MatrixXi relativeMaximaMask(const Eigen::MatrixXd &matrix, int order)
{
    return maskByRow(matrix, order, relativeMaxima1D);
}

Eigen::MatrixXi relativeMinimaMask(const Eigen::MatrixXd &matrix, int order)
{
    return maskByRow(matrix, order, relativeMinima1D);
}

RidgeLine traceRidgeLine(const Eigen::MatrixXi &maximaMask, int startColumn)
{
    RidgeLine ridge;
    const auto rowCount = static_cast<int>(maximaMask.rows());
    const auto n = static_cast<int>(maximaMask.cols());
    if (startColumn < 0 || startColumn >= n)
        return ridge;
    int startRow = -1;
    for (int r = firstStartRow; r <= lastStartRow && r < rowCount; ++r) {
        if (maximaMask(r, startColumn) == 1) {
            startRow = r;
            break;
        }
    }
    if (startRow < 0)
        return ridge;
    ridge.columns.push_back(startColumn);
    ridge.rows.push_back(startRow);

    int upperColumn = startColumn;
    int lowerColumn = startColumn;
    bool upperEnded = false;
    bool lowerEnded = false;
    // Outside 1 < c < n-2 an end pauses: its neighbours c±1 could leave the inner columns.
    auto inInnerZone = [n](int c) { return 1 < c && c < n - 2; };
    for (int i = 1; i < rowCount - 1; ++i) {
        if (!upperEnded) {
            const int row = startRow - i;
            if (row >= 1 && inInnerZone(upperColumn)) {
                if (stepRidgeEnd(maximaMask, row, &upperColumn)) {
                    ridge.columns.push_front(upperColumn);
                    ridge.rows.push_front(row);
                } else {
                    upperEnded = true;
                }
            }
        }
        if (!lowerEnded) {
            const int row = startRow + i;
            if (row < rowCount && inInnerZone(lowerColumn)) {
                if (stepRidgeEnd(maximaMask, row, &lowerColumn)) {
                    ridge.columns.push_back(lowerColumn);
                    ridge.rows.push_back(row);
                } else {
                    lowerEnded = true;
                }
            }
        }
        if (upperEnded && lowerEnded)
            break;
    }
    return ridge;
}

std::vector<RidgeLine> traceRidgeLines(const Eigen::MatrixXd &transform)
{
    std::vector<RidgeLine> ridges;
    if (transform.rows() <= lastStartRow)
        return ridges;
    const Eigen::MatrixXi mask = relativeMaximaMask(transform, 1);
    const Eigen::VectorXi startCounts =
        mask.middleRows(firstStartRow, lastStartRow - firstStartRow + 1).colwise().sum().transpose();
    const Eigen::VectorXi candidates = findIndicesWhereInt(startCounts, ">", 0);
    for (Eigen::Index k = 0; k < candidates.size(); ++k) {
        RidgeLine ridge = traceRidgeLine(mask, candidates[k]);
        const int length = ridge.size();
        if (length < 2)
            continue;
        const double straightness = 1.0 - static_cast<double>(dequeDiff(ridge.columns, 1, 1).cwiseAbs().sum()) / length;
        if (!(straightness > minimumStraightness))
            continue;
        if (!ridges.empty() && sameExtent(ridges.back(), ridge))
            continue;
        ridges.push_back(std::move(ridge));
    }
    return ridges;
}
