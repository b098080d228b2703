#pragma once

#include "quantitative/semiquant/SemiQuantitativeData.h"

#include <QDialog>
#include <QVector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class WidgetSemiQuantitative;

// Edits the test data sets of the semi-quantitative panel, a concentration and a folder per row.
// "确定" hands the rows to the panel that opened it; the dialog then deletes itself.
class DialogSemiQuantitativeDataTest : public QDialog
{
    Q_OBJECT
public:
    DialogSemiQuantitativeDataTest(const QVector<TestDataSet> &sets, WidgetSemiQuantitative *panel);

private:
    // The controls; tests reach them through DialogSemiQuantitativeDataTestProbe.
    friend struct DialogSemiQuantitativeDataTestProbe;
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
    QPushButton *insertButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

public Q_SLOTS:
    void clicked_pushButtonTestFolderName();
    void clicked_pushButtonInsert();
    void clicked_pushButtonOK();
    void clicked_pushButtonCancel();
    void clicked_pushButtonDeleteUITest();

private:
    void addRow(const QString &concentration, const QString &folder);
    int rowOfSender(QPushButton *Row::*button) const;

    WidgetSemiQuantitative *panel;
    QVBoxLayout *rowsLayout = nullptr;
    QVector<Row> rows;
};
