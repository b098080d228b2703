/*
 * Checks that AppendFile adds whole rows to regular files and leaves no partial row behind, and
 * that appendGeneral6 writes numbers as Qt does. Rows go in through appendWhole, which takes a
 * path and does the whole job in one call, or through open, append and close on an object that
 * stays open between rows. The tests then read the file back and compare it byte for byte.
 */
#include "app/AppendFile.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace {
// A file that cannot be opened reads as empty, which fails a comparison with expected rows.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

TEST(AppendFile, RowsAreAppendedToANewAndAnExistingFile)
{
    const QString path = TestSupport::makeTempDir("append") + "/rows.csv";
    ASSERT_TRUE(AppendFile::appendWhole(path, "a,1,\n"));
    AppendFile file;
    ASSERT_TRUE(file.open(path));
    EXPECT_TRUE(file.append("b,2,\n"));
    EXPECT_TRUE(file.append("c,3,\n"));
    file.close();
    EXPECT_EQ(readAll(path), QByteArray("a,1,\nb,2,\nc,3,\n"));
}

TEST(AppendFile, SpecialTargetsAreRefused)
{
    const QString dir = TestSupport::makeTempDir("append");
    const QString fifo = dir + "/pipe";
    // Opening a pipe for writing normally blocks until a reader comes, and there is none here, so
    // the refusal has to come without such a wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case
    {
        QString path;
        const char *cause;
    };
    const Case cases[] = {{dir, "is a folder"}, {fifo, "not a regular file"}, {"/dev/null", "not a regular file"},
                          {dir + "/missing/rows.csv", "No such file"}, {QString(), "no file name"}};
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(AppendFile::appendWhole(c.path, "x\n", &error)) << qPrintable(c.path);
        EXPECT_TRUE(error.contains(c.cause)) << qPrintable(error);
    }
}

TEST(AppendFile, ARowTheDiskCannotTakeWholeIsCutOffAgain)
{
    const QString path = TestSupport::makeTempDir("append") + "/limited.csv";
    ASSERT_TRUE(AppendFile::appendWhole(path, "first,\n"));
    AppendFile file;
    ASSERT_TRUE(file.open(path));
    QString error;
    {
        // Room for three more bytes only: the system takes part of the row, then refuses.
        FileSizeLimit limit(10);
        // Without a working limit the append would succeed and the test would prove nothing.
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(file.append("second,\n", &error));
    }
    EXPECT_FALSE(error.isEmpty());
    // The file held 7 bytes and the limit is 10, so 3 of the row's 8 bytes could go in. They must
    // be gone again.
    EXPECT_EQ(readAll(path), QByteArray("first,\n"));
    // The file goes on with whole rows once there is room again.
    EXPECT_TRUE(file.append("third,\n"));
    // The file is read while still open, so a row must have reached it by the time append returns.
    EXPECT_EQ(readAll(path), QByteArray("first,\nthird,\n"));
    file.close();
    // A closed object refuses rows and does not open its file again.
    EXPECT_FALSE(file.append("closed,\n", &error));
}

TEST(AppendFile, ATornLastRowIsCutBackToTheLastLineEnd)
{
    const QString dir = TestSupport::makeTempDir("append-torn");
    const QByteArray longRow = QByteArray(10000, '7') + "\n";
    struct Case
    {
        const char *name;
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"whole rows", "a,1,\nb,2,\n", "a,1,\nb,2,\n"},
        {"torn second row", "a,1,\nb,2", "a,1,\n"},
        {"torn first row", "a,1", ""},
        // The line end lies more than one read block before the end.
        {"long torn row", "h\n" + longRow + QByteArray(9000, '8'), "h\n" + longRow},
        {"torn row without any line end", QByteArray(9000, '9'), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/rows.csv";
        QFile::remove(path);
        {
            // The inner scope closes the file, so its bytes are written out before AppendFile
            // opens it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.before), c.before.size());
        }
        AppendFile file;
        ASSERT_TRUE(file.open(path));
        QString error;
        // Comes before the first append, otherwise the torn "b,2" and the new "n,9," would run
        // together into one row.
        ASSERT_TRUE(file.trimTornRow(&error)) << error.toStdString();
        // For the torn second row, 8 bytes shrink to 5, so 3 are reported; a file of whole rows
        // reports 0.
        EXPECT_EQ(file.trimmedBytes(), c.before.size() - c.after.size());
        // The next row starts on a line of its own.
        ASSERT_TRUE(file.append("n,9,\n"));
        file.close();
        EXPECT_EQ(readAll(path), c.after + "n,9,\n");
    }
}

TEST(AppendFile, NumbersInTheGeneralFormatWithSixDigits)
{
    struct Case
    {
        double value;
        const char *text;
    };
    // The exponent form starts below 0.0001 and where the rounded value needs more than six
    // digits: 999999.5 rounds to 1000000 and becomes 1e+06, while 65535 stays plain. Negative zero
    // loses its sign.
    const Case cases[] = {
        {400.123, "400.123"},      {65535, "65535"},     {1.5e-05, "1.5e-05"},    {0.0, "0"},
        {-0.0, "0"},              {123456789.0, "1.23457e+08"}, {0.0001, "0.0001"}, {0.00001234567, "1.23457e-05"},
        {999999.5, "1e+06"},       {-2.5, "-2.5"},       {1e300, "1e+300"},
        {std::numeric_limits<double>::infinity(), "inf"}, {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
    };
    for (const Case &c : cases) {
        QByteArray out;
        appendGeneral6(out, c.value);
        EXPECT_EQ(out, QByteArray(c.text)) << c.value;
        // The same text as Qt's general format with six digits.
        EXPECT_EQ(QString::fromLatin1(out), QString::number(c.value, 'g', 6)) << c.value;
    }
}
