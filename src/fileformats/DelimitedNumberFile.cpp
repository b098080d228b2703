/*
 * Loads a whole text file and turns it into a matrix of numbers. The lines are first split into
 * fields and checked for an equal field count, and only then is the matrix sized and filled, so a
 * bad line yields an empty result and never a partial table.
 */
#include "fileformats/DelimitedNumberFile.h"
#include "app/RegularFileReading.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace {

// atof with the C locale's decimal point, so a comma-decimal user locale
// cannot turn "1.5" into 1.
double atofCLocale(const QByteArray &field)
{
    // Created on the first call and kept for the life of the process, so converting many fields
    // does not build a locale each time.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray text = field; // owns a terminating zero
    return strtod_l(text.constData(), nullptr, cLocale);
}

QList<QByteArray> splitFields(const QByteArray &line, const QByteArray &delimiter)
{
    QList<QByteArray> pieces;
    int start = 0;
    // Runs one step past the last character so that the end of the line closes the final field.
    // Empty pieces are dropped: "1,,2" gives the two fields "1" and "2".
    for (int i = 0; i <= line.size(); ++i) {
        if (i == line.size() || delimiter.contains(line.at(i))) {
            if (i > start)
                pieces.append(line.mid(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

} // namespace

Eigen::MatrixXd readDelimitedNumberFile(const QString &path, const QByteArray &delimiter)
{
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly))
        return Eigen::MatrixXd();
    const QByteArray content = file.readAll();
    if (content.isEmpty())
        return Eigen::MatrixXd();

    QList<QByteArray> lines = content.split('\n');
    if (content.endsWith('\n'))
        lines.removeLast(); // the final newline ends the last line, it opens none

    std::vector<QList<QByteArray>> rows;
    rows.reserve(std::size_t(lines.size()));
    int columns = -1;
    for (QByteArray line : lines) {
        // Cut before splitting; a line holding just "\r" would otherwise count as one field
        // instead of none.
        if (line.endsWith('\r'))
            line.chop(1);
        QList<QByteArray> fields = splitFields(line, delimiter);
        // -1 means no line seen yet; the first line sets the count. A blank line has 0 fields, so
        // it clashes with any line that has some.
        if (columns < 0)
            columns = fields.size();
        else if (fields.size() != columns)
            return Eigen::MatrixXd();
        rows.push_back(std::move(fields));
    }
    if (columns <= 0)
        return Eigen::MatrixXd();

    Eigen::MatrixXd m(Eigen::Index(rows.size()), columns);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns; ++c)
            m(Eigen::Index(r), c) = atofCLocale(rows[r].at(c));
    return m;
}

QVector<double> readNumberColumn(const QString &path)
{
    const Eigen::MatrixXd table = readDelimitedNumberFile(path, ",");
    QVector<double> column;
    column.reserve(int(table.rows()));
    for (Eigen::Index row = 0; row < table.rows() && table.cols() > 0; ++row)
        column.append(table(row, 0));
    return column;
}
