/*
 * Stores a vector of doubles as a count followed by its values, and reads it back. Both directions
 * set the same byte order and precision on their stream, which must stay in step or existing files
 * become unreadable.
 */
#include "fileformats/ReferenceSpectrumFile.h"
#include "app/RegularFileReading.h"

#include "app/ReplacementFile.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

bool readDoubleVectorFile(const QString &path, QVector<double> &values)
{
    values.clear();
    // A pipe or device is no stored vector, and reading one may never end.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    // QDataStream defaults to big-endian, so the order has to be set before the count is read.
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 1)
        return false;
    // A count the file cannot hold is a damaged file, not a size to allocate.
    if ((file.size() - 4) / 8 < qint64(count))
        return false;
    // A 28-byte file has room for (28 - 4) / 8 = 3 values, so a count of 3 passes and 4 does not.
    // Reading into a local vector keeps values empty if the stream fails midway.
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
    // The count is stored as a qint32, so a larger vector could not be described by the file.
    if (values.isEmpty() || values.size() > std::numeric_limits<qint32>::max())
        return false;
    // The content is built in memory first, so a stream failure is noticed before the target is
    // touched.
    QByteArray bytes;
    bytes.reserve(4 + 8 * values.size());
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << qint32(values.size());
    for (double v : values)
        out << v;
    if (out.status() != QDataStream::Ok)
        return false;
    std::string error;
    if (!ReplacementFile::writeWhole(std::filesystem::path(QFile::encodeName(path).toStdString()), bytes.constData(),
                                     std::size_t(bytes.size()), &error)) {
        qWarning().noquote() << "not written:" << QString::fromStdString(error);
        return false;
    }
    return true;
}
