#include "StrayLightMatrix.h"

#include <algorithm>
#include <climits>
#include <cmath>

StrayLightMatrix::StrayLightMatrix(Storage v, int shortestRow)
    : values(std::move(v)), shortest(shortestRow)
{
}

StrayLightMatrix StrayLightMatrix::fromRows(const QVector<QVector<double>> &rows)
{
    int widest = 0;
    int narrowest = rows.isEmpty() ? 0 : INT_MAX;
    for (const QVector<double> &row : rows) {
        widest = std::max(widest, int(row.size()));
        narrowest = std::min(narrowest, int(row.size()));
    }
    Storage m = Storage::Zero(rows.size(), widest);
    for (int j = 0; j < rows.size(); ++j)
        for (int i = 0; i < rows[j].size(); ++i)
            m(j, i) = rows[j][i];
    return StrayLightMatrix(std::move(m), narrowest);
}

bool StrayLightMatrix::fits(int n) const
{
    return n > 0 && values.rows() == n && shortest >= n;
}

void StrayLightMatrix::correct(QVector<double> &frame) const
{
    const int n = frame.size();
    Eigen::Map<Eigen::VectorXd> f(frame.data(), n);
    // Row-major M: Mᵀ·f walks the rows in memory order (c += f_j · row_j).
    const Eigen::VectorXd c = values.leftCols(n).transpose() * f;
    for (int i = 0; i < n; ++i)
        frame[i] = std::floor(frame[i] - c[i] + 0.5);
}
