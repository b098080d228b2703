// The calibration files read for every spectrum: kept between calls, yet a replaced, rewritten or
// removed file takes effect with the next call.
#include "fileformats/NumberColumnCache.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>

namespace {

void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Moves the file's times back by a minute, as for a file written long before.
void age(const QString &path)
{
    struct timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    ASSERT_EQ(utimes(QFile::encodeName(path).constData(), times), 0);
}

} // namespace

TEST(NumberColumnCache, FollowsReplacedRewrittenAndRemovedFiles)
{
    const QString dir = TestSupport::makeTempDir("colcache");
    const QString path = dir + "/newWave.txt";
    NumberColumnCache cache;
    EXPECT_TRUE(cache.column(path).isEmpty());

    writeText(path, "1\r\n2\r\n3\r\n");
    age(path);
    EXPECT_EQ(cache.column(path), (QVector<double>{1, 2, 3}));
    EXPECT_EQ(cache.column(path), (QVector<double>{1, 2, 3}));

    // Replaced by a rename, same size.
    writeText(dir + "/new.txt", "4\r\n5\r\n6\r\n");
    ASSERT_EQ(::rename(QFile::encodeName(dir + "/new.txt").constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(cache.column(path), (QVector<double>{4, 5, 6}));

    // Rewritten in place, same size, at once and again.
    writeText(path, "7\r\n8\r\n9\r\n");
    EXPECT_EQ(cache.column(path), (QVector<double>{7, 8, 9}));
    writeText(path, "1\r\n1\r\n1\r\n");
    EXPECT_EQ(cache.column(path), (QVector<double>{1, 1, 1}));

    // Removed.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(cache.column(path).isEmpty());

    // Not a regular file: never opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(cache.column(path).isEmpty());
}
