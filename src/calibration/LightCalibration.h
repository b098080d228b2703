#pragma once

#include <QString>
#include <QVector>

// The light (pixel response) calibration: a factor per pixel that makes this spectrometer's
// reading of a source match a standard spectrum of the same source, stored as the fourth value
// of each pixel line of the device's dark-noise calibration "newdark.txt".

// One line of a standard spectrum file: tabs count as spaces; the line is split at "," when it
// holds one, and at " " instead when it holds a space, empty parts counted; only a line of
// exactly two parts is a point, each part read as a number with surrounding blanks (the line end
// too) ignored, 0 when it is none. So "500,1", "500 1", "500\t1" give (500, 1); "500, 1" splits at
// the space and gives (0, 1); "500  1" has three parts and is skipped; two words give (0, 0).
void parseStandardLine(const QString &line, QVector<double> &wavelengths, QVector<double> &values);

// The response factor of each of the pixelCount pixels. A pixel of wavelength w takes the
// standard's value at the lower end of the first interval with standard[s] <= w < standard[s+1]
// (no interpolation), or the last point's value when w equals the last standard wavelength,
// divided by its bright reading. It is 1 outside the standard, past the end of the wavelengths or
// the bright spectrum, where the bright reading is not positive or not a number, and where the
// quotient is 0 or not finite. Empty for pixelCount < 1.
QVector<double> pixelResponseFactors(const QVector<double> &pixelWavelengths, const QVector<double> &bright,
                                     const QVector<double> &standardWavelengths,
                                     const QVector<double> &standardValues, int pixelCount);

// The dark model of a "newdark.txt", its first three values a pixel.
struct DarkModel
{
    int pixelCount = 0;
    QVector<double> slope;
    QVector<double> offset;
    QVector<double> rSquared;
};

enum class DarkModelRead {
    Read,
    Missing,     // no file
    Unreadable,  // it cannot be opened
    Incomplete,  // its pixel lines are not as many as its first line says
};

// Reads the dark model at path; a fourth value (an earlier light calibration's factor) is dropped.
DarkModelRead readDarkModel(const QString &path, DarkModel *model);
