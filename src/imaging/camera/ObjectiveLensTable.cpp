#include "imaging/camera/ObjectiveLensTable.h"

#include "app/ReplacementFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <filesystem>
#include <utility>

namespace {

// "nan" and "inf" read as numbers; a scale cannot use them.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

const char *const ObjectiveLensTable::fileName = "ObjectiveLensData.csv";

ObjectiveLensTable::ObjectiveLensTable(QString path)
    : filePath(std::move(path))
{
}

QVector<ObjectiveLensRecord> ObjectiveLensTable::parse(const QString &text)
{
    QVector<ObjectiveLensRecord> rows;
    QStringList lines = text.split('\n');
    // The text after the last line end is a line only when it holds something.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    ObjectiveLensRecord previous;
    for (const QString &line : lines) {
        const QStringList fields = line.split(',');
        if (fields.size() == 3) {
            // C-locale numbers; surrounding white space (a "\r" too) is ignored.
            ObjectiveLensRecord row;
            row.index = fields[0].trimmed().toInt();
            row.lengthMm = finiteOrZero(fields[1].trimmed().toDouble());
            row.widthMm = finiteOrZero(fields[2].trimmed().toDouble());
            previous = row;
        }
        rows.append(previous);
    }
    return rows;
}

bool ObjectiveLensTable::load()
{
    const QFileInfo info(filePath);
    // A device or a pipe is not the table: reading it could block or never end.
    if (info.exists() && !info.isFile())
        return false;
    QFile file(filePath);
    // Read and write, as the file is made when it is missing.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    list = parse(QString::fromUtf8(bytes));
    if (list.isEmpty()) {
        for (int i = 0; i < defaultRows; ++i)
            list.append(ObjectiveLensRecord{i, 0, 0});
    }
    return true;
}

QString ObjectiveLensTable::text() const
{
    QString out;
    for (const ObjectiveLensRecord &row : list)
        out += QString::number(row.index) + ',' + QString::number(row.lengthMm, 'g', 6) + ',' +
               QString::number(row.widthMm, 'g', 6) + '\n';
    return out;
}

bool ObjectiveLensTable::save() const
{
    const QByteArray bytes = text().toUtf8();
    return ReplacementFile::writeWhole(std::filesystem::path(QFile::encodeName(filePath).toStdString()),
                                       bytes.constData(), std::size_t(bytes.size()));
}

bool ObjectiveLensTable::setRow(int position, double lengthMm, double widthMm)
{
    if (!hasRow(position))
        return false;
    list[position].lengthMm = lengthMm;
    list[position].widthMm = widthMm;
    return true;
}
