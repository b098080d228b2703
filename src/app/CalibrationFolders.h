#pragma once

#include <QString>

// Calibration folders beside the program (the application folder).

// <application folder>/RamanCalibration/<name>.txt; an empty name means
// "default"; the name is made a safe file name; the folder is created when missing.
QString ramanCalibrationFilePath(const QString &name);

// <application folder>/RadiometricCalibration/, created when missing.
QString radiometricCalibrationDir();
