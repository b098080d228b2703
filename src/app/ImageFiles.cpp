/*
 * Encodes an image fully in memory, in the format its file name asks for, then hands the finished
 * bytes to ReplacementFile, so a failed encoding never touches the disk.
 */
#include "app/ImageFiles.h"

#include "app/ReplacementFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <filesystem>
#include <string>

namespace ImageFiles {

const char *formatForName(const QString &fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ? "PNG" : "JPG";
}

bool write(const QImage &image, const QString &fileName, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The null test comes first, so a null image shares the encoding error.
    if (image.isNull() || !image.save(&buffer, formatForName(fileName), -1)) {
        if (error)
            *error = QStringLiteral("image encoding failed");
        return false;
    }
    std::string why;
    // encodeName turns the name into the bytes the file system uses, so non-ASCII names reach the
    // same file as through QFile.
    if (!ReplacementFile::writeWhole(std::filesystem::path(QFile::encodeName(fileName).toStdString()),
                                     bytes.constData(), std::size_t(bytes.size()), &why)) {
        if (error)
            *error = QString::fromStdString(why);
        return false;
    }
    return true;
}

} // namespace ImageFiles
