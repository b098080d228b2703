/*
 * Converts between spectrum text and numbers. Single lines are parsed as x,y pairs, whole CSV
 * files as a matrix by rows or columns, and a table of spectra is written back as comma-separated
 * text. Both parsers accept only finite numbers and pass intensities through the same clamp. Lines
 * that are not numeric count as captions and are left out rather than reported.
 */
#include "fileformats/SpectrumCsvText.h"
#include "app/RegularFileReading.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// The messages keep the translation context of the file services that show them.
QString tr(const char *text)
{
    return QCoreApplication::translate("FileReaderManager", text);
}

// A field of a spectrum text line as a finite number; white space at both ends is allowed.
bool fieldNumber(const QString &field, double &value)
{
    bool ok = false;
    // value is written even when the result is false, so callers must check the result before
    // using it.
    value = field.toDouble(&ok);
    return ok && std::isfinite(value);
}

QString number6(double v)
{
    // Six significant digits: 1234.567 becomes "1234.57" and 1234567 becomes "1.23457e+06".
    return QString::number(v, 'g', 6);
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

namespace SpectrumCsvText {

// Only the low side is bounded: -20000 becomes -10000, while 70000 passes unchanged.
double clampIntensity(double v)
{
    if (v > 65535)
        return v;
    return std::max(v, -10000.0);
}

namespace {
// Tabs count as blanks, and a split at blanks replaces one at commas. A line with neither
// separator gives an empty list, which the callers reject because they need exactly two fields.
QStringList pairFields(QString line)
{
    line.replace('\t', ' ');
    QStringList fields;
    if (line.contains(','))
        fields = line.split(',', Qt::KeepEmptyParts);
    if (line.contains(' '))
        fields = line.split(' ', Qt::KeepEmptyParts);
    return fields;
}
} // namespace

bool parseXYPoint(QString line, double &x, double &y)
{
    const QStringList fields = pairFields(std::move(line));
    if (fields.size() != 2)
        return false;
    // A caption or other text is a header line, not a point at 0.
    return fieldNumber(fields.at(0), x) && fieldNumber(fields.at(1), y);
}

bool parseXYLine(QVector<double> &xs, QVector<double> &ys, QString line)
{
    // Locals take the numbers first, so xs and ys grow together or not at all.
    double x = 0, y = 0;
    if (!parseXYPoint(std::move(line), x, y))
        return false;
    xs.append(x);
    ys.append(clampIntensity(y));
    return true;
}

bool holdsNonFinitePair(QString line)
{
    const QStringList fields = pairFields(std::move(line));
    if (fields.size() != 2)
        return false;
    bool okX = false, okY = false;
    const double x = fields.at(0).toDouble(&okX);
    const double y = fields.at(1).toDouble(&okY);
    return okX && okY && (!std::isfinite(x) || !std::isfinite(y));
}

bool readCsvFile(const QString &path, QVector<QVector<double>> &matrix, int orientation, QString *error)
{
    // This refusal leaves matrix as it was and sets no error text, unlike the ones below.
    if (!path.contains(".csv"))
        return false;
    matrix.clear();
    // A pipe or device is no table, and reading one may never end.
    if (!QFileInfo(path).isFile()) {
        setError(error, tr("not a regular file: %1").arg(path));
        qDebug() << "Can't open the file!";
        return false;
    }
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly)) {
        setError(error, tr("cannot open %1").arg(path));
        qDebug() << "Can't open the file!";
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (!parseCsvText(bytes, matrix, orientation)) {
        const QString why = tr("%1 holds no line of numbers").arg(path);
        setError(error, why);
        qWarning().noquote() << why;
        return false;
    }
    return true;
}

bool parseCsvText(const QByteArray &bytes, QVector<QVector<double>> &matrix, int orientation)
{
    matrix.clear();
    int numberLines = 0;
    int from = 0;
    // These three bytes are the UTF-8 byte order mark; the first line starts after them.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        from = 3;
    QVector<double> row;
    while (from < bytes.size()) {
        // The last line may lack its line feed and then runs to the end of the data.
        int end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        QString line = QString::fromUtf8(bytes.constData() + from, end - from);
        from = end + 1;
        line.replace('\t', ',');
        const QStringList parts = line.split(',', Qt::KeepEmptyParts);
        // A line of numbers may leave fields empty (they read as 0, as the table's
        // final comma does); a line with any other text is a caption and is skipped.
        row.clear();
        // "1,,3," gives the row 1, 0, 3, 0. A line of separators alone has no number and is
        // skipped, as is "nm,1" because of its text.
        bool numbers = true, anyNumber = false;
        for (const QString &part : parts) {
            double value = 0;
            if (part.trimmed().isEmpty()) {
                row.append(0.0);
                continue;
            }
            if (!fieldNumber(part, value)) {
                numbers = false;
                break;
            }
            anyNumber = true;
            row.append(clampIntensity(value));
        }
        if (!numbers || !anyNumber)
            continue;
        ++numberLines;
        if (orientation == 0) {
            matrix.append(row);
        } else if (orientation == 1) {
            // Each line adds one value to every column it reaches: "1,2" and "3,4" give {1, 3} and
            // {2, 4}. Lines of unequal length leave columns of unequal length, since nothing is
            // padded.
            if (matrix.size() < row.size())
                matrix.resize(row.size());
            for (int i = 0; i < row.size(); ++i)
                matrix[i].append(row.at(i));
        }
    }
    return numberLines > 0;
}

bool buildSpectrumTable(int kind, const QStringList &names, const QVector<double> &x,
                        const QVector<QVector<double>> &spectra, QString &text)
{
    static const char *const axisWords[] = {"PIXEL", "WAVELENGTH", "RAMAN"};
    if (kind < -1 || kind > 1 || names.size() != spectra.size() || spectra.isEmpty() || x.isEmpty())
        return false;
    // A spectrum may be longer than x, and its surplus values are not written; a shorter one would
    // be read past its end below.
    for (const QVector<double> &spectrum : spectra) {
        if (spectrum.size() < x.size())
            return false;
    }
    // kind runs from -1 to 1, so adding 1 gives the index of the axis word. Kind 0 with name A, x
    // 500 and intensity 12 yields "WAVELENGTH,A," and then "500,12,".
    QString table = QString(axisWords[kind + 1]) + ",";
    for (const QString &name : names)
        table += name + ",";
    table += "\n";
    for (int i = 0; i < x.size(); ++i) {
        table += number6(x.at(i)) + ",";
        for (const QVector<double> &spectrum : spectra)
            table += number6(spectrum.at(i)) + ",";
        table += "\n";
    }
    // text is assigned only here, so a refused call leaves the caller's string alone.
    text = table;
    return true;
}

QStringList listDirectoryFiles(const QString &folder, const QStringList &nameFilters)
{
    if (folder.isEmpty())
        return QStringList();
    QDir dir(folder);
    if (!dir.exists())
        return QStringList();
    QStringList names = dir.entryList(nameFilters, QDir::Files | QDir::Readable, QDir::NoSort);
    // Plain QString comparison gives a fixed order that is neither numeric nor case-blind: "10"
    // comes before "2", and "B" before "a".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace SpectrumCsvText
