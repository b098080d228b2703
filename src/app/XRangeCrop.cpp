/*
 * Crops paired x and y values with two binary searches on x, which must be ascending, and copies
 * the same index span from both.
 */
#include "app/XRangeCrop.h"

#include <algorithm>

void cropToXRange(const QVector<double> &x, const QVector<double> &y, double start, double end,
                  QVector<double> &xOut, QVector<double> &yOut)
{
    if (x.size() != y.size() || x.isEmpty())
        return;
    const auto first = std::lower_bound(x.cbegin(), x.cend(), start);
    const auto last = std::upper_bound(x.cbegin(), x.cend(), end);
    if (last <= first) {
        xOut.clear();
        yOut.clear();
        return;
    }
    // x = 1, 2, 3, 4 cropped to 2..3 gives from 1 and count 2.
    const int from = int(first - x.cbegin());
    const int count = int(last - first);
    xOut = x.mid(from, count);
    yOut = y.mid(from, count);
}
