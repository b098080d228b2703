/*
 * Prepares the folders a PLS model is trained on: orders the concentration and folder pairs, turns
 * away a folder with no listed files, and loads column 1 of the files as intensities.
 */
#include "quantitative/pls/PlsTraining.h"

#include "quantitative/SpectrumFolderReading.h"

void sortPlsTrainingSet(PlsTrainingSet &set)
{
    for (int i = 0; i < set.size(); ++i) {
        int smallest = i;
        for (int j = i + 1; j < set.size(); ++j) {
            // The strict comparison keeps the first of equal concentrations: 5, 2, 2 picks index
            // 1.
            if (set.at(j).first < set.at(smallest).first)
                smallest = j;
        }
        if (smallest != i)
            std::swap(set[i], set[smallest]);
    }
}

bool checkPlsFolder(const QString &, const QStringList &names)
{
    // A file without points is refused by the one reader of the spectra, which then names it.
    return !names.isEmpty();
}

bool readPlsFolderSpectra(const QString &folder, const QStringList &names, QVector<QVector<double>> &spectra,
                          QString *failedPath)
{
    return SpectrumFolderReading::readFolderColumn(folder, names, 1, spectra, SpectrumFolderReading::OnFailure::Stop,
                                                   failedPath);
}
