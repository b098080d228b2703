#pragma once

#include "quantitative/semiquant/SemiQuantitativeData.h"

#include <QDialog>
#include <QVector>

#include <memory>

class DataSemiQuantitative;
class FileReaderManager;
class QLineEdit;
class QPushButton;
class SemiQuantitativeHost;
class WaitingSpinner;

// The operator's dialog for Raman semi-quantitative detection: collects the inputs of a model
// run, runs DataSemiQuantitative behind a waiting spinner, writes Info.txt for the report script
// and runs the script once the POD table is written; its second action judges the test spectra
// against the marker peaks and saves the detection table.
class WidgetSemiQuantitative : public QDialog
{
    Q_OBJECT
public:
    // host and files must outlive the panel; without files the panel makes its own.
    explicit WidgetSemiQuantitative(SemiQuantitativeHost &host, FileReaderManager *files = nullptr,
                                    QWidget *parent = nullptr);
    ~WidgetSemiQuantitative() override;

    // Stores the markers and lists their positions ascending in the marker field.
    void setMarkerPeaks(const MarkerPeakMap &markers);
    // Stores the sets sorted by ascending concentration and lists their concentrations.
    void setTestDataSets(const QVector<TestDataSet> &sets);
    const MarkerPeakMap &markerPeaks() const { return markers; }
    const QVector<TestDataSet> &testDataSets() const { return testSets; }
    FileReaderManager *fileReader() const { return files; }

    // The first missing input, named in a warning; false then.
    bool validateInputs();

private:
    // The controls; tests reach them through WidgetSemiQuantitativeProbe.
    friend struct WidgetSemiQuantitativeProbe;
    QLineEdit *substanceNameEdit = nullptr;
    QLineEdit *modelConcentrationEdit = nullptr;
    QLineEdit *markerEdit = nullptr;
    QPushButton *markerButton = nullptr;
    QLineEdit *modelFolderEdit = nullptr;
    QPushButton *modelFolderButton = nullptr;
    QLineEdit *testEdit = nullptr;
    QPushButton *testButton = nullptr;
    QLineEdit *saveFolderEdit = nullptr;
    QPushButton *saveFolderButton = nullptr;
    QLineEdit *toleranceEdit = nullptr;
    QLineEdit *snrEdit = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *judgeButton = nullptr;

public:
    WaitingSpinner *waitingSpinner() const { return spinner.get(); }
    // The progress of the current run, 0 to 100.
    int progressAccumulated() const { return accumulator; }
    // The wait for the report script in ms; nominal before the shared scaling of fixed waits.
    void setReportScriptWaitMs(int ms) { reportWaitMs = ms; }

Q_SIGNALS:
    void handleDataSemiQuantitative(QString saveFolder);

public Q_SLOTS:
    void updateStatusProgressBar(int value);
    void clicked_pushButtonPeaks();
    void clicked_pushButtonModelFolder();
    void clicked_pushButtonTest();
    void clicked_pushButtonSavePath();
    void clicked_pushButtonStart();
    void clicked_semiQCalc();
    void exportPeakPdf();
    void handleFinish_DataSemiQuantitative(bool ok);

private:
    void initUi();
    void startSpinner();

    SemiQuantitativeHost &host;
    FileReaderManager *files = nullptr;
    std::unique_ptr<DataSemiQuantitative> model;
    std::unique_ptr<WaitingSpinner> spinner;
    MarkerPeakMap markers;
    QVector<TestDataSet> testSets;
    int accumulator = 0;
    int reportWaitMs;
};
