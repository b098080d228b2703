#pragma once

#include <QByteArray>
#include <QVector>

// The blackbody radiometric calibration: a lamp of known power and colour temperature gives a
// Planck curve over the wavelength axis; with the stored bright and dark spectra of the lamp it
// becomes one calibration factor per pixel, written as a calibration text file. No widgets.
namespace BlackbodyCalibration {

// Planck's spectral exitance at each wavelength (nm), 3.7414e8 / x^5 / (exp(14387.9 / (x T)) - 1)
// with x in micrometres, scaled so that the curve sums to powerUw. An empty axis gives an empty curve.
QVector<double> planckCurve(const QVector<double> &wavelengthsNm, double powerUw, double temperatureK);

enum class Status {
    Ok,
    NoBright,        // no bright spectrum stored
    NoDark,          // no dark spectrum stored
    NoWavelengths,   // the axis is empty or does not match the bright spectrum
    BadDifference,   // the dark does not match the bright, or bright minus dark is nowhere above 0
};

struct Result
{
    Status status = Status::Ok;
    QByteArray text;        // "#area 1\n" then "λ,factor\n" per pixel (6 significant digits)
    int zeroedPixels = 0;   // pixels whose smoothed difference was not above 0 (factor 0)
};

// factor_i = t · P_i / B_i, B the Whittaker smoothing (lambda 500, second differences) of bright
// minus dark. A pixel whose B is not above 0 gets factor 0 so no infinite or negative factor is
// written.
Result build(const QVector<double> &wavelengthsNm, const QVector<double> &bright, const QVector<double> &dark,
             double integrationUs, double powerUw, double temperatureK);

} // namespace BlackbodyCalibration
