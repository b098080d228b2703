/*
 * Sets a table's editing, selection and column modes in one call, leaving its contents alone.
 */
#include "ui/widgets/RowSelectionTable.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableWidget>

void makeRowSelectionTable(QTableWidget &table)
{
    // Stops only edits the operator starts; code can still change the cells.
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.horizontalHeader()->setCascadingSectionResizes(true);
    table.horizontalHeader()->setStretchLastSection(true);
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}
