/*
 * Adds neighbouring sensor columns into fewer spectra, and turns combo indexes and column numbers
 * into line counts and percentages.
 */
#include "imaging/binning/VerticalBinning.h"

#include <algorithm>

QVector<QVector<double>> binAreaColumns(const QVector<QVector<double>> &columns, int lineCount)
{
    QVector<QVector<double>> lines;
    if (columns.isEmpty() || columns[0].isEmpty() || lineCount < 1 || lineCount > areaSensorColumns)
        return lines;
    const int step = areaSensorColumns / lineCount;
    lines.resize(lineCount);
    for (int b = 0; b < areaSensorColumns && b < columns.size(); ++b) {
        QVector<double> &line = lines[std::min(b / step, lineCount - 1)];
        const QVector<double> &column = columns[b];
        if (line.isEmpty())
            line.fill(0.0, column.size());
        // The line keeps the length of its first non-empty column; extra values of a longer one
        // are dropped.
        const int n = std::min(line.size(), column.size());
        for (int i = 0; i < n; ++i)
            line[i] += column[i];
    }
    return lines;
}

int binningLineCount(int index)
{
    if (index < 0 || index > 5)
        return areaSensorColumns;
    return 1 << (index + 1);
}

int areaColumnProgress(int column)
{
    return column * 100 / 65;
}
