/*
 * Puts the file kind check in front of QFile's opening and words the refusal for the operator.
 * openRegularFile asks notRegularFileText first and opens only when that text is empty; readAtMost
 * then reads from the opened file.
 */
#include "app/RegularFileReading.h"

#include "app/RegularFile.h"

#include <QCoreApplication>
#include <QFile>

namespace {
QString tr(const char *text)
{
    // "RegularFile" is the translation context; translations are looked up under it, so the two
    // must change together.
    return QCoreApplication::translate("RegularFile", text);
}
}

QString notRegularFileText(const QString &path)
{
    switch (fileKindOf(QFile::encodeName(path).constData())) {
    case FileKind::Missing:
    case FileKind::Regular:
        return QString();
    case FileKind::Folder:
        return tr("是文件夹，不是文件");
    case FileKind::Pipe:
        return tr("是管道，不是普通文件");
    case FileKind::Device:
        return tr("是设备，不是普通文件");
    case FileKind::Socket:
        return tr("是套接字，不是普通文件");
    case FileKind::Other:
        break;
    }
    return tr("不是普通文件");
}

bool openRegularFile(QFile &file, QIODevice::OpenMode mode, QString *cause)
{
    // A resource name such as ":/x" is normally unknown to stat, so it counts as Missing and goes
    // on to open(), which also supplies the error for a file that is really missing.
    const QString refused = notRegularFileText(file.fileName());
    if (!refused.isEmpty()) {
        if (cause)
            *cause = refused;
        return false;
    }
    if (file.open(mode))
        return true;
    if (cause)
        *cause = file.errorString();
    return false;
}

QByteArray readAtMost(QFile &file, qint64 limit)
{
    if (file.size() < limit) {
        // A file that grew since its size was taken is still cut at the limit.
        QByteArray bytes = file.readAll();
        if (bytes.size() > limit)
            bytes.truncate(int(limit));
        return bytes;
    }
    return file.read(limit);
}
