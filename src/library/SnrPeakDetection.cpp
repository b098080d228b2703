/*
 * Runs the values through the wavelet transform, ridge tracing, peak location and ridge strength
 * in turn, each step using earlier results, and keeps the peaks that are strong enough.
 */
#include "library/SnrPeakDetection.h"

#include "processing/WaveletPeaks.h"
#include "processing/WaveletTransform.h"

#include <Eigen/Core>

SnrPeaks detectPeaksWithSnr(const QVector<double> &values, const QVector<int> &widths, double threshold)
{
    SnrPeaks found;
    if (values.isEmpty() || widths.isEmpty())
        return found;
    const Eigen::VectorXd data = Eigen::Map<const Eigen::VectorXd>(values.constData(), values.size());
    const Eigen::VectorXi scales = Eigen::Map<const Eigen::VectorXi>(widths.constData(), widths.size());
    // The transform is the Ricker one whatever the name; the name is kept for the reader.
    const Eigen::MatrixXd transform = cwtTransform(data, scales, "haar");
    if (transform.size() == 0)
        return found;
    const std::vector<RidgeLine> ridges = traceRidgeLines(transform);
    const RidgePeakLists peaks = locatePeaksOnRidges(data, ridges, transform);
    const Eigen::VectorXd strength = computeRidgeStrength(transform, peaks);
    // Peak and strength are paired by position; stopping at the shorter of the two lists keeps
    // both reads in range.
    for (int i = 0; i < peaks.size() && i < strength.size(); ++i) {
        if (strength[i] >= threshold) {
            // Both lists grow together, so ratios[k] belongs to the peak at indices[k].
            found.ratios << strength[i];
            found.indices << peaks.peaks[size_t(i)];
        }
    }
    return found;
}
