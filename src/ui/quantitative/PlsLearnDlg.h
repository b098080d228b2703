#pragma once

#include "quantitative/pls/PlsTraining.h"

#include <QDialog>
#include <QVector>

class FileReaderManager;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Builds a PLS model from rows of (concentration, folder): checks the rows, asks
// for the model file and waits in a local event loop for the learning thread,
// showing its progress with a moving ellipsis.
class PlsLearnDlg : public QDialog
{
    Q_OBJECT
public:
    // files: the owner's file services for the folder picker and listing; without them the
    // dialog makes its own.
    explicit PlsLearnDlg(QWidget *parent = nullptr, FileReaderManager *files = nullptr);

    void addRow(int index, const QString &concentration, const QString &folder);
    QLabel *status() const { return statusLabel; }
    QPushButton *insertButtonWidget() const { return insertButton; }
    QPushButton *buildButtonWidget() const { return buildButton; }
    QPushButton *cancelButtonWidget() const { return cancelButton; }
    bool isBusy() const { return busy; }

    // The ticker's step on a text: append "." until three follow the first ".", then drop them.
    static QString tickText(const QString &text);

public slots:
    void clicked_pushButtonInsert();
    void clicked_pushButtonOK();
    void clicked_pushButtonCancel();
    void clicked_pushButtonTestFolderName();
    void clicked_pushButtonDeletePLSTest();
    void onLearnThreadStateChange(QString text);

signals:
    // A build started (for observers such as tests); the thread runs until building() is false.
    void buildStarted();

protected:
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    friend struct PlsLearnDlgProbe;
    // A row of a concentration and the folder of its spectra; the widgets are owned by the row widget.
    struct Row
    {
        QWidget *widget = nullptr;
        QHBoxLayout *layout = nullptr;
        QLabel *indexLabel = nullptr;
        QLineEdit *concentrationEdit = nullptr;
        QLineEdit *folderEdit = nullptr;
        QPushButton *folderButton = nullptr;
        QPushButton *deleteButton = nullptr;
    };

    void initUi();
    int rowOfSender(QPushButton *Row::*button) const;

    bool busy = false;
    int tickerTimerId = 0;
    QPushButton *insertButton = nullptr;
    QPushButton *buildButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QLabel *statusLabel = nullptr;
    QVBoxLayout *rowsLayout = nullptr;
    QVector<Row> rows;

    FileReaderManager *files = nullptr;
};
