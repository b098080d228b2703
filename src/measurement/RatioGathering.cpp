#include "measurement/RatioGathering.h"

#include "measurement/SpectrumStitching.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Sample and reference parts of every marked pixel, one list per device.
struct Parts
{
    QList<QVector<double>> sample, reference;
};

void alignLengths(RatioSpectra &s)
{
    const int n = s.sample.size();
    if (s.reference.size() != n)
        s.reference = QVector<double>(n, 0.0);
    if (s.sampleDark.size() != n)
        s.sampleDark = QVector<double>(n, 0.0);
    // A reference dark of another length belongs to other devices: take the sample's dark.
    if (s.referenceDark.size() != n)
        s.referenceDark = s.sampleDark;
}

// False when the masks mark more pixels than the spectra or the wavelengths hold.
bool splitParts(const RatioSpectra &s, const QList<QVector<double>> &ranges, Parts *parts)
{
    const int n = std::min(s.sample.size(), s.wavelengths.size());
    int k = 0;
    for (const QVector<double> &mask : ranges) {
        // One block each, not one per doubling of a growing part.
        QVector<double> sp, rp;
        sp.reserve(mask.size());
        rp.reserve(mask.size());
        for (double mark : mask) {
            if (mark == 0.0)
                continue;
            if (k >= n)
                return false;
            rp.append(s.reference[k] - s.referenceDark[k]);
            sp.append(s.sample[k] - s.sampleDark[k]);
            ++k;
        }
        parts->sample.append(sp);
        parts->reference.append(rp);
    }
    return true;
}

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
}

int unusableReferencePixels(const QVector<double> &reference, const QVector<double> &referenceDark, int pixels)
{
    if (reference.size() != pixels)
        return pixels;
    return unusableReferenceIndices(reference, referenceDark, pixels).size();
}

QVector<int> unusableReferenceIndices(const QVector<double> &reference, const QVector<double> &referenceDark, int pixels)
{
    QVector<int> unusable;
    if (reference.size() != pixels)
        return unusable;
    const bool dark = referenceDark.size() == pixels;
    for (int i = 0; i < pixels; ++i) {
        const double d = reference[i] - (dark ? referenceDark[i] : 0.0);
        if (d == 0.0 || !std::isfinite(d))
            unusable.append(i);
    }
    return unusable;
}

QVector<double> gatherRatioSpectrum(RatioSpectra spectra, const QList<QVector<double>> &ranges,
                                    const QVector<double> &sampleTimes, const QVector<double> &referenceTimes)
{
    QVector<double> result;
    gatherRatioSpectrumInto(result, std::move(spectra), ranges, sampleTimes, referenceTimes);
    return result;
}

void gatherRatioSpectrumInto(QVector<double> &out, RatioSpectra spectra, const QList<QVector<double>> &ranges,
                             const QVector<double> &sampleTimes, const QVector<double> &referenceTimes)
{
    const int w = spectra.wavelengths.size();
    out.resize(w);
    double *result = out.data();
    std::fill(result, result + w, 0.0);
    alignLengths(spectra);
    if (ranges.size() != referenceTimes.size())
        return;
    // The marked pixels of every device, device after device, straight into the result (the
    // parts are never more than W: the count stops at the shorter of the spectra and W).
    const int n = std::min(spectra.sample.size(), spectra.wavelengths.size());
    const double *s = spectra.sample.constData();
    const double *sd = spectra.sampleDark.constData();
    const double *r = spectra.reference.constData();
    const double *rd = spectra.referenceDark.constData();
    int k = 0;
    for (int j = 0; j < ranges.size(); ++j) {
        const double ts = sampleTimes.value(j, 0.0);
        const double tr = referenceTimes[j];
        for (double mark : ranges[j]) {
            if (mark == 0.0)
                continue;
            if (k >= n) {
                // The masks mark more pixels than the spectra hold: zeros.
                std::fill(result, result + w, 0.0);
                return;
            }
            const double rp = r[k] - rd[k];
            const double sp = s[k] - sd[k];
            result[k] = finiteOrZero((sp / ts) * 100.0 / (rp / tr));
            ++k;
        }
    }
}

QVector<double> gatherAlignedRatioSpectrum(RatioSpectra spectra, const QList<QVector<double>> &ranges,
                                           const QVector<double> &sampleTimes, const QVector<double> &referenceTimes)
{
    const int w = spectra.wavelengths.size();
    alignLengths(spectra);
    if (ranges.isEmpty() || ranges.size() != referenceTimes.size())
        return QVector<double>(w, 0.0);
    Parts parts;
    if (!splitParts(spectra, ranges, &parts))
        return QVector<double>(w, 0.0);
    QList<QVector<double>> segments;
    for (int j = 0; j < ranges.size(); ++j) {
        // The reference's time over the sample's: 1 when they agree or either is not known.
        const double ts = sampleTimes.value(j, 0.0);
        const double tr = referenceTimes[j];
        const double scale = ts > 0.0 && tr > 0.0 ? tr / ts : 1.0;
        QVector<double> seg;
        seg.reserve(parts.sample[j].size());
        for (int i = 0; i < parts.sample[j].size(); ++i)
            seg.append(finiteOrZero(parts.sample[j][i] * scale / parts.reference[j][i] * 100.0));
        segments.append(seg);
    }
    return stitchSpectrumSegments(segments);
}
