#pragma once

#include <QPair>
#include <QSize>
#include <QString>
#include <QVector>

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Lays out the frame both semi-quantitative editors share: a header of fixed-width, centred column
// labels, a content widget of a minimum size holding the rows, and under it "新增一行" (insert),
// "确定" (ok) and "取消" (cancel), each made into the dialog's own place. Answers the layout the
// rows go in (before its closing stretch).
QVBoxLayout *buildSemiQuantitativeEditorFrame(QDialog *dialog, const QVector<QPair<QString, int>> &headers,
                                              QSize contentMinimum, QPushButton *&insert, QPushButton *&ok,
                                              QPushButton *&cancel);

// The centred row number label.
QLabel *semiQuantitativeIndexLabel(int number);
