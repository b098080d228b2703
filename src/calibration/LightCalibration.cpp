/*
 * Computes a response factor per pixel from a standard spectrum and a bright reading, and loads a
 * stored dark model. parseStandardLine adds at most one point per call, so the order of the lines
 * becomes the order of the standard, which pixelResponseFactors needs ascending for its interval
 * search. Reading the dark model is independent of both.
 */
#include "calibration/LightCalibration.h"

#include "acquisition/DarkCalibrationFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

void parseStandardLine(const QString &line, QVector<double> &wavelengths, QVector<double> &values)
{
    QString text = line;
    text.replace('\t', ' ');
    QStringList parts;
    if (text.contains(' '))
        parts = text.split(' ');
    else if (text.contains(','))
        parts = text.split(',');
    if (parts.size() != 2)
        return;
    // A part that is no number reads as 0 (toDouble's answer when it fails).
    wavelengths.append(parts[0].trimmed().toDouble());
    values.append(parts[1].trimmed().toDouble());
}

QVector<double> pixelResponseFactors(const QVector<double> &pixelWavelengths, const QVector<double> &bright,
                                     const QVector<double> &standardWavelengths,
                                     const QVector<double> &standardValues, int pixelCount)
{
    if (pixelCount < 1)
        return {};
    // Starting from 1 makes every skipped pixel below neutral.
    QVector<double> factors(pixelCount, 1.0);
    const int points = std::min(standardWavelengths.size(), standardValues.size());
    const int pixels = std::min({pixelCount, pixelWavelengths.size(), bright.size()});
    for (int e = 0; e < pixels; ++e) {
        const double w = pixelWavelengths[e];
        const double reading = bright[e];
        if (!(reading > 0.0) || !std::isfinite(reading))
            continue;
        int at = -1;
        // With standard points 500 and 510 of values 2 and 4, a pixel at 505 reading 4 takes the
        // lower point and gets 2 / 4 = 0.5.
        for (int s = 0; s + 1 < points; ++s) {
            if (standardWavelengths[s] <= w && w < standardWavelengths[s + 1]) {
                at = s;
                break;
            }
        }
        // The last point starts no interval, so it needs its own test; this is also the only way a
        // one-point standard can match.
        if (at < 0 && points > 0 && w == standardWavelengths[points - 1])
            at = points - 1;
        if (at < 0)
            continue;
        const double factor = standardValues[at] / reading;
        if (factor != 0.0 && std::isfinite(factor))
            factors[e] = factor;
    }
    return factors;
}

DarkModelRead readDarkModel(const QString &path, DarkModel *model)
{
    *model = DarkModel();
    // A directory at this path counts as Missing too.
    if (!QFileInfo(path).isFile())
        return DarkModelRead::Missing;
    int count = 0;
    QVector<double> slope, offset, rSquared, factor;
    if (!loadDarkCalibrationPath(path, count, slope, offset, rSquared, factor))
        return DarkModelRead::Unreadable;
    // A model cut short or run long would give some pixels another pixel's dark.
    if (count < 1 || slope.size() != count)
        return DarkModelRead::Incomplete;
    // The model is filled only after all checks, so any other result leaves it empty.
    model->pixelCount = count;
    model->slope = slope;
    model->offset = offset;
    model->rSquared = rSquared;
    return DarkModelRead::Read;
}
