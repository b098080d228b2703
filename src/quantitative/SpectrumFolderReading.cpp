/*
 * Turns text files into x and intensity vectors, and a list of such files into one column per
 * file. readFolderColumn builds each path and hands it to readSpectrumFile, which checks name,
 * opening and size before passing the lines one at a time to readLine. One broken line refuses its
 * whole file; OnFailure decides whether that also ends the folder read.
 */
#include "quantitative/SpectrumFolderReading.h"

#include "app/RegularFileReading.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace {

// Larger than any spectrum file of a model (a few hundred thousand points).
constexpr qint64 largestFile = qint64(256) << 20;

bool finiteNumber(const QString &field, double *value)
{
    bool ok = false;
    *value = field.toDouble(&ok);
    return ok && std::isfinite(*value);
}

} // namespace

namespace SpectrumFolderReading {

LineKind readLine(const QString &line, double *x, double *y)
{
    const QString text = line.trimmed();
    if (text.isEmpty() || text.startsWith('#') || text.startsWith(';') || text.startsWith(QLatin1String("//")))
        return LineKind::NoPoint;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList fields;
    // A comma wins over a semicolon: "1,5;2" splits into "1" and "5;2", and is Broken.
    if (text.contains(','))
        fields = text.split(',');
    else if (text.contains(';'))
        fields = text.split(';');
    else
        fields = text.split(blanks, Qt::SkipEmptyParts);
    for (QString &field : fields)
        field = field.trimmed();
    // "1,2,," shrinks to two fields and is a Point; "5," shrinks to one and is Broken. An inner
    // gap stays, so "1,,2" is Broken too.
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    double first = 0;
    // A title starts with a word; a number that is not finite starts a broken point.
    bool numberAtAll = false;
    // value(0) gives an empty string when the line held only separators, where at(0) would be out
    // of range.
    fields.value(0).toDouble(&numberAtAll);
    if (!numberAtAll)
        return LineKind::NoPoint;
    double second = 0;
    if (!finiteNumber(fields.at(0), &first) || fields.size() < 2 || !finiteNumber(fields.at(1), &second))
        return LineKind::Broken;
    *x = first;
    *y = second;
    return LineKind::Point;
}

bool readSpectrumFile(const QString &path, QVector<double> &x, QVector<double> &y, QString *error)
{
    x.clear();
    y.clear();
    // Points gathered before a broken line are dropped here, so a false return leaves both vectors
    // empty.
    auto refuse = [&](const QString &why) {
        x.clear();
        y.clear();
        if (error)
            *error = why;
        qWarning().noquote() << why;
        return false;
    };
    if (!path.contains(QLatin1String(".csv")))
        return refuse(QStringLiteral("%1 is no .csv file").arg(path));
    QFile file(path);
    QString cause;
    if (!openRegularFile(file, QIODevice::ReadOnly, &cause))
        return refuse(QStringLiteral("cannot open %1: %2").arg(path, cause));
    if (file.size() > largestFile)
        return refuse(QStringLiteral("%1 is larger than a spectrum file can be").arg(path));
    QByteArray bytes = readAtMost(file, largestFile);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    int number = 0;
    // A "\r" left by the split is trimmed in readLine. Skipped lines count too, so the number in
    // the message is the line's place in the file.
    for (const QByteArray &raw : bytes.split('\n')) {
        ++number;
        double px = 0, py = 0;
        switch (readLine(QString::fromUtf8(raw), &px, &py)) {
        case LineKind::NoPoint:
            break;
        case LineKind::Point:
            x.append(px);
            y.append(py);
            break;
        case LineKind::Broken:
            return refuse(QStringLiteral("%1, line %2: no intensity after the x value").arg(path).arg(number));
        }
    }
    if (y.isEmpty())
        return refuse(QStringLiteral("%1 holds no line of numbers").arg(path));
    return true;
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith('/') ? folder + name : folder + "/" + name;
}

bool readFolderColumn(const QString &folder, const QStringList &names, int column, QVector<QVector<double>> &values,
                      OnFailure onFailure, QString *failedPath)
{
    values.clear();
    // Sized up front, so values[i] belongs to names[i] even when files are refused.
    values.resize(names.size());
    bool ok = true;
    for (int i = 0; i < names.size(); ++i) {
        const QString path = joinPath(folder, names.at(i));
        QVector<double> x, y;
        if ((column != 0 && column != 1) || !readSpectrumFile(path, x, y)) {
            // ok is still true only at the first failure, so later ones don't overwrite the path.
            if (failedPath && ok)
                *failedPath = path;
            ok = false;
            if (onFailure == OnFailure::Stop)
                return false;
            continue;
        }
        values[i] = column == 0 ? x : y;
    }
    return ok;
}

} // namespace SpectrumFolderReading
