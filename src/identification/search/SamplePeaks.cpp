/*
 * Turns raw intensities into peak indices by copying them into an Eigen vector for the wavelet
 * search.
 */
#include "identification/search/SamplePeaks.h"

#include "processing/WaveletPeaks.h"

#include <cmath>

QVector<int> samplePeakIndices(const QVector<double> &y)
{
    if (y.isEmpty())
        return {};
    Eigen::VectorXd data(y.size());
    // Zero replaces a non-finite value instead of removing it, so peak positions remain indices
    // into y.
    for (int i = 0; i < y.size(); ++i)
        data[i] = std::isfinite(y[i]) ? y[i] : 0.0;
    Eigen::VectorXi widths(29);
    for (int w = 1; w < 30; ++w)
        widths[w - 1] = w;
    const CwtPeakList peaks = findPeaksCwt(data, widths, 800.0);
    QVector<int> out(peaks.size());
    for (int i = 0; i < peaks.size(); ++i)
        out[i] = peaks.positions[i];
    return out;
}
