#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// The training data of a PLS model: one (concentration in mg/kg, folder of
// "*.csv" spectra) pair per concentration.
using PlsTrainingSet = QVector<QPair<double, QString>>;

// Selection sort by concentration, ascending. Not stable: on equal values the
// earlier entry is chosen, but a swap may carry another entry past its equals.
void sortPlsTrainingSet(PlsTrainingSet &set);

// True when the folder lists a file (each file is judged when it is read).
bool checkPlsFolder(const QString &folder, const QStringList &names);

// Reads the intensities of every listed file into spectra, one entry per name, by the
// rule prediction reads them with (SpectrumFolderReading::readSpectrumFile). False at the
// first file that the reader refuses; *failedPath then names it.
bool readPlsFolderSpectra(const QString &folder, const QStringList &names, QVector<QVector<double>> &spectra,
                          QString *failedPath = nullptr);
