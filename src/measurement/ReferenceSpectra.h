#pragma once

#include "measurement/ReferenceSlots.h"
#include "fileformats/StdFileReader.h"

// The reference slots with the standard and calibration files read through their own reader.
class ReferenceSpectra : public ReferenceSlots, public StandardFileSink
{
public:
    // Reads a radiometric calibration text file ("#area" line, then x,y or x,y,z lines) into the
    // radiometric calibration; false when the file is missing, not a regular file or cannot be
    // opened (the calibration is then empty).
    bool importRadiometricCalibration(const QString &path);
    // Reads the first of the paths into the pair of the kind (StdFileReader::loadCalibrationFile);
    // a file without an "#area" line takes the area of the previous file read here.
    bool loadStandardFile(const QStringList &paths, int kind);

    // The calibration-file reader's pairs: 11 transmission, 21 reflection, 31 radiometric
    // calibration (with its area), 33 radiometry standard, 53 concentration standard.
    void replaceStandardPair(int kind, const QVector<double> &xs, const QVector<double> &ys,
                             double area) override;

private:
    StdFileReader standardFiles;
};
