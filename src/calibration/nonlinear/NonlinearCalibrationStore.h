#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Where a non-linearity calibration goes: the file "IntensityCalibration.txt" in the device folder
// (one line per pixel: the coefficients X^7 … X^0 with every digit, then the lowest and the highest
// count the pixel's fit was made on, read back by the device panel, whose correction keeps to
// that range) and, for one pixel, the spectrometer's memory slots 13 … 6 (X^7 … X^0; the device applies
// that one polynomial to every pixel).
namespace NonlinearCalibrationStore {

inline const char *fileName() { return "IntensityCalibration.txt"; }

// The slots of the coefficients X^7 … X^0, in writing order.
QList<int> coefficientSlots();
// The pause after each slot write (nominal ms).
constexpr int SlotPauseMs = 200;

// The file's bytes: each row's texts joined by ",", every line ended by "\r\n".
QByteArray fileText(const QList<QStringList> &rows);
// Writes the text as folder + "/IntensityCalibration.txt" through a temporary file that replaces
// the old one; false (old file kept, *error set) when it cannot.
bool writeFile(const QString &folder, const QByteArray &text, QString *error = nullptr);

// The coefficient rows a reader of the file gets: each line split at ",", empty parts dropped,
// each part a number (blanks around it allowed), list[0] the X^7 coefficient, list[8] and
// list[9] (when there) the count range. False for a line that is not eight or ten numbers.
bool parseFile(const QByteArray &text, QList<QVector<double>> *rows);

// The eight slot buffers for the cells X^7 … X^0: each text zero-filled to 15 bytes. False
// (nothing built) when a cell is empty, not a number or longer than 15 bytes.
bool slotBuffers(const QStringList &cells, QList<QByteArray> *buffers);

} // namespace NonlinearCalibrationStore
