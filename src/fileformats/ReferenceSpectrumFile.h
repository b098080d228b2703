#pragma once

#include <QString>
#include <QVector>

// The raw file of one vector of doubles used for stored reference spectra
// ("trans-whiteboard.vt", ...): a little-endian signed 32-bit count (at least 1),
// then count little-endian IEEE-754 doubles. No header, magic or checksum.

// Reads the file into values (emptied first). False for a missing file, one that
// is not a regular file (pipe, device), a count below 1, or a file holding fewer values than its count announces.
bool readDoubleVectorFile(const QString &path, QVector<double> &values);

// Writes the file (folders created as needed) through a temporary file renamed
// over the old one. False for an empty vector, a target that is not a regular
// file (pipe, device) or any write failure; the old file is then left as it was.
bool writeDoubleVectorFile(const QString &path, const QVector<double> &values);
