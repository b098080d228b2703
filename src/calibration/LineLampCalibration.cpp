/*
 * Finds a lamp's emission lines in a measured spectrum and fits a cubic from pixel to wavelength.
 * measure reads the device into three vectors of one length, findLampPeaks turns them into peak
 * records, and pairLines assigns each standard line its nearest peak. fitCubic works on plain
 * points, with pixel as x and wavelength as y, and keeps no link to the pairing. No state is held
 * between the calls.
 */
#include "calibration/LineLampCalibration.h"

#include "processing/MatrixInverse.h"
#include "calibration/MemorySlotText.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "processing/WaveletPeaks.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace LineLampCalibration {

const char *const TooFewPixels = "At least four pixels are needed.";

// The sign is ignored, and a deviation exactly at the limit is not far.
bool isFarDeviation(double deviation)
{
    return std::abs(deviation) > DeviationWarning;
}

// Evaluates the cubic by Horner's scheme, with coefficients[0] as the constant term: 400, 0.5, 0,
// 0 at pixel 100 gives 450.
double CubicFit::valueAt(double pixel) const
{
    return ((coefficients[3] * pixel + coefficients[2]) * pixel + coefficients[1]) * pixel + coefficients[0];
}

LampMeasurement measure(SpectrometerManager &manager, const QString &key)
{
    LampMeasurement m;
    const int n = manager.getFormattedSpectrumLength(key);
    for (int i = 0; i < n; ++i)
        m.pixels.append(double(i));
    // Cleared wavelengths make the common length 0, so a failed wavelength read empties the whole
    // measurement.
    if (manager.getWavelengths(key, m.wavelengths) != 0)
        m.wavelengths.clear();
    // The read's own answer does not matter: a failed read leaves no values or zeros.
    manager.getFormattedSpectrum(key, m.spectrum, true);
    const int common = std::min({m.pixels.size(), m.wavelengths.size(), m.spectrum.size()});
    m.pixels.resize(common);
    m.wavelengths.resize(common);
    m.spectrum.resize(common);
    return m;
}

// Text that is refused counts as 0 and so ends at the lower limit: "50" also gives 100, "250"
// stays 250, and "20000" gives 10000.
double peakThreshold(const QString &text)
{
    double value = 0.0;
    if (!MemorySlotText::toNumber(text, &value))
        value = 0.0;
    return std::clamp(value, 100.0, 10000.0);
}

QVector<PeakRecord> findLampPeaks(const LampMeasurement &measurement, double threshold)
{
    QVector<PeakRecord> peaks;
    const int n = std::min({measurement.pixels.size(), measurement.wavelengths.size(), measurement.spectrum.size()});
    if (n < 1)
        return peaks;
    Eigen::VectorXd data(n);
    for (int i = 0; i < n; ++i)
        data[i] = measurement.spectrum[i];
    // The wavelet search tries the widths 1 to 29.
    Eigen::VectorXi widths(29);
    for (int w = 0; w < 29; ++w)
        widths[w] = w + 1;
    const CwtPeakList found = findPeaksCwt(data, widths, threshold);
    for (int k = 0; k < found.size(); ++k) {
        const int apex = found.positions[k];
        const int left = found.leftBounds[k];
        const int right = found.rightBounds[k];
        // The three positions index the measurement below, so a peak with any of them outside the
        // data is dropped.
        if (apex < 0 || apex >= n || left < 0 || left >= n || right < 0 || right >= n)
            continue;
        PeakRecord peak;
        peak.leftIndex = qint32(measurement.pixels[left]);
        peak.leftWavelength = measurement.wavelengths[left];
        peak.leftIntensity = measurement.spectrum[left];
        peak.peakIndex = qint32(measurement.pixels[apex]);
        peak.peakWavelength = measurement.wavelengths[apex];
        peak.peakIntensity = measurement.spectrum[apex];
        peak.rightIndex = qint32(measurement.pixels[right]);
        peak.rightWavelength = measurement.wavelengths[right];
        peak.rightIntensity = measurement.spectrum[right];
        peaks.append(peak);
    }
    return peaks;
}

