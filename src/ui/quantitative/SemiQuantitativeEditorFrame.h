#pragma once

#include <QPair>
#include <QSize>
#include <QString>
#include <QVector>

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame both semi-quantitative editors share: a header of fixed-width, centred column labels,
// a content widget of a minimum size holding the rows, and under it "新增一行", "确定", "取消".
struct SemiQuantitativeEditorFrame
{
    QVBoxLayout *rowsLayout = nullptr; // rows go before its closing stretch
    QPushButton *insertButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
};

SemiQuantitativeEditorFrame buildSemiQuantitativeEditorFrame(QDialog *dialog,
                                                             const QVector<QPair<QString, int>> &headers,
                                                             QSize contentMinimum);

// The centred row number label.
QLabel *semiQuantitativeIndexLabel(int number);
