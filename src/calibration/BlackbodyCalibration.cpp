/*
 * Turns the bright and dark spectra of a lamp into text with one calibration factor per pixel.
 * build first rejects missing or mismatched spectra, so its loops can index every vector by the
 * bright length. planckCurve then gives the expected power of each pixel, and the smoothed bright
 * minus dark gives the measured signal it is divided by.
 */
#include "calibration/BlackbodyCalibration.h"

#include "processing/Baselines.h"

#include <QString>

#include <cmath>

namespace BlackbodyCalibration {

QVector<double> planckCurve(const QVector<double> &wavelengthsNm, double powerUw, double temperatureK)
{
    QVector<double> curve;
    curve.reserve(wavelengthsNm.size());
    double sum = 0.0;
    for (double w : wavelengthsNm) {
        // Nanometres become micrometres, the unit the constants below need: 500 nm is 0.5.
        const double x = w / 1000.0;
        const double m = 3.7414e8 / std::pow(x, 5) / (std::exp(14387.9 / x / temperatureK) - 1.0);
        curve.append(m);
        sum += m;
    }
    // An empty axis leaves sum at 0, but then this loop has nothing to divide.
    for (double &m : curve)
        m *= powerUw / sum;
    return curve;
}

Result build(const QVector<double> &wavelengthsNm, const QVector<double> &bright, const QVector<double> &dark,
             double integrationUs, double powerUw, double temperatureK)
{
    Result result;
    if (bright.isEmpty()) {
        result.status = Status::NoBright;
        return result;
    }
    if (dark.isEmpty()) {
        result.status = Status::NoDark;
        return result;
    }
    if (wavelengthsNm.size() != bright.size()) {
        result.status = Status::NoWavelengths;
        return result;
    }
    if (dark.size() != bright.size()) {
        result.status = Status::BadDifference;
        return result;
    }
    const int n = bright.size();
    const QVector<double> planck = planckCurve(wavelengthsNm, powerUw, temperatureK);
    Eigen::VectorXd difference(n);
    for (int i = 0; i < n; ++i)
        difference[i] = bright[i] - dark[i];
    const Eigen::VectorXd smoothed = whittakerSmooth(difference, 500.0, 2);
    // The negated test also rejects a NaN maximum.
    if (!(smoothed.maxCoeff() > 0.0)) {
        result.status = Status::BadDifference;
        return result;
    }
    QString text = QStringLiteral("#area 1\n");
    for (int i = 0; i < n; ++i) {
        double factor = 0.0;
        if (smoothed[i] > 0.0 && std::isfinite(smoothed[i]))
            factor = integrationUs * planck[i] / smoothed[i];
        else
            ++result.zeroedPixels;
        // A pixel zeroed above has the finite factor 0, so it is not counted twice.
        if (!std::isfinite(factor)) {
            factor = 0.0;
            ++result.zeroedPixels;
        }
        text += QString::number(wavelengthsNm[i], 'g', 6) + ',' + QString::number(factor, 'g', 6) + '\n';
    }
    result.text = text.toUtf8();
    return result;
}

} // namespace BlackbodyCalibration
