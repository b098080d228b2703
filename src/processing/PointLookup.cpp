#include "processing/PointLookup.h"

#include <cmath>

int nextPeakIndex(const QVector<double> &positions, double marker, int direction)
{
    if (!std::isfinite(marker))
        return -1;
    // The marker counts by its integer part, as the steps of the plot's own unit do.
    const double cur = std::trunc(marker);
    if (direction == PEAK_SEARCH_LEFT) {
        for (int i = positions.size() - 1; i >= 0; --i) {
            if (positions.at(i) < cur)
                return i;
        }
        return -1;
    }
    if (direction == PEAK_SEARCH_RIGHT) {
        for (int i = 0; i < positions.size(); ++i) {
            if (positions.at(i) - cur > 1.0)
                return i;
        }
    }
    return -1;
}

double peakAreaBetween(const QVector<double> &x, const QVector<double> &y, double start, double end)
{
    const int n = std::min(x.size(), y.size());
    double yStart = 0.0;
    double yEnd = 0.0;
    double area = 0.0;
    // Flags rather than a zero test: dark-subtracted integer spectra are often exactly 0 at the
    // boundary, and such a value is the boundary, not a missing one.
    bool startTaken = false;
    bool endTaken = false;
    for (int i = 0; i < n; ++i) {
        if (x.at(i) <= start)
            continue;
        if (!startTaken) {
            yStart = i > 0 ? y.at(i - 1) : y.at(0);
            startTaken = true;
        }
        if (x.at(i) > end) {
            if (!endTaken) {
                yEnd = y.at(i);
                endTaken = true;
            }
        } else if (i > 0) {
            area += std::fabs(y.at(i)) * (x.at(i) - x.at(i - 1));
        }
    }
    return area - (yStart + yEnd) * (end - start) * 0.5;
}
