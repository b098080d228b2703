#pragma once

#include "quantitative/semiquant/SemiQuantitativeData.h"

#include "ui/quantitative/NumberedRows.h"

#include <QDialog>
#include <QVector>

class QVBoxLayout;
class WidgetSemiQuantitative;

using SemiQuantitativeTestRow = ConcentrationFolderRow;

// Edits the test data sets of the semi-quantitative panel, a concentration and a folder per row.
// "确定" hands the rows to the panel that opened it; the dialog then deletes itself.
class DialogSemiQuantitativeDataTest : public QDialog
{
    Q_OBJECT
public:
    DialogSemiQuantitativeDataTest(const QVector<TestDataSet> &sets, WidgetSemiQuantitative *panel);

    const QVector<SemiQuantitativeTestRow> &testRows() const { return rows; }
private:
    // The controls; tests reach them through DialogSemiQuantitativeDataTestProbe.
    friend struct DialogSemiQuantitativeDataTestProbe;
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
    int rowOfSender(QPushButton *SemiQuantitativeTestRow::*button) const;

    WidgetSemiQuantitative *panel;
    QVBoxLayout *rowsLayout = nullptr;
    QVector<SemiQuantitativeTestRow> rows;
};
