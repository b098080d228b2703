#pragma once

#include <QVector>

// Vertical binning of an area sensor read as 64 column spectra.

constexpr int areaSensorColumns = 64;

// Sums the 64 columns in groups of 64 / lineCount into lineCount lines (column b goes to line
// b / (64 / lineCount)); no lines when the first column is empty. A shorter column adds to
// the first values of its line only.
QVector<QVector<double>> binAreaColumns(const QVector<QVector<double>> &columns, int lineCount);

// The line count of the combo index: 2^(index + 1), 64 outside 2 .. 64.
int binningLineCount(int index);

// The progress after column c of 64: trunc(c / 65 × 100), so the last column shows 98.
int areaColumnProgress(int column);
