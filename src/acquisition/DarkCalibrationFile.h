#pragma once

#include <QString>
#include <QVector>

// The dark-noise calibration file "newdark.txt" of a spectrometer: the pixel
// count on the first line, then one line per pixel with slope (counts per ms),
// offset (counts), R² and, once a light calibration ran, a response factor,
// separated by single spaces. Numbers are written with 6 significant digits
// ("nan", "inf", "-inf" for values that are not finite); every pixel line is
// preceded by "\n", so the file ends without a line break.

// The pixel count the current device's file was made for: its first integer,
// read as text; 0 when the file is missing, unreadable or does not start with
// a number.
int readDarkCalibrationPixelCount();

// The file's text for these lists (factor may be empty: three values a line).
// Empty, with the reason in *error, when the lists differ in length.
QByteArray darkCalibrationText(const QVector<double> &slope, const QVector<double> &offset,
                               const QVector<double> &rSquared, const QVector<double> &factor,
                               QString *error = nullptr);

// Writes "newdark.txt" into the folder (created when missing), replacing an old
// file only once the new one is complete. factor empty: three values per pixel;
// else four. False, with the reason in *error and any old file untouched, when
// the lists differ in length or the file cannot be written.
bool writeDarkCalibrationTo(const QString &folder, const QVector<double> &slope, const QVector<double> &offset,
                            const QVector<double> &rSquared, const QVector<double> &factor = QVector<double>(),
                            QString *error = nullptr);

// The latest sweep's slopes, offsets and R² into the current device's folder.
bool writeDarkCalibrationFile(QString *error = nullptr);
// The same content into "dark/newdark.txt" below the application folder.
bool writeDarkCalibrationCopy(QString *error = nullptr);

// Where the device's file lies (the current device's for an empty key).
QString darkCalibrationPath(const QString &key);

// Reads a calibration file. The first line is the pixel count (0 when it is not
// a number); each further line that holds a space is split at every single
// space, keeping empty pieces: three pieces give slope, offset, R² and factor
// 1.0, four pieces their own factor, other counts are skipped; a piece that is
// not a number reads as 0. The count of lines is not compared with the pixel
// count. False, with no output touched, only when the file is missing or cannot
// be opened.
bool loadDarkCalibrationPath(const QString &path, int &pixelCount, QVector<double> &slope, QVector<double> &offset,
                             QVector<double> &rSquared, QVector<double> &factor);
// The same for the file of the device with this key.
bool loadDarkCalibrationFile(const QString &key, int &pixelCount, QVector<double> &slope, QVector<double> &offset,
                             QVector<double> &rSquared, QVector<double> &factor);
