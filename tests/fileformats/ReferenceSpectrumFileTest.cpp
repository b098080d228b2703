/*
 * Checks the binary file for a vector of doubles, a 4-byte little-endian count followed by 8-byte
 * values, and the text forms of double and integer vectors. Files go through a write and a read,
 * and numpy and Python's own formatting serve as independent judges of layout and text. Two rules
 * run through the file tests: a failed read leaves the output vector empty, and a failed write
 * leaves what was on disk as it was.
 */
#include "FileSizeLimit.h"
#include "fileformats/ReferenceSpectrumFile.h"
#include "TestSupport.h"
#include "fileformats/VectorText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>

// ---- reference spectrum files -------------------------------------------------------

TEST(ReferenceSpectrumFile, TheWorkedExampleIsTwentyBytes)
{
    // The folders sub and dir do not exist yet, so the write has to create them.
    const QString path = TestSupport::makeTempDir("ref") + "/sub/dir/trans-whiteboard.vt";
    ASSERT_TRUE(writeDoubleVectorFile(path, {1.5, -2}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Count 2 in 4 bytes, then 1.5 (3ff8...) and -2 (c000...) with their lowest byte first: 4 + 2
    // * 8 = 20 bytes.
    EXPECT_EQ(bytes.toHex(), QByteArray("02000000"
                                        "000000000000f83f"
                                        "00000000000000c0"));
    QVector<double> back;
    ASSERT_TRUE(readDoubleVectorFile(path, back));
    EXPECT_EQ(back, QVector<double>({1.5, -2}));
}

TEST(ReferenceSpectrumFile, LayoutAgreesWithNumpyBothWays)
{
    const QString dir = TestSupport::makeTempDir("ref-numpy");
    const QVector<double> ours = {0.0, -1e-300, 3.141592653589793, 65535.0, 1e300, -0.5, 532.123456789};
    ASSERT_TRUE(writeDoubleVectorFile(dir + "/ours.vt", ours));

    bool ok = false;
    // The script reads our file and writes one of its own. It prints the stored count, the number
    // of doubles found after it, and each value through repr, which gives enough digits to restore
    // the exact double; that is why the comparison below can be for equality.
    const QString out = TestSupport::runPython(
        "import sys, numpy as np\n"
        "raw = np.fromfile(sys.argv[1], dtype='<i4', count=1)\n"
        "vals = np.fromfile(sys.argv[1], dtype='<f8', offset=4)\n"
        "print(int(raw[0]), len(vals), ' '.join(repr(float(v)) for v in vals))\n"
        "theirs = np.array([2.5, -7.25, 1e-9, 4096.0], dtype='<f8')\n"
        "with open(sys.argv[2], 'wb') as f:\n"
        "    np.array([len(theirs)], dtype='<i4').tofile(f)\n"
        "    theirs.tofile(f)\n",
        {dir + "/ours.vt", dir + "/theirs.vt"}, &ok);
    ASSERT_TRUE(ok);
    const QStringList fields = out.trimmed().split(' ');
    // Two counts and seven values make nine fields; the loop below indexes them on that promise.
    ASSERT_EQ(fields.size(), 2 + ours.size());
    EXPECT_EQ(fields[0].toInt(), ours.size());
    EXPECT_EQ(fields[1].toInt(), ours.size());
    for (int i = 0; i < ours.size(); ++i)
        EXPECT_EQ(fields[2 + i].toDouble(), ours[i]) << i;

    QVector<double> theirs;
    ASSERT_TRUE(readDoubleVectorFile(dir + "/theirs.vt", theirs));
    EXPECT_EQ(theirs, QVector<double>({2.5, -7.25, 1e-9, 4096.0}));
}

TEST(ReferenceSpectrumFile, DamagedFilesAreRefused)
{
    const QString dir = TestSupport::makeTempDir("ref-bad");
    // The count must be positive and the bytes must cover it: 3 announces 24 bytes where 16
    // follow. ffffff7f is 2147483647 values, about 16 GiB, so the count has to be checked against
    // the file size before memory is taken, without overflowing in 32 bits.
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"count zero", QByteArray::fromHex("00000000")},
        {"count negative", QByteArray::fromHex("ffffffff") + QByteArray(8, '\0')},
        {"shorter than announced", QByteArray::fromHex("03000000") + QByteArray(16, '\0')},
        {"huge count", QByteArray::fromHex("ffffff7f") + QByteArray(8, '\0')},
        {"no count", QByteArray::fromHex("0100")},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        const QString path = dir + "/" + QString(c.name).replace(' ', '_');
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // Starts with a value, so that an empty vector afterwards proves the reader cleared it.
        QVector<double> values{42.0};
        EXPECT_FALSE(readDoubleVectorFile(path, values)) << c.name;
        EXPECT_TRUE(values.isEmpty()) << c.name;
    }
    QVector<double> values{1.0};
    EXPECT_FALSE(readDoubleVectorFile(dir + "/missing.vt", values));
    EXPECT_TRUE(values.isEmpty());
}

