#pragma once

// The targets every file writer must refuse cleanly: a folder it may not write
// in, a device node or a pipe, and a disk that fills up while it writes. Each
// check wants false with a cause, the old file or node left as it was, and no
// temporary file beside it. A writer is given as a function of the target path
// that returns whether it wrote and, when not, sets the cause.
#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/stat.h>

namespace WriterTargetChecks {

using WriteFn = std::function<bool(const QString &path, QString *cause)>;

inline QStringList folderEntries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
}

inline bool putOldFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write("old content") == 11;
}

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder without write permission. The caller makes sure the process does not
// override file permissions (TestSupport::rerunCurrentTestWithoutPrivileges).
inline void expectReadOnlyFolderRefused(const WriteFn &write, const char *fileName = "kept.out")
{
    const QString dir = TestSupport::makeTempDir("writer-read-only");
    const QString path = dir + "/" + fileName;
    ASSERT_TRUE(putOldFile(path));
    ASSERT_TRUE(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString cause;
    const bool written = write(path, &cause);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(written);
    EXPECT_FALSE(cause.isEmpty());
    EXPECT_EQ(contentOf(path), QByteArray("old content"));
    EXPECT_EQ(folderEntries(dir), QStringList{fileName});
}

// /dev/null and a pipe made in a temporary folder: both stay what they were.
inline void expectDeviceNodesRefused(const WriteFn &write)
{
    {
        SCOPED_TRACE("/dev/null");
        QString cause;
        EXPECT_FALSE(write("/dev/null", &cause));
        EXPECT_FALSE(cause.isEmpty());
        struct stat st {};
        ASSERT_EQ(::stat("/dev/null", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        for (const QString &name : folderEntries("/dev"))
            EXPECT_FALSE(name.startsWith("null.") || name.startsWith("null~")) << name.toStdString();
    }
    {
        SCOPED_TRACE("pipe");
        const QString dir = TestSupport::makeTempDir("writer-pipe");
        const QString fifo = dir + "/pipe";
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QString cause;
        EXPECT_FALSE(write(fifo, &cause));
        EXPECT_FALSE(cause.isEmpty());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(folderEntries(dir), QStringList{"pipe"});
    }
}

// Files may grow to `limit` bytes only, as on a disk that fills up; the writer's
// content must be larger.
inline void expectFullDiskKeepsOldFile(const WriteFn &write, rlim_t limit, const char *fileName = "kept.out")
{
    const QString dir = TestSupport::makeTempDir("writer-full");
    const QString path = dir + "/" + fileName;
    ASSERT_TRUE(putOldFile(path));
    QString cause;
    bool written = true;
    {
        FileSizeLimit full(limit);
        ASSERT_TRUE(full.active());
        written = write(path, &cause);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(cause.isEmpty());
    EXPECT_EQ(contentOf(path), QByteArray("old content"));
    EXPECT_EQ(folderEntries(dir), QStringList{fileName});
}

} // namespace WriterTargetChecks
