#include "quantitative/SpectrumFolderReading.h"

#include "fileformats/SpectrumCsvText.h"

namespace SpectrumFolderReading {

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith('/') ? folder + name : folder + "/" + name;
}

bool readFolderColumn(const QString &folder, const QStringList &names, int column, QVector<QVector<double>> &values,
                      OnFailure onFailure, QString *failedPath)
{
    values.clear();
    values.resize(names.size());
    bool ok = true;
    for (int i = 0; i < names.size(); ++i) {
        const QString path = joinPath(folder, names.at(i));
        QVector<QVector<double>> columns;
        if (!SpectrumCsvText::readCsvFile(path, columns, 1) || columns.size() <= column) {
            if (failedPath && ok)
                *failedPath = path;
            ok = false;
            if (onFailure == OnFailure::Stop)
                return false;
            continue;
        }
        values[i] = columns.at(column);
    }
    return ok;
}

} // namespace SpectrumFolderReading
