#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVector>
#include <QWidget>

// The editors whose rows carry a number (their indexLabel, counted from 1), a widget of
// their own and a button that removes them. Each editor keeps its row type to itself.

// The row whose button is `from`; -1 when none is.
template <typename Row>
int rowHoldingButton(const QVector<Row> &rows, QPushButton *Row::*button, const QObject *from)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).*button == from)
            return i;
    }
    return -1;
}

// Takes row i out of the layout and the list, and numbers the rows after it again.
template <typename Row>
void removeNumberedRow(QVector<Row> &rows, int i, QLayout *layout)
{
    layout->removeWidget(rows.at(i).widget);
    rows.at(i).widget->deleteLater();
    rows.remove(i);
    for (int r = 0; r < rows.size(); ++r)
        rows.at(r).indexLabel->setText(QString::number(r + 1));
}
