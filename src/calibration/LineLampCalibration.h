#pragma once

#include "records/PeakRecord.h"

#include <QPointF>
#include <QString>
#include <QVector>

class SpectrometerManager;

// The line-lamp wavelength calibration without its page: one lamp spectrum read from a
// spectrometer, its emission peaks, the pairing of the lamp's standard lines with those peaks and
// the cubic pixel -> wavelength polynomial fitted to the pairs,
//   wavelength(p) = c0 + c1 p + c2 p² + c3 p³   (p the 0-based pixel index).
// Pure computations apart from measure(); GUI thread or any other.
namespace LineLampCalibration {

// One lamp spectrum: the pixel axis 0 .. n-1, the device's wavelengths and the intensities, all
// cut to the length the three share (a device may answer fewer wavelengths than values).
struct LampMeasurement
{
    QVector<double> pixels;
    QVector<double> wavelengths;
    QVector<double> spectrum;
};

// One standard line and the peak paired with it. An unmatched line has pixel 0, predicted 0 and
// deviation 0.
struct LineMatch
{
    double standard = 0.0;
    int pixel = 0;
    double predicted = 0.0;  // the peak's wavelength by the device's present calibration
    double deviation = 0.0;  // predicted - standard
    bool matched = false;
};

// The cubic fit of the paired pixels: c0 .. c3 and R² = Σ(ŷ - ȳ)² / Σ(y - ȳ)²; ok false (and
// error set) when the points cannot fix a cubic.
struct CubicFit
{
    bool ok = false;
    QString error;
    double coefficients[4] = {0.0, 0.0, 0.0, 0.0};
    double rSquared = 0.0;
    double valueAt(double pixel) const;
};

// A line is paired with a peak no farther than this (nm).
constexpr double MaxPairingDistance = 5.0;
// Deviations beyond this (nm) are flagged to the operator.
constexpr double DeviationWarning = 0.8;
// Whether a deviation is to be flagged: |deviation| > DeviationWarning.
bool isFarDeviation(double deviation);
// The text of a refused fit.
extern const char *const TooFewPixels;

// The pixel count, wavelengths and one spectrum (soft segmental reads allowed) of the device;
// an answer that fails leaves its part empty, so nothing of a missing device is used.
LampMeasurement measure(SpectrometerManager &manager, const QString &key);

// The threshold field read as a number (MemorySlotText::toNumber; other text reads as 0), clamped to
// [100, 10000].
double peakThreshold(const QString &text);

// The peaks of the spectrum by the wavelet transform (widths 1 … 29, threshold on the largest
// ridge coefficient), in the order found; for each the apex, left and right base points as
// pixel, wavelength and intensity. Only the length the three arrays share is searched.
QVector<PeakRecord> findLampPeaks(const LampMeasurement &measurement, double threshold);

// Pairs every standard line with the nearest peak by wavelength (a strictly nearer peak replaces
// the one kept, so a tie keeps the earlier peak; farther than MaxPairingDistance: unmatched).
// When there are peaks, lines sharing one pixel keep it only for the smaller |deviation|: pairs
// (k, j), k < j in order, lose line k's match when |d_k| >= |d_j|, otherwise line j's; a line that
// lost its match still competes with deviation 0 through its pixel.
QVector<LineMatch> pairLines(const QVector<double> &standards, const QVector<PeakRecord> &peaks);

// The least-squares cubic through (pixel, wavelength) points, c = (VᵀV)⁻¹Vᵀy with V's columns
// 1, p, p², p³ and the inverse by LU with partial pivoting. Fewer than four distinct pixels
// cannot fix a cubic and are refused.
CubicFit fitCubic(const QVector<QPointF> &points);

// The coefficient as the fields show and the device stores it: 6 significant digits, the shorter
// of fixed and exponent notation, C locale.
QString coefficientText(double value);

} // namespace LineLampCalibration
