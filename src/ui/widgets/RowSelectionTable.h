#pragma once

class QTableWidget;

// A table the operator reads and picks one row of: no cell edited in place, a click selects the
// whole row and only one, the columns resized by hand and the last one taking what is left.
void makeRowSelectionTable(QTableWidget &table);
