#pragma once

#include <QStringList>
#include <QVariantMap>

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
}
