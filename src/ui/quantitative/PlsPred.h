#pragma once

#include "quantitative/pls/PlsModel.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class FileReaderManager;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Appends the (x, y) pair of a point line of a spectrum file, by the one rule that training
// reads the files with (SpectrumFolderReading::readLine); a title, comment, blank or broken
// line gives nothing.
void parsePlsSpectrumLine(const QString &line, QVector<double> &xs, QVector<double> &ys);

// Applies a stored PLS model to a folder of "*.csv" spectra, one predicted
// concentration per file.
class PlsPred : public QDialog
{
    Q_OBJECT
public:
    // files: the owner's file services for the folder picker and listing; without them the
    // dialog makes its own.
    explicit PlsPred(QWidget *parent = nullptr, FileReaderManager *files = nullptr);

    const PlsModel &currentModel() const { return model; }
    bool hasModel() const { return modelLoaded; }
    const QStringList &spectrumFileNames() const { return fileNames; }
    const QVector<QVector<double>> &folderSpectra() const { return spectra; }
    QTableWidget *resultTable() const { return table; }
    QLineEdit *modelPathEdit() const { return modelEdit; }
    QLineEdit *folderPathEdit() const { return folderEdit; }
    QPushButton *modelButtonWidget() const { return modelButton; }
    QPushButton *folderButtonWidget() const { return folderButton; }
    QPushButton *startButtonWidget() const { return startButton; }

    // Loads a model file; on any refusal the box names the cause and the loaded model stays.
    bool loadModelFile(const QString &path);
    // Lists and reads the folder's "*.csv" spectra; a file that is not read keeps an empty
    // spectrum, and the analysis tells it as not read.
    void loadSpectraFolder(const QString &folder);
    const QStringList &unreadSpectrumFiles() const { return unreadFiles; }

    // The text of a result cell: 6 significant digits.
    static QString formatResult(double value);

public slots:
    void importLearnFile();
    void importPredFile();
    void calcPLSPred();

private:
    void initUi();

    PlsModel model;
    bool modelLoaded = false;
    QVector<QVector<double>> spectra;
    QStringList fileNames;
    // The listed files the reader refused.
    QStringList unreadFiles;
    QLineEdit *modelEdit = nullptr;
    QPushButton *modelButton = nullptr;
    QLineEdit *folderEdit = nullptr;
    QPushButton *folderButton = nullptr;
    QTableWidget *table = nullptr;
    QPushButton *startButton = nullptr;

    FileReaderManager *files = nullptr;
};
