#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The text of the fast-save files of continuous frames, values in and text out. Numbers are
// written as printf's "%.6g" writes them; lines end with "\n".
namespace FastsaveText {

// The first header cell by the plots' x unit (0 pixel, 2 Raman shift, 3 wavenumber, any other
// wavelength): English when the language is 3, else the translated Chinese text.
QString xAxisCaption(int xAxisType, int language);

// True when the frame holds more than 10 values of exactly 0.0 (an incomplete read).
bool tooManyZeros(const QVector<double> &frame);

// The value written for pixel k: frame[k] - background[k] when subtract is on and the
// background has the frame's length, else frame[k].
bool subtracts(const QVector<double> &frame, const QVector<double> &background, bool subtract);

// One-file layout: the header "caption," then every x value with "," after it, "\n".
QByteArray singleFileHeader(const QString &caption, const QVector<double> &x);
// One-file layout: the row "hh:mm:ss_N," (local time of the stamp), every value with ",", "\n".
QByteArray singleFileRow(qint64 stampMs, int sequence, const QVector<double> &frame,
                         const QVector<double> &background, bool subtract);

// Per-frame layout: "caption,quantity\n" (the frames' quantity, "Count"), then "x,value\n" for
// every pixel that has an x value.
QByteArray separateFileText(const QString &caption, const QVector<double> &x, const QVector<double> &frame,
                            const QVector<double> &background, bool subtract,
                            const QString &quantity = QStringLiteral("Count"));

// Per-frame layout: folder + "/" + complete base name of the base path + "_" + sequence + "." +
// its suffix. Empty when the base path has no base name or no suffix.
QString separateFileName(const QString &basePath, const QString &folder, int sequence);

} // namespace FastsaveText
