#include "quantitative/pls/PlsTraining.h"

#include "fileformats/SpectrumCsvText.h"
#include "quantitative/SpectrumFolderReading.h"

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
    if (!SpectrumCsvText::readCsvFile(SpectrumFolderReading::joinPath(folder, names.first()), columns, 1))
        return true;
    return !columns.isEmpty();
}

bool readPlsFolderSpectra(const QString &folder, const QStringList &names, QVector<QVector<double>> &spectra,
                          QString *failedPath)
{
    return SpectrumFolderReading::readFolderColumn(folder, names, 1, spectra, SpectrumFolderReading::OnFailure::Stop,
                                                   failedPath);
}
