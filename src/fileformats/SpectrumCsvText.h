#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Spectra as CSV and TXT text: the x/y line parser, the numeric matrix of a ".csv"
// file, the table of several spectra over one x axis, and the listing of a folder
// of such files. Plain functions without state: a worker thread may call them.
namespace SpectrumCsvText {

// The intensity floor: values below −10000 become −10000, all others pass.
double clampIntensity(double v);

// Appends at most one (x, y) pair: fields split at blanks (tabs count as blanks)
// or else at commas; exactly two fields that are both numbers give a pair, y
// through clampIntensity. True when a pair was appended; a caption line gives none.
bool parseXYLine(QVector<double> &xs, QVector<double> &ys, QString line);
// The pair of such a line as written, y not through the floor; false as above.
bool parseXYPoint(QString line, double &x, double &y);
// True for a line of two fields that both read as numbers, one of them not finite (NaN or
// an infinity): the line is a broken point, not a caption.
bool holdsNonFinitePair(QString line);

// Numeric matrix of CSV bytes: orientation 0 one vector per line, 1 one per column.
// Lines with text that is not a number (captions) and blank lines are skipped; an
// empty field of a number line reads as 0. False when no line holds numbers.
bool parseCsvText(const QByteArray &bytes, QVector<QVector<double>> &matrix, int orientation);

// The same for a ".csv" file. False for a path without ".csv" (matrix untouched), and,
// with the matrix emptied and error (when given) telling why, for a file that cannot
// be read or holds no line of numbers.
bool readCsvFile(const QString &path, QVector<QVector<double>> &matrix, int orientation, QString *error = nullptr);

// Header "PIXEL"/"WAVELENGTH"/"RAMAN" (kind −1/0/1) and the names, then one line per x;
// every line ends in ",\n". False (text untouched) for a kind outside −1..1, no spectra,
// names and spectra of different counts, an empty x or a spectrum shorter than x.
bool buildSpectrumTable(int kind, const QStringList &names, const QVector<double> &x,
                        const QVector<QVector<double>> &spectra, QString &text);

// Names of the readable, not hidden plain files matching a wildcard (any case), sorted
// case-sensitively; empty for an empty or missing folder.
QStringList listDirectoryFiles(const QString &folder, const QStringList &nameFilters);

} // namespace SpectrumCsvText
