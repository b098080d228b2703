/*
 * Makes and reads the text cells of a peak table, and removes its selected rows together with the
 * matching entries of a parallel list.
 */
#include "ui/library/PeakTableCells.h"

#include "ui/widgets/TableCellFont.h"
#include <QFont>
#include <QItemSelectionModel>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace PeakTableCells {

QTableWidgetItem *cell(const QString &text, int pointSize)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFont(tableCellFont(pointSize));
    return item;
}

double number(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text().toDouble() : 0.0;
}

void removeSelectedRows(QTableWidget *table, QVector<int> &parallel)
{
    // The selection is fetched again after each removal, because removing a row shifts those below
    // it and leaves the indexes fetched before out of date.
    for (QModelIndexList selected = table->selectionModel()->selectedRows(); !selected.isEmpty();
         selected = table->selectionModel()->selectedRows()) {
        const int row = selected.last().row();
        table->removeRow(row);
        if (row < parallel.size())
            parallel.remove(row);
    }
}

} // namespace PeakTableCells
