#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The spectrum files of the quantitative models (PLS training and prediction, the
// semi-quantitative model and its tests), all read by one rule, so that a file a model was
// built from reads the same when the model is applied to it.
namespace SpectrumFolderReading {

// What a line of a spectrum file holds. The line is split at commas, else at semicolons, else
// at blanks and tabs; white space around a field and separators at the line's end (a table's
// final comma) count for nothing. A blank line, a comment (starting with "#", ";" or "//") and a
// line whose first field is no number (a title) hold no point. A line whose first field is a
// number is a point: the first field its x, the second its intensity; further columns are not
// read. Such a line without a finite number as its second field is broken.
enum class LineKind { NoPoint, Point, Broken };
LineKind readLine(const QString &line, double *x, double *y);

// The points of a spectrum file by that rule. False, with *error (when given) saying why, for a
// name without ".csv" (as the program's CSV reader refuses it), a file that cannot be read, a
// broken line (the file is not taken in part), or a file without any point.
bool readSpectrumFile(const QString &path, QVector<double> &x, QVector<double> &y, QString *error = nullptr);

enum class OnFailure {
    Stop,     // the first refused file ends the read
    ReadRest, // a refused file keeps an empty entry and the remaining files are still read
};

// The x values (column 0) or the intensities (column 1) of every listed file into values, one
// entry per name. A file readSpectrumFile refuses, or another column, fails the read;
// *failedPath then names the first such file.
bool readFolderColumn(const QString &folder, const QStringList &names, int column, QVector<QVector<double>> &values,
                      OnFailure onFailure, QString *failedPath = nullptr);

// folder + "/" + name, without doubling a trailing "/".
QString joinPath(const QString &folder, const QString &name);

} // namespace SpectrumFolderReading
