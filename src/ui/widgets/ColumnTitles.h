#pragma once

class QTableView;

// Keeps a table's column titles whole in any language: a column the operator sizes is made as wide
// as its title at least, a stretched one is never squeezed below the widest title, and the table
// asks for the width its columns then take.
void keepColumnTitlesWhole(QTableView *table);
// The columns only: the table keeps its width and scrolls (a table on a side page, whose width is
// the side's).
void widenColumnsToTitles(QTableView *table);
