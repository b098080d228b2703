#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The folder readers of the quantitative models: every listed "*.csv" file of a folder read in
// column orientation, one column of each file kept.
namespace SpectrumFolderReading {

enum class OnFailure {
    Stop,     // the first refused file ends the read
    ReadRest, // a refused file keeps an empty entry and the remaining files are still read
};

// Column `column` of every listed file into values, one entry per name. A file the CSV reader
// refuses or that has no such column fails the read; *failedPath then names the first such file.
bool readFolderColumn(const QString &folder, const QStringList &names, int column, QVector<QVector<double>> &values,
                      OnFailure onFailure, QString *failedPath = nullptr);

// folder + "/" + name, without doubling a trailing "/".
QString joinPath(const QString &folder, const QString &name);

} // namespace SpectrumFolderReading
