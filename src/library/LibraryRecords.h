#pragma once

#include <QByteArray>
#include <QStringList>
#include <QSysInfo>
#include <QVariantMap>
#include <QVector>

// The library's records travel as key-value maps keyed by the column names of
// the library tables ("serrialnumber" and "peakrshitidx" are spelt as the file
// spells them). Arrays are byte arrays of host-order doubles (32-bit ints for
// the peak indices); the library file stores them big-endian.
using LibrarySpectrumRecord = QVariantMap;
using LibraryCategoryRecord = QVariantMap;
using SurveyRecord = QVariantMap;

namespace LibraryRecords {
// Columns 1 to 41 of the table spectra, in table order (never "id").
const QStringList &spectraInsertColumns();
// The array keys every row map carries, in conversion order; the index array is "peakrshitidx".
const QStringList &arrayKeys();
// bytes stored big-endian, as elements of elementSize bytes (4 or 8), in the
// order of a host of the given byte order; an empty array when the length is
// not a positive multiple of elementSize.
QByteArray hostOrderArray(const char *stored, int bytes, int elementSize, QSysInfo::Endian host = QSysInfo::ByteOrder);
// count elements of 8 bytes from stored to `to` (which do not overlap), each
// with its bytes in reverse order: the big-endian doubles of a stored array in a
// little-endian host's order. Any alignment of either side.
void swapDoubles(const char *stored, char *to, int count);
// The values as a record's array: host-order doubles, or 32-bit ints for peak indices.
QByteArray arrayBytes(const QVector<double> &values);
QByteArray arrayBytes(const QVector<int> &values);
}