// For a standard of 546.0 and peaks at 545.5 and 546.3, the deviations are -0.5 and 0.3, so the
// second peak is nearest. The result holds one entry per standard in the given order, matched or
// not.
QVector<LineMatch> pairLines(const QVector<double> &standards, const QVector<PeakRecord> &peaks)
{
    QVector<LineMatch> lines;
    for (double standard : standards) {
        LineMatch line;
        line.standard = standard;
        double best = 999999.0;
        int pixel = 0;
        double predicted = 0.0;
        for (const PeakRecord &peak : peaks) {
            const double d = peak.peakWavelength - standard;
            // The strict comparison keeps the earlier peak when two are equally near.
            if (std::abs(d) < std::abs(best)) {
                best = d;
                pixel = peak.peakIndex;
                predicted = peak.peakWavelength;
            }
        }
        if (std::abs(best) <= MaxPairingDistance) {
            line.deviation = best;
            line.pixel = pixel;
            line.predicted = predicted;
            line.matched = true;
        }
        lines.append(line);
    }
    if (peaks.isEmpty())
        return lines;
    // A pixel images one line: of two lines on it the farther loses it. Only the deviation is
    // cleared, so a loser still meets the later lines through its pixel.
    for (int k = 0; k < lines.size(); ++k) {
        for (int j = k + 1; j < lines.size(); ++j) {
            if (lines[k].pixel == 0 || lines[k].pixel != lines[j].pixel)
                continue;
            // With deviations 0.4 and -0.1 on one pixel the first line loses; on a tie the earlier
            // line does.
            LineMatch &loser = std::abs(lines[k].deviation) >= std::abs(lines[j].deviation) ? lines[k] : lines[j];
            loser.deviation = 0.0;
            loser.matched = false;
        }
    }
    return lines;
}

// Least squares by the normal equations, c = inverse(VᵀV) · Vᵀy, where each row of V is 1, t, t²,
// t³ for the scaled pixel t. ok is set to true only at the end, after the checks on the points and
// the coefficients.
CubicFit fitCubic(const QVector<QPointF> &points)
{
    CubicFit fit;
    std::set<double> distinct;
    for (const QPointF &p : points)
        distinct.insert(p.x());
    // Four coefficients need four different pixels, and repeats do not help: 10, 10, 20, 30 has
    // only three and fails.
    if (points.isEmpty() || distinct.size() < 4) {
        fit.error = QString::fromLatin1(TooFewPixels);
        return fit;
    }
    // The pixels enter the matrix divided by a power of two near the largest, which changes no
    // digit of the powers but keeps VᵀV's entries of one order; the coefficients are scaled back.
    double largest = 1.0;
    for (const QPointF &p : points)
        largest = std::max(largest, std::abs(p.x()));
    // A largest pixel of 2047 gives the scale 2048, so t stays within -1 to 1. Since largest is at
    // least 1, the logarithm is never negative.
    const double scale = std::exp2(std::ceil(std::log2(largest)));
    const int n = points.size();
    Eigen::MatrixXd v(n, 4);
    Eigen::VectorXd y(n);
    for (int i = 0; i < n; ++i) {
        const double t = points[i].x() / scale;
        v(i, 0) = 1.0;
        for (int c = 1; c < 4; ++c)
            v(i, c) = v(i, c - 1) * t;
        y[i] = points[i].y();
    }
    const Eigen::MatrixXd inverse = invertMatrix(v.transpose() * v);
    const Eigen::VectorXd c = inverse * (v.transpose() * y);
    if (!c.allFinite()) {
        fit.error = QString::fromLatin1(TooFewPixels);
        return fit;
    }
    double power = 1.0;
    for (int k = 0; k < 4; ++k) {
        // c[k] belongs to (pixel / scale)^k, so dividing it by scale^k gives the coefficient for
        // the unscaled pixel. With scale 2048, c[1] is divided by 2048 and c[2] by 2048².
        fit.coefficients[k] = c[k] / power;
        power *= scale;
    }
    const double mean = y.mean();
    double explained = 0.0;
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        // The rows of v hold scaled pixels, so they must be multiplied by c, not by
        // fit.coefficients.
        const double fitted = (v.row(i) * c).value();
        explained += (fitted - mean) * (fitted - mean);
        total += (y[i] - mean) * (y[i] - mean);
    }
    // When all wavelengths are equal total is 0, and the result is 0 instead of a division by
    // zero.
    fit.rSquared = total > 0.0 ? explained / total : 0.0;
    fit.ok = true;
    return fit;
}

// Six significant digits, with an exponent for small values: 0.000000123456789 becomes
// "1.23457e-07".
QString coefficientText(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace LineLampCalibration
