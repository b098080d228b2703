/*
 * Derives per-pixel intensity factors from a measured standard spectrum, or accepts a ready-made
 * factor file, and stores either as a single text column. Calibration runs from the range check
 * through normalisation to the division of the certified curve by the measured shape, and only a
 * complete, finite result reaches the file. Both routes clear writeError first and end in the same
 * matrix writer with the same separators, so their files have one format.
 */
#include "calibration/RamanIntensityCalibration.h"

#include "fileformats/DelimitedNumberFile.h"
#include "calibration/MatrixTextFile.h"
#include "processing/MinMaxNormalize.h"

#include <algorithm>
#include <cmath>
#include <vector>

double srm2241RelativeIntensity(double shift)
{
    static const double coefficients[] = {0.0971937, 2.28325e-4, -5.86762e-8, 2.16023e-10, -9.77171e-14, 1.15596e-17};
    double sum = coefficients[0];
    for (int power = 1; power < 6; ++power)
        sum += coefficients[power] * std::pow(shift, double(power));
    return sum;
}

// Goes through the single-precision routine and widens the result again, so the values carry float
// precision although they are doubles.
QVector<double> minMaxNormalize(const QVector<double> &values)
{
    const std::vector<float> scaled = minMaxNormalizeToFloat(std::vector<double>(values.begin(), values.end()));
    QVector<double> out;
    out.reserve(int(scaled.size()));
    for (float v : scaled)
        out.append(double(v));
    return out;
}

RamanIntensityCalibration::Outcome RamanIntensityCalibration::computeFactors(const QVector<double> &shifts,
                                                                              const QVector<double> &intensities,
                                                                              QVector<double> *factors)
{
    // Cleared first and filled only at the end from a local vector, so a failure on a late pixel
    // leaves no partial factors.
    factors->clear();
    // Must come before the minimum and maximum are dereferenced, which an empty vector does not
    // allow.
    if (intensities.isEmpty())
        return NoIntensities;
    if (shifts.size() != intensities.size())
        return InvalidSpectrum;
    const auto [low, high] = std::minmax_element(intensities.begin(), intensities.end());
    // Equal values (or values that are not numbers) leave no range to scale by.
    if (!(float(*high) - float(*low) > 0.0f))
        return InvalidSpectrum;
    const QVector<double> normalised = minMaxNormalize(intensities);
    QVector<double> out(shifts.size());
    for (int i = 0; i < shifts.size(); ++i) {
        // A normalised value of 0.5 gives twice the curve; 0.1 is raised to 0.25 and gives four
        // times the curve. The floor also keeps the minimum, which normalises to 0, from dividing
        // by zero.
        out[i] = srm2241RelativeIntensity(shifts[i]) / std::max(0.25, normalised[i]);
        if (!std::isfinite(out[i]))
            return InvalidSpectrum;
    }
    *factors = out;
    return Done;
}

namespace {
// One column makes each factor its own row, so the column separator never appears in the text.
Eigen::MatrixXd factorColumn(const QVector<double> &values)
{
    Eigen::MatrixXd column(values.size(), 1);
    for (int i = 0; i < values.size(); ++i)
        column(i, 0) = values[i];
    return column;
}
} // namespace

QByteArray RamanIntensityCalibration::factorText(const QVector<double> &factors)
{
    // These separators must stay the same as in calibrate, or this text would no longer match the
    // written file.
    return matrixText(factorColumn(factors), " ", "\r\n");
}

RamanIntensityCalibration::Outcome RamanIntensityCalibration::calibrate(const QVector<double> &shifts,
                                                                        const QVector<double> &intensities,
                                                                        const QString &path)
{
    writeError.clear();
    QVector<double> factors;
    const Outcome computed = computeFactors(shifts, intensities, &factors);
    if (computed != Done)
        return computed;
    return writeMatrixTextFile(factorColumn(factors), path, " ", "\r\n", &writeError) ? Done : NotWritten;
}

RamanIntensityCalibration::Outcome RamanIntensityCalibration::importFactorFile(const QString &source, int pixelCount,
                                                                               const QString &path)
{
    writeError.clear();
    const Eigen::MatrixXd table = readDelimitedNumberFile(source, " ");
    // The Raman processing reads one factor a line and uses them only with one for every pixel:
    // a table of several columns would be stored and then never applied.
    if (pixelCount < 1 || table.cols() != 1 || table.rows() != pixelCount || !table.allFinite())
        return Mismatch;
    // Writing the parsed numbers instead of copying the source brings foreign digits and line ends
    // into the stored format.
    return writeMatrixTextFile(table, path, " ", "\r\n", &writeError) ? Done : NotWritten;
}
