#pragma once

#include <QList>
#include <QVector>

// The spectra of one transmission or reflection measurement over a spliced axis: W the
// wavelengths, S the sample, Ds its dark, Dr the reference's dark, R the reference. S, Ds, Dr and
// R hold the marked pixels of every device, device after device.
struct RatioSpectra
{
    QVector<double> wavelengths, sample, sampleDark, referenceDark, reference;
};

// Time-normalised ratio in percent, ((S - Ds) / t_sample) * 100 / ((R - Dr) / t_reference), per
// device with its own times, placed one after another into a result of W's length. Zeros of W's
// length when the number of masks differs from the number of reference times, or when the
// masks mark more pixels than the spectra hold. A ratio that is not finite is 0.
QVector<double> gatherRatioSpectrum(RatioSpectra spectra, const QList<QVector<double>> &ranges,
                                    const QVector<double> &sampleTimes, const QVector<double> &referenceTimes);
// The same into out (W's length; its buffer kept when out has it to itself).
void gatherRatioSpectrumInto(QVector<double> &out, RatioSpectra spectra, const QList<QVector<double>> &ranges,
                             const QVector<double> &sampleTimes, const QVector<double> &referenceTimes);

// The pixels of a reference that give no ratio: R - Dr zero or not finite. A dark of another
// length counts as zeros; an empty or mismatched reference leaves every pixel unusable.
int unusableReferencePixels(const QVector<double> &reference, const QVector<double> &referenceDark, int pixels);
// Those pixels, ascending (none when the reference does not have the pixels).
QVector<int> unusableReferenceIndices(const QVector<double> &reference, const QVector<double> &referenceDark, int pixels);

// Ratio (S - Ds) * 100 / (R - Dr) per device, the device segments joined by
// stitchSpectrumSegments. A device whose sample and reference times are both known (> 0) has its
// parts taken per unit of time, as in gatherRatioSpectrum, so a sample taken at another time than
// its reference still reads its true ratio; with equal times that is the plain ratio. Zeros of W's
// length in the same refused cases, and without masks.
QVector<double> gatherAlignedRatioSpectrum(RatioSpectra spectra, const QList<QVector<double>> &ranges,
                                           const QVector<double> &sampleTimes, const QVector<double> &referenceTimes);
