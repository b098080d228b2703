/*
 * Stores a vector of doubles as a little-endian 32-bit count followed by that many 64-bit values;
 * three values take 4 + 24 = 28 bytes. Reader and writer must keep the same byte order and
 * precision settings.
 */
#include "ReferenceSpectrumFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

bool readDoubleVectorFile(const QString &path, QVector<double> &values)
{
    // Cleared first, so every failure leaves the caller an empty vector.
    values.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 1)
        return false;
    // A count the file cannot hold is a damaged file, not a size to allocate.
    if ((file.size() - 4) / 8 < qint64(count))
        return false;
    // Filled locally and handed over only once every value was read, so a partial read never
    // reaches the caller.
    QVector<double> read(count, 0.0);
    for (qint32 i = 0; i < count; ++i)
        in >> read[i];
    if (in.status() != QDataStream::Ok)
        return false;
    values = read;
    return true;
}

bool writeDoubleVectorFile(const QString &path, const QVector<double> &values)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // An empty vector is refused because the reader rejects a count below 1.
    if (values.isEmpty() || values.size() > std::numeric_limits<qint32>::max())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << qint32(values.size());
    for (double v : values)
        out << v;
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        return false;
    }
    // QSaveFile writes to a temporary file; only this commit replaces the old one.
    return file.commit();
}
