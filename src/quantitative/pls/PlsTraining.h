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

// True when the folder lists a file and its first file is no empty table (a
// file the CSV reader refuses passes here and is judged when read).
bool checkPlsFolder(const QString &folder, const QStringList &names);

// Reads the second column (the intensities) of every listed file into spectra,
// one entry per name. False at the first file that the reader refuses or that
// has fewer than two columns; *failedPath then names it.
bool readPlsFolderSpectra(const QString &folder, const QStringList &names, QVector<QVector<double>> &spectra,
                          QString *failedPath = nullptr);
