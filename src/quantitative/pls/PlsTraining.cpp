#include "PlsTraining.h"

#include "SpectrumCsvText.h"

namespace {
QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith('/') ? folder + name : folder + "/" + name;
}
}

void sortPlsTrainingSet(PlsTrainingSet &set)
{
    for (int i = 0; i < set.size(); ++i) {
        int smallest = i;
        for (int j = i + 1; j < set.size(); ++j) {
            if (set.at(j).first < set.at(smallest).first)
                smallest = j;
        }
        if (smallest != i)
            std::swap(set[i], set[smallest]);
    }
}

bool checkPlsFolder(const QString &folder, const QStringList &names)
{
    if (names.isEmpty())
        return false;
    QVector<QVector<double>> columns;
    if (!SpectrumCsvText::readCsvFile(joinPath(folder, names.first()), columns, 1))
        return true;
    return !columns.isEmpty();
}

bool readPlsFolderSpectra(const QString &folder, const QStringList &names, QVector<QVector<double>> &spectra,
                          QString *failedPath)
{
    spectra.clear();
    spectra.resize(names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QString path = joinPath(folder, names.at(i));
        QVector<QVector<double>> columns;
        if (!SpectrumCsvText::readCsvFile(path, columns, 1) || columns.size() < 2) {
            if (failedPath)
                *failedPath = path;
            return false;
        }
        spectra[i] = columns.at(1);
    }
    return true;
}
