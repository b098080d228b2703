#include "app/AppendFile.h"

#include <QFile>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError(const QString &path, int code)
{
    return path + ": " + QString::fromLocal8Bit(std::strerror(code));
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
}

AppendFile::~AppendFile()
{
    close();
}

bool AppendFile::open(const QString &path, QString *error)
{
    close();
    if (path.isEmpty())
        return fail(error, QStringLiteral("no file name"));
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(error, path + (S_ISDIR(st.st_mode) ? ": is a folder" : ": not a regular file"));
    // Non-blocking, so a pipe put in place after the look above cannot hold the writer; the
    // flag is dropped again once the file is known to be regular.
    const int handle = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (handle < 0)
        return fail(error, systemError(path, errno));
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(handle);
        return fail(error, path + ": not a regular file");
    }
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    fd = handle;
    size = st.st_size;
    openPath = path;
    return true;
}

bool AppendFile::append(const QByteArray &bytes, QString *error)
{
    if (fd < 0)
        return fail(error, QStringLiteral("file not open"));
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            // Half a row would read as a damaged row: the file goes back to its last whole row.
            if (::ftruncate(fd, off_t(size)) != 0) {
                // Nothing more can be done; the cause of the write is what the caller needs.
            }
            return fail(error, systemError(openPath, code));
        }
        data += n;
        left -= n;
    }
    size += bytes.size();
    return true;
}

bool AppendFile::trimTornRow(QString *error)
{
    trimmed = 0;
    if (fd < 0)
        return fail(error, QStringLiteral("file not open"));
    if (size == 0)
        return true;
    // The append handle is write-only: the tail is read through a handle of its own.
    const int reader = ::open(QFile::encodeName(openPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (reader < 0)
        return fail(error, systemError(openPath, errno));
    // Looks backwards block by block for the last line end.
    constexpr long long blockSize = 4096;
    char block[blockSize];
    long long end = size;
    bool found = false;
    while (end > 0 && !found) {
        const long long start = end > blockSize ? end - blockSize : 0;
        const ssize_t got = ::pread(reader, block, size_t(end - start), off_t(start));
        if (got < 0 && errno == EINTR)
            continue;
        if (got != ssize_t(end - start)) {
            const int code = got < 0 ? errno : EIO;
            ::close(reader);
            return fail(error, systemError(openPath, code));
        }
        long long i = got - 1;
        while (i >= 0 && block[i] != '\n')
            --i;
        found = i >= 0;
        end = found ? start + i + 1 : start;
    }
    ::close(reader);
    if (end == size)
        return true;
    if (::ftruncate(fd, off_t(end)) != 0)
        return fail(error, systemError(openPath, errno));
    trimmed = size - end;
    size = end;
    return true;
}

void AppendFile::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    size = 0;
    openPath.clear();
}

bool AppendFile::appendWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    AppendFile file;
    return file.open(path, error) && file.append(bytes, error);
}

void appendGeneral6(QByteArray &out, double value)
{
    if (std::isnan(value)) {
        out.append("nan");
        return;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? "-inf" : "inf");
        return;
    }
    if (value == 0.0) {
        out.append('0'); // Qt writes a negative zero as 0
        return;
    }
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, int(r.ptr - buffer));
}
