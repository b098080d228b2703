#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The Raman intensity (Y-axis) calibration of one spectrometer: per-pixel factors that make a
// measured spectrum of the relative-intensity standard SRM 2241 follow its certified curve, kept
// as one factor a line in "RamanCalibration/<device>.txt", which the Raman processing multiplies
// into every later spectrum of that device.

// The certified relative intensity of SRM 2241 at the Raman shift s (cm-1):
// 0.0971937 + 2.28325e-4 s - 5.86762e-8 s^2 + 2.16023e-10 s^3 - 9.77171e-14 s^4 + 1.15596e-17 s^5,
// each power taken as a power (std::pow), as the certificate's tables were computed.
double srm2241RelativeIntensity(double shift);

// The measured spectrum scaled to 0 ... 1 in single precision (see minMaxNormalizeToFloat).
QVector<double> minMaxNormalize(const QVector<double> &values);

class RamanIntensityCalibration
{
public:
    enum Outcome {
        Done,
        NoIntensities,  // the record holds no intensities
        InvalidSpectrum, // no range (all values equal), axis and intensities of other lengths, or a factor not finite
        Mismatch,       // an imported table that is not one value for each pixel
        NotWritten,     // the file could not be written (writeError tells why); the old one is kept
    };

    // factor[i] = P(shift[i]) / max(0.25, normalised[i]), one per pixel; a pixel measured below a
    // quarter of the range is not lifted beyond four times the curve. Empty unless Done.
    static Outcome computeFactors(const QVector<double> &shifts, const QVector<double> &intensities,
                                  QVector<double> *factors);
    // The file's bytes: one factor a line, 6 significant digits, every line ended by "\r\n".
    static QByteArray factorText(const QVector<double> &factors);

    // Computes the factors and writes them to path; the old file stays unless Done.
    Outcome calibrate(const QVector<double> &shifts, const QVector<double> &intensities, const QString &path);
    // Takes a factor file made elsewhere: a table of one number a line (space-separated fields),
    // with exactly pixelCount lines, rewritten to path with 6 digits and "\r\n". Anything else,
    // an unknown device (pixelCount < 1) included, is a Mismatch and writes nothing.
    Outcome importFactorFile(const QString &source, int pixelCount, const QString &path);

    // Why the last write failed.
    QString writeError;
};
