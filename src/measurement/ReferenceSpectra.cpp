/*
 * Loads standard and calibration files into the inherited reference slots. A load names a kind,
 * and the file reader gets this object as its sink, so the pair it read comes back through
 * replaceStandardPair.
 */
#include "measurement/ReferenceSpectra.h"

bool ReferenceSpectra::importRadiometricCalibration(const QString &path)
{
    return loadStandardFile(QStringList{path}, 31);
}

bool ReferenceSpectra::loadStandardFile(const QStringList &paths, int kind)
{
    return standardFiles.loadCalibrationFile(paths, kind, this);
}

// Both arrays of a pair are replaced together. The area is kept for kind 31 alone, and an unlisted
// kind leaves every pair unchanged.
void ReferenceSpectra::replaceStandardPair(int kind, const QVector<double> &xs, const QVector<double> &ys,
                                           double area)
{
    switch (kind) {
    case 11:
        transStandardX = xs;
        transStandardY = ys;
        break;
    case 21:
        reflexStandardX = xs;
        reflexStandardY = ys;
        break;
    case 31:
        radiaCalibrationX = xs;
        radiaCalibrationY = ys;
        radiaCalibrationArea = area;
        break;
    case 33:
        radiaStandardX = xs;
        radiaStandardY = ys;
        break;
    case 53:
        concStandardX = xs;
        concStandardY = ys;
        break;
    default:
        break;
    }
}
