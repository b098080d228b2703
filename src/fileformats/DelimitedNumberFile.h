#pragma once

#include <Eigen/Dense>

#include <QVector>

class QByteArray;
class QString;

// Reads a table of numbers: one matrix row per line, one column per field.
// A field ends at any character of `delimiter`; runs of delimiters count as one.
// Fields are converted like atof in the C locale (leading blanks skipped, the
// leading number taken, no number gives 0), whatever the process locale.
// Lines end at "\n" or "\r\n"; a missing final newline is fine. An unreadable
// file, a blank line anywhere (also one holding only "\r", also at the end) or
// a line with another field count than the first gives the empty 0 x 0 matrix.
Eigen::MatrixXd readDelimitedNumberFile(const QString &path, const QByteArray &delimiter);

// The first number of every line of a table read as above, delimited by ","; empty when the
// file is missing or not a table.
QVector<double> readNumberColumn(const QString &path);
