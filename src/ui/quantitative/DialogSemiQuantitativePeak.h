#pragma once

#include "quantitative/semiquant/SemiQuantitativeData.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class WidgetSemiQuantitative;

// Edits the marker peaks of the semi-quantitative panel, a must-detect flag and a position per
// row. "确定" hands the markers to the panel that opened it; the dialog then deletes itself.
class DialogSemiQuantitativePeak : public QDialog
{
    Q_OBJECT
public:
    DialogSemiQuantitativePeak(const MarkerPeakMap &markers, WidgetSemiQuantitative *panel);

private:
    // The controls; tests reach them through DialogSemiQuantitativePeakProbe.
    friend struct DialogSemiQuantitativePeakProbe;
    // One row of the editor; the widgets are owned by the row widget.
    struct Row
    {
        QWidget *widget = nullptr;
        QHBoxLayout *layout = nullptr;
        QLabel *indexLabel = nullptr;
        QLineEdit *positionEdit = nullptr;
        QPushButton *deleteButton = nullptr;
        QCheckBox *mustBox = nullptr;
    };
    QPushButton *insertButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

public Q_SLOTS:
    void clicked_pushButtonInsert();
    void clicked_pushButtonOK();
    void clicked_pushButtonCancel();
    void clicked_pushButtonDeleteUIPeak();

private:
    void addRow(const QString &position, bool must);

    WidgetSemiQuantitative *panel;
    QVBoxLayout *rowsLayout = nullptr;
    QVector<Row> rows;
};