TEST(ReferenceSpectrumFile, TrailingBytesAreIgnored)
{
    const QString path = TestSupport::makeTempDir("ref-trail") + "/t.vt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One value, 1.0, and four more bytes. A file longer than its count is accepted, unlike one
    // that is shorter.
    file.write(QByteArray::fromHex("01000000000000000000f03f") + "junk");
    file.close();
    QVector<double> values;
    ASSERT_TRUE(readDoubleVectorFile(path, values));
    EXPECT_EQ(values, QVector<double>({1.0}));
}

TEST(ReferenceSpectrumFile, AFailedWriteLeavesTheOldFile)
{
    const QString path = TestSupport::makeTempDir("ref-keep") + "/keep.vt";
    ASSERT_TRUE(writeDoubleVectorFile(path, {7.0}));
    // An empty vector is refused, in line with the reader, which does not accept a count of zero.
    EXPECT_FALSE(writeDoubleVectorFile(path, {}));
    QVector<double> values;
    ASSERT_TRUE(readDoubleVectorFile(path, values));
    EXPECT_EQ(values, QVector<double>({7.0}));
    // A folder where the file should be cannot be written over.
    const QString blocked = TestSupport::makeTempDir("ref-blocked") + "/is-a-folder.vt";
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_FALSE(writeDoubleVectorFile(blocked, {1.0}));
}

TEST(ReferenceSpectrumFile, PipeTargetIsRefusedBothWays)
{
    const QString dir = TestSupport::makeTempDir("ref-pipe");
    const QString fifo = dir + "/pipe.vt";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(writeDoubleVectorFile(fifo, {1.0, 2.0}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    // A write that renames a finished file into place would succeed and put a regular file where
    // the pipe was, so the type is checked too.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    QVector<double> values{9};
    EXPECT_FALSE(readDoubleVectorFile(fifo, values));
    EXPECT_TRUE(values.isEmpty());
    // QDir::System is needed for the pipe to be listed at all. A single entry also shows that no
    // temporary file stayed behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{"pipe.vt"});
}

TEST(ReferenceSpectrumFile, WriteCutShortKeepsTheOldFile)
{
    const QString dir = TestSupport::makeTempDir("ref-full");
    const QString path = dir + "/keep.vt";
    ASSERT_TRUE(writeDoubleVectorFile(path, {7.0}));
    bool written = true;
    {
        // 2000 values need 4 + 16000 bytes, well over the 4096 allowed, so the write fails
        // partway. The limit lives in its own block and is gone before the old file is read back.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        written = writeDoubleVectorFile(path, QVector<double>(2000, 1.5));
    }
    EXPECT_FALSE(written);
    QVector<double> values;
    ASSERT_TRUE(readDoubleVectorFile(path, values));
    EXPECT_EQ(values, QVector<double>({7.0}));
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"keep.vt"});
}

// ---- vector text ------------------------------------------------------------------------

TEST(VectorText, DoublesMatchPrintfG)
{
    // The values lie on both sides of the points where %g changes its form: 123456 stays as it is,
    // 1234567 becomes 1.23457e+06, 0.0001 stays and 0.00001 becomes 1e-05.
    const QVector<QVector<double>> cases = {
        {785, 0.000123456789},
        {532.123, 1.5e6, -0.0, 1e-5, 123456, 1234567, 0.1 + 0.2},
        {1e100, -2.5e-300, 99999.95, 999999.5, 0.0001, 0.00001},
        {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()},
        {3},
    };
    for (const auto &values : cases) {
        QStringList reprs;
        // The script evaluates its arguments, and a bare inf is not a Python name. Other values
        // get 17 digits after the point, enough to restore the same double.
        for (double v : values)
            reprs << (std::isinf(v) ? (v > 0 ? "float('inf')" : "float('-inf')") : QString::number(v, 'e', 17));
        bool ok = false;
        const QString expected = TestSupport::runPython(
            "import sys\n"
            "vals = [eval(a) for a in sys.argv[1:]]\n"
            "print('[' + ','.join('%g' % v for v in vals) + ']')\n",
            reprs, &ok).trimmed();
        ASSERT_TRUE(ok);
        EXPECT_EQ(vectorDoubleToString(values), expected);
    }
    EXPECT_EQ(vectorDoubleToString({785, 0.000123456789}), "[785,0.000123457]");
    // Nothing in gives an empty string, not a pair of brackets.
    EXPECT_EQ(vectorDoubleToString({}), "");
}

TEST(VectorText, Integers)
{
    EXPECT_EQ(vectorIntToString({1, 2, 3}), "[1,2,3]");
    EXPECT_EQ(vectorIntToString({-7}), "[-7]");
    // The smallest int has no positive counterpart, so code that negates before printing would
    // overflow here.
    EXPECT_EQ(vectorIntToString({std::numeric_limits<int>::min(), 0}), "[-2147483648,0]");
    EXPECT_EQ(vectorIntToString({}), "");
}
