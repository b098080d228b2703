#pragma once

#include <QString>
#include <QVector>

class QTableWidget;
class QTableWidgetItem;

// The cells of the library dialogs' peak tables: centred Tahoma text of the dialog's size, read
// back as numbers (0 for an empty cell or a text that is no number).
namespace PeakTableCells {
QTableWidgetItem *cell(const QString &text, int pointSize);
double number(const QTableWidget *table, int row, int column);
// Removes every selected row, the last selected first, and the entry at the same position of the
// list kept parallel to the rows.
void removeSelectedRows(QTableWidget *table, QVector<int> &parallel);
}
