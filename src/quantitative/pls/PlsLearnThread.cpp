/*
 * Builds a concentration model from folders of CSV spectra: each file becomes a row of X, and its
 * folder's concentration is repeated in y for it. Checking, reading, fitting and saving run in
 * sequence, and the first failure ends the build with its subject recorded. The outcome lives in
 * plain fields without a lock, so read it once the run has finished.
 */
#include "quantitative/pls/PlsLearnThread.h"

#include "quantitative/pls/PlsModelFile.h"

#include "fileformats/SpectrumCsvText.h"

PlsLearnThread::PlsLearnThread(const PlsTrainingSet &set, const QString &path, QObject *parent)
    : QThread(parent)
    , trainingSet(set)
    , modelPath(path)
{
}

void PlsLearnThread::run()
{
    // Rows of X follow the order of the set, so sorting comes before any folder is read.
    sortPlsTrainingSet(trainingSet);
    emit stateChange(tr("开始计算"));
    learnPlsModel();
}

bool PlsLearnThread::fail(const QString &subject)
{
    success = false;
    failedAt = subject;
    return false;
}

void PlsLearnThread::learnPlsModel()
{
    success = false;
    // A successful run must not keep the failure subject of an earlier one.
    failedAt.clear();
    if (trainingSet.isEmpty()) {
        fail(QString());
        return;
    }
    QVector<double> concentrations;
    QVector<QVector<double>> allSpectra;
    for (const auto &entry : qAsConst(trainingSet)) {
        const QString &folder = entry.second;
        emit stateChange(tr("读取光谱文件:") + folder);
        const QStringList names = SpectrumCsvText::listDirectoryFiles(folder, QStringList() << "*.csv");
        if (!checkPlsFolder(folder, names)) {
            fail(folder);
            return;
        }
        QVector<QVector<double>> spectra;
        QString failedPath;
        if (!readPlsFolderSpectra(folder, names, spectra, &failedPath)) {
            fail(failedPath);
            return;
        }
        // The first spectrum accepted sets the length: after one of 1024 values, a file of 1023
        // stops the build under its own name.
        for (int i = 0; i < spectra.size(); ++i) {
            // Every row of X must be one whole spectrum of the first spectrum's length.
            const int expected = allSpectra.isEmpty() ? spectra.first().size() : allSpectra.first().size();
            if (spectra.at(i).isEmpty() || spectra.at(i).size() != expected) {
                fail(folder.endsWith('/') ? folder + names.at(i) : folder + "/" + names.at(i));
                return;
            }
            // Both lists grow together, so entry i of y stays the concentration of row i of X.
            allSpectra.append(spectra.at(i));
            concentrations.append(entry.first);
        }
    }
    emit stateChange(tr("光谱文件读取完成"));
    const Eigen::VectorXd y = Eigen::Map<const Eigen::VectorXd>(concentrations.constData(), concentrations.size());
    emit stateChange(tr("解析光谱文件"));
    const Eigen::Index p = allSpectra.first().size();
    Eigen::MatrixXd X(allSpectra.size(), p);
    for (int i = 0; i < allSpectra.size(); ++i)
        X.row(i) = Eigen::Map<const Eigen::RowVectorXd>(allSpectra.at(i).constData(), p);
    emit stateChange(tr("建立模型"));
    const PlsModel model = fitPlsModel(X, y, 20);
    if (!savePlsModel(model)) {
        fail(modelPath);
        return;
    }
    success = true;
}

bool PlsLearnThread::savePlsModel(const PlsModel &model)
{
    return savePlsModelFile(model, modelPath, [this](const QString &text) { emit stateChange(text); });
}
