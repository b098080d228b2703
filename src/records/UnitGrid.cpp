/*
 * Builds a whole-number grid from the two ends of an axis; the points between them are not looked
 * at.
 */
#include "records/UnitGrid.h"

#include <cmath>
#include <limits>

QVector<double> unitStepGrid(const QVector<double> &x)
{
    if (x.isEmpty())
        return {};
    const double a = x.first();
    const double b = x.last();
    const double limit = double(std::numeric_limits<int>::max());
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) >= limit || std::fabs(b) >= limit)
        return {};
    const qint64 first = qint64(std::trunc(a));
    // An axis from 400.7 to 403.9 gives first = 400 and count = 3: 400, 401, 402.
    const qint64 count = qint64(std::trunc(b)) - first;
    if (count <= 0 || count > maxUnitGridPoints)
        return {};
    QVector<double> grid(static_cast<int>(count));
    for (int i = 0; i < grid.size(); ++i)
        grid[i] = double(first + i);
    return grid;
}
