/*
 * Finds the feature peaks of a spectrum and applies typed changes to their bounds.
 * findFeaturePeaks runs the wavelet search and copies each accepted stretch through slice.
 * editStart and editEnd parse the text, map it to an axis point with nearestAxisIndex and write to
 * the feature only after every check has passed, so a refused edit leaves it unchanged.
 */
#include "identification/service/FeaturePeakFinder.h"

#include "processing/VectorToolbox.h"
#include "processing/WaveletPeaks.h"

#include <algorithm>
#include <cmath>

namespace FeaturePeakFinder {

QVector<FeaturePeak> findFeaturePeaks(const QVector<double> &shifts, const QVector<double> &intensities)
{
    // A peak index must be valid on both lists.
    const int n = std::min(shifts.size(), intensities.size());
    QVector<FeaturePeak> features;
    if (n == 0)
        return features;
    Eigen::VectorXd data(n);
    for (int i = 0; i < n; ++i)
        data[i] = std::isfinite(intensities[i]) ? intensities[i] : 0.0;
    const CwtPeakList peaks = findPeaksCwt(data, arange(firstWidth, widthEnd), minRidgeStrength);
    for (int k = 0; k < peaks.size(); ++k) {
        const int start = peaks.leftBounds[k];
        const int apex = peaks.positions[k];
        const int end = peaks.rightBounds[k];
        // The end must be a valid index too, although its intensity is not copied, because its
        // shift is read below.
        if (start < 0 || end >= n || apex < 0 || apex >= n)
            continue;
        FeaturePeak f;
        f.startIndex = start;
        f.startShift = shifts[start];
        f.peakIndex = apex;
        f.peakShift = shifts[apex];
        f.endIndex = end;
        f.endShift = shifts[end];
        // Start 10 and end 14 copy the four values at 10 to 13.
        f.data = slice(intensities, start, end);
        features.append(f);
    }
    return features;
}

// On the axis 100, 110, 120 the value 115 first drops 100, then the tie drops 120, giving index 1.
int nearestAxisIndex(const QVector<double> &axis, double value)
{
    int low = 0;
    int high = axis.size() - 1;
    while (low < high) {
        if (std::fabs(axis[high] - value) < std::fabs(axis[low] - value))
            ++low;
        else
            --high;
    }
    return std::max(low, 0);
}

QVector<double> slice(const QVector<double> &values, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, values.size());
    return from < to ? values.mid(from, to - from) : QVector<double>();
}

BoundEdit editStart(FeaturePeak &feature, const QVector<double> &shifts, const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return BoundEdit::NotANumber;
    const int idx = nearestAxisIndex(shifts, value);
    if (idx >= feature.endIndex)
        return BoundEdit::StartNotBeforeEnd;
    feature.startIndex = idx;
    // Typing 114 on the axis 100, 110, 120 stores index 1 but keeps 114 as the shift.
    feature.startShift = value;
    return BoundEdit::Applied;
}

BoundEdit editEnd(FeaturePeak &feature, const QVector<double> &shifts, const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return BoundEdit::NotANumber;
    const int idx = nearestAxisIndex(shifts, value);
    // Equality is refused as well, so the end stays at least one point after the start.
    if (idx <= feature.startIndex)
        return BoundEdit::EndNotAfterStart;
    feature.endIndex = idx;
    feature.endShift = value;
    return BoundEdit::Applied;
}

QString shiftText(double shift)
{
    return QString::number(shift, 'g', 6);
}

} // namespace FeaturePeakFinder
