/*
 * Stateless calculations behind the plots. applyAxisRanges works in two stages: the unit first
 * decides the data range and the index window, then the scale mode decides which axis ranges are
 * set from them. axisRangeIndices supplies that window for wavelength and Raman shift, while
 * pixels and wavenumbers work it out in place. The search functions answer -1 when nothing fits,
 * so callers must test the index before using it.
 */
#include "ui/plots/PlotMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PlotMath {

namespace {
// The index window is held in 16 bits, as the settings' pixel range is.
int asIndex(double value)
{
    // The negated test also catches NaN, whose conversion to int is undefined. Fractions are cut
    // off: 12.9 gives 12, and 70000 gives 65535.
    if (!(value > 0.0))
        return 0;
    if (value >= 65535.0)
        return 65535;
    return int(value);
}

// 10 % of the span on each side.
void widen(double &lower, double &upper, double fraction)
{
    // The margin is taken before either end moves, so both sides grow equally: 100 to 300 with a
    // fraction of 0.10 becomes 80 to 320.
    const double margin = (upper - lower) * fraction;
    lower -= margin;
    upper += margin;
}
}

void axisRangeIndices(const QVector<double> &x, double low, double high, int &first, int &last)
{
    if (low > high)
        return;
    // For x = 1, 2, 3, 4, 5 with low 2.5 and high 4.5, first ends at 1 and last at 4: first lies
    // just below the range, and last is one past the final point scanned.
    for (int i = 0; i < x.size() && x.at(i) < high; ++i) {
        if (x.at(i) < low)
            first = i;
        last = i + 1;
    }
}

AxisRanges applyAxisRanges(const AxisRangeInput &in, const QVector<double> &w, const QVector<double> &r,
                           const QVector<double> &y)
{
    AxisRanges out;
    double &lo = out.dataLow;
    double &hi = out.dataHigh;
    int &first = out.first;
    int &last = out.last;

    switch (in.unit) {
    case 0:
        // With fewer than two points the default upper end of 4096 stays.
        if (w.size() > 1)
            hi = w.size() - 1;
        first = asIndex(in.xMin);
        last = asIndex(in.xMax);
        break;
    case 1:
        if (!w.isEmpty()) {
            lo = w.first();
            hi = w.last();
        }
        axisRangeIndices(w, in.xMin, in.xMax, first, last);
        break;
    case 2:
        if (!r.isEmpty()) {
            lo = r.first();
            hi = r.last();
        }
        axisRangeIndices(r, in.xMin, in.xMax, first, last);
        break;
    case 3:
        if (!w.isEmpty()) {
            // Wavenumber in cm-1 is 1e7 / nm, so ascending wavelengths give descending values and
            // the last one is the low end: 500 nm is 20000, 1000 nm is 10000. The comparisons
            // below are therefore reversed. For 500, 800 and 1000 nm with 11000 to 15000, first is
            // 0 and last is 2.
            lo = 1e7 / w.last();
            hi = 1e7 / w.first();
            int scanned = 0;
            for (int i = 0; i < w.size(); ++i) {
                const double k = 1e7 / w.at(i);
                if (k <= in.xMin)
                    break;
                if (k > in.xMax)
                    first = i;
                ++scanned;
            }
            last = scanned;
        }
        break;
    default:
        break;
    }

    // This mode ignores the automatic flags and the configured limits: x spans the data and y gets
    // constant bounds.
    if (in.scaleMode == 1) {
        out.setX = true;
        out.xLower = lo;
        out.xUpper = hi;
        out.setY = true;
        out.yLower = in.wideRange ? -20000.0 : -10000.0;
        out.yUpper = in.wideRange ? 300000.0 : 70000.0;
        return out;
    }
    // Any other mode leaves both flags false, so the plot keeps its ranges; the data range and
    // index window are filled in all the same.
    if (in.scaleMode != 2 && in.scaleMode != 3)
        return out;

    out.setX = true;
    if (in.xAuto) {
        out.xLower = lo;
        out.xUpper = hi;
        widen(out.xLower, out.xUpper, 0.05);
    } else {
        out.xLower = in.xMin;
        out.xUpper = in.xMax;
    }

    // Fixed y limits need no intensities, so they apply to an empty spectrum too.
    if (!in.yAuto) {
        out.setY = true;
        out.yLower = in.yMin;
        out.yUpper = in.yMax;
        return out;
    }
    if (y.isEmpty())
        return out;
    double minimum = 0.0;
    double maximum = 0.0;
    if (in.xAuto) {
        const auto [mn, mx] = std::minmax_element(y.cbegin(), y.cend());
        minimum = *mn;
        maximum = *mx;
    } else {
        // The window of the configured x range, inside the array only.
        const int from = std::max(0, first + 1);
        const int to = std::min(int(y.size()) - 1, last + 1);
        // An empty window, such as first 10 with only three intensities, leaves y alone although x
        // is already set.
        if (from > to)
            return out;
        minimum = 999999.0;
        maximum = 0.0;
        for (int i = from; i <= to; ++i) {
            minimum = std::min(minimum, y.at(i));
            maximum = std::max(maximum, y.at(i));
        }
    }
    out.setY = true;
    out.yLower = minimum;
    out.yUpper = maximum;
    widen(out.yLower, out.yUpper, 0.10);
    return out;
}

int readOutIndex(const QVector<double> &keys, double x)
{
    for (int j = 0; j < keys.size(); j += 2) {
        if (keys.at(j) <= x)
            continue;
        // For keys 10, 20, 30, 40 and x = 22 the scan stops at 30, and 20 is nearer, giving 1; x =
        // 27 gives 2. A tie goes to the left. Before the first key, say 400, x = 300 gives 0 but x
        // = 150 gives -1.
        const double left = j > 0 ? keys.at(j - 1) : 0.0;
        if (x - left > keys.at(j) - x)
            return j;
        return j > 0 ? j - 1 : -1;
    }
    return -1;
}

int intervalIndex(const QVector<double> &x, double pos, bool descending)
{
    for (int i = 0; i + 1 < x.size(); ++i) {
        // Both comparisons are strict, so a position exactly on a point belongs to no interval.
        const bool inside = descending ? (x.at(i) > pos && pos > x.at(i + 1)) : (x.at(i) < pos && pos < x.at(i + 1));
        if (inside)
            return i;
    }
    return -1;
}

int nearestPosition(const QVector<double> &positions, double x)
{
    double best = 999999.0;
    int kept = -1;
    for (int i = 0; i < positions.size(); ++i) {
        const double distance = std::fabs(x - positions.at(i));
        // Of equal distances the earlier index stays: positions 10 and 20 with x = 15 give 0.
        if (distance < best) {
            best = distance;
            kept = i;
        }
    }
    return kept;
}

QString pointsText(const QVector<double> &keys, const QVector<double> &values)
{
    QString text;
    // Surplus entries of the longer array are dropped.
    const int n = std::min(keys.size(), values.size());
    for (int i = 0; i < n; ++i) {
        text += QString::number(keys.at(i), 'g', 6);
        text += '\t';
        text += QString::number(values.at(i), 'g', 6);
        text += "\r\n";
    }
    return text;
}

} // namespace PlotMath
