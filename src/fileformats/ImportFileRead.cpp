/*
 * Picks a reader from a file's ending or from a chosen type text, and reads a file whole into
 * memory under a size cap. A read stamps the path, opens it, gathers blocks while polling the
 * cancel flag, then compares byte count and stamp once more before it reports success. Causes come
 * back as translated sentences for display, and nothing is kept between calls.
 */
#include "fileformats/ImportFileRead.h"

#include "app/RegularFileReading.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <new>

#include <sys/stat.h>

namespace {

// The texts keep the translation context of the import that shows them.
QString importTr(const char *text)
{
    return QCoreApplication::translate("FileReaderManager", text);
}

QString importMegabytes(qint64 bytes)
{
    // Binary megabytes with one decimal: 1572864 bytes give "1.5".
    return QString::number(double(bytes) / double(1 << 20), 'f', 1);
}

constexpr qint64 ImportBlockBytes = qint64(4) << 20;

} // namespace

namespace ImportFileRead {

Kind kindOfPath(const QString &path)
{
    // Only the part after the last dot counts, so "a.csv.spc" is Spc.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jdx") || suffix == QLatin1String("dx") || suffix == QLatin1String("jcamp"))
        return Kind::Jcamp;
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return Kind::Text;
    if (suffix == QLatin1String("spc"))
        return Kind::Spc;
    if (suffix == QLatin1String("mic"))
        return Kind::Mic;
    return Kind::Unknown;
}

Kind kindOfTypeText(const QString &typeText)
{
    // Case matters here, unlike in kindOfPath, and the first match wins: a text naming both JCAMP
    // and CSV gives Jcamp.
    if (typeText.contains("JCAMP"))
        return Kind::Jcamp;
    if (typeText.contains("CSV") || typeText.contains("TXT"))
        return Kind::Text;
    if (typeText.contains(".SPC") || typeText.contains(".spc"))
        return Kind::Spc;
    if (typeText.contains(".MIC") || typeText.contains(".mic"))
        return Kind::Mic;
    return Kind::Unknown;
}

Stamp stampOf(const QString &path)
{
    // Straight from the file system, to the nanosecond the file system keeps: no time zone is
    // looked at, so a worker may ask while the window's thread works with dates.
    struct stat st {};
    Stamp stamp;
    // On failure the stamp keeps its default size of -1, which readWhole tests for.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    return stamp;
}

QString sizeRefusal(const QString &path)
{
    // QFileInfo gives 0 for a missing file, so that case passes here and is left to readWhole.
    const qint64 size = QFileInfo(path).size();
    if (size <= MaxBytes)
        return QString();
    return importTr("文件有 %1 MB，超过导入可读的 %2 MB，未读取。").arg(importMegabytes(size), importMegabytes(MaxBytes));
}

QString readWhole(const QString &path, QByteArray &bytes, const std::atomic<bool> &cancel,
                  const std::function<void(int)> &progress)
{
    bytes.clear();
    // Stamped before the open, so a change between the two also shows in the final comparison.
    const Stamp before = stampOf(path);
    if (before.size < 0)
        return importTr("文件不存在。");
    QFile file(path);
    QString cause;
    if (!openRegularFile(file, QIODevice::ReadOnly, &cause))
        return cause.isEmpty() ? importTr("文件无法打开。") : cause;
    // The size is taken again from the opened file: a file swapped since is still bounded.
    const qint64 size = file.size();
    if (size > MaxBytes)
        return sizeRefusal(path);
    try {
        // The cast cannot overflow: size is at most 2^28 here.
        bytes.reserve(int(size));
        while (!file.atEnd()) {
            if (cancel.load())
                return cancelledText();
            // One byte past the cap may be asked for, so growth beyond it is noticed: with exactly
            // MaxBytes held, want is 1, not 0.
            const qint64 want = std::min(ImportBlockBytes, MaxBytes + 1 - qint64(bytes.size()));
            const QByteArray block = file.read(want);
            // An empty block without an error means the file ended early; the size comparison
            // after the loop then reports it.
            if (block.isEmpty()) {
                if (file.error() != QFileDevice::NoError)
                    return importTr("文件读取失败：%1").arg(file.errorString());
                break;
            }
            bytes.append(block);
            if (qint64(bytes.size()) > MaxBytes)
                return changedText();
            // In thousandths: 4 MB of 16 MB gives 250. The minimum holds it at 1000 if the file
            // grows meanwhile.
            if (progress && size > 0)
                progress(int(std::min<qint64>(1000, qint64(bytes.size()) * 1000 / size)));
        }
    } catch (const std::bad_alloc &) {
        bytes.clear();
        return noMemoryText();
    }
    file.close();
    // The count catches a file that grew or shrank, the stamp a rewrite of equal length.
    if (qint64(bytes.size()) != size || stampOf(path) != before) {
        bytes.clear();
        return changedText();
    }
    return QString();
}

QString cancelledText()
{
    return importTr("导入已取消，文件未读取。");
}

QString changedText()
{
    return importTr("文件在读取时被改动（大小或修改时间不同），未导入。");
}

QString noMemoryText()
{
    return importTr("内存不足，文件无法读取。");
}

QString nonFiniteText(qint64 point)
{
    return importTr("第 %1 个点的值不是有限数（NaN 或无穷大），文件未导入。").arg(point);
}

QString flooredText(qint64 count)
{
    return importTr("%1 个低于 -10000 的强度值已改为 -10000。").arg(count);
}

QString unmeasuredText(qint64 count, const QString &lines)
{
    return importTr("%1 个点的值为 NaN（未测得），未导入：第 %2 行。").arg(count).arg(lines);
}

} // namespace ImportFileRead
