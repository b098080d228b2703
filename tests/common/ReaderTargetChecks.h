#pragma once

// The names every reader of outside files must refuse without opening them: a pipe
// (opened for reading it waits for a writer, so a reader that opens it hangs the
// test), /dev/null and /dev/zero, and a folder. A reader is given as a function of
// the path that answers whether it took the file as read.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace ReaderTargetChecks {

struct Reader
{
    const char *name;
    std::function<bool(const QString &path)> read;
};

// fileName names the pipe and the folder (a reader may look at the suffix).
inline void expectSpecialFilesNotRead(const std::vector<Reader> &readers, const QString &fileName)
{
    const QString dir = TestSupport::makeTempDir("reader-targets");
    const QString fifo = dir + "/" + fileName;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir + "/folder-" + fileName;
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Reader &r : readers) {
        for (const QString &target : {fifo, QString("/dev/null"), QString("/dev/zero"), folder}) {
            SCOPED_TRACE(std::string(r.name) + " " + target.toStdString());
            if (!QFile::exists(target))
                continue;
            EXPECT_FALSE(r.read(target));
        }
    }
    // The pipe was never opened and is still one.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace ReaderTargetChecks
