#include "fileformats/StdFileReader.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Records every pair handed over, as the device panel would store it.
struct RecordingSink : StandardFileSink
{
    struct Call
    {
        int kind;
        QVector<double> xs, ys;
        double area;
    };
    QVector<Call> calls;
    void replaceStandardPair(int kind, const QVector<double> &xs, const QVector<double> &ys, double area) override
    {
        calls.append({kind, xs, ys, area});
    }
};

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(TestSupport::makeTempDir("std")).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

struct LineCase
{
    const char *line;
    QVector<double> xs, ys;
    double area; // the area afterwards (starts at 7)
};

class StdFileReaderTest : public ::testing::Test
{
protected:
    // A fresh reader for each case, as each owner holds its own.
    StdFileReader fresh;
};

} // namespace

TEST_F(StdFileReaderTest, ParseLineTable)
{
    const std::vector<LineCase> cases = {
        {"500,0.25", {500}, {0.25}, 7},
        {"500 0.25", {500}, {0.25}, 7},
        {"500\t0.25\t7", {500}, {0.25}, 7},
        {"500  0.25", {500}, {0}, 7},        // two blanks: three fields, the middle one empty
        {"500, 0.25", {0}, {0.25}, 7},       // the blank split wins: "500," and "0.25"
        {"500,0.25,9", {500}, {0.25}, 7},
        {"1,2,3,4", {}, {}, 7},              // four fields
        {"500", {}, {}, 7},                  // a single number gives no field list
        {"", {}, {}, 7},
        {"#area", {}, {}, 7},                // no value: skipped, area kept
        {"#area 2.5", {}, {}, 2.5},
        {"#area,3", {}, {}, 3},
        {"#area\t4", {}, {}, 4},
        {"abc,def", {0}, {0}, 7},            // not numbers read as 0
        {"-1e3,1e-7", {-1000}, {1e-7}, 7},
    };
    for (const LineCase &c : cases) {
        StdFileReader reader;
        reader.area = 7;
        QVector<double> xs, ys;
        reader.parseLine(xs, ys, QString::fromUtf8(c.line));
        EXPECT_EQ(xs, c.xs) << c.line;
        EXPECT_EQ(ys, c.ys) << c.line;
        EXPECT_EQ(reader.area, c.area) << c.line;
    }
}

TEST_F(StdFileReaderTest, KindsFillTheirPairs)
{
    const QString path = writeFile("calibrate.txt", "#area 1\r\n500,0.25\r\n501,0.26\r\n\r\n");
    StdFileReader *reader = &fresh;
    EXPECT_EQ(reader->area, 1.0);
    for (int kind : {11, 21, 31, 33, 53}) {
        RecordingSink sink;
        EXPECT_TRUE(reader->loadCalibrationFile({path}, kind, &sink));
        ASSERT_EQ(sink.calls.size(), 1) << kind;
        EXPECT_EQ(sink.calls[0].kind, kind);
        EXPECT_EQ(sink.calls[0].xs, (QVector<double>{500, 501}));
        EXPECT_EQ(sink.calls[0].ys, (QVector<double>{0.25, 0.26}));
        EXPECT_EQ(sink.calls[0].area, 1.0);
    }
    // Other kinds read the file and change nothing.
    for (int kind : {0, 5, 12, 32, 61}) {
        RecordingSink sink;
        EXPECT_TRUE(reader->loadCalibrationFile({path}, kind, &sink));
        EXPECT_TRUE(sink.calls.isEmpty()) << kind;
    }
}

TEST_F(StdFileReaderTest, AreaKeptBetweenFiles)
{
    const QString withArea = writeFile("a.txt", "#area 2.5\n400,1\n");
    const QString without = writeFile("b.txt", "600\t3\n601\t4\n");
    StdFileReader *reader = &fresh;
    RecordingSink sink;
    reader->setSink(&sink);
    EXPECT_TRUE(reader->loadCalibrationFile({withArea}, 31));
    EXPECT_TRUE(reader->loadCalibrationFile({without, withArea}, 31)); // only the first path is read
    ASSERT_EQ(sink.calls.size(), 2);
    EXPECT_EQ(sink.calls[1].xs, (QVector<double>{600, 601}));
    EXPECT_EQ(sink.calls[1].area, 2.5);
    reader->setSink(nullptr);
}

TEST_F(StdFileReaderTest, UnreadableFileEmptiesThePair)
{
    const QString folder = TestSupport::makeTempDir("std");
    RecordingSink sink;
    StdFileReader *reader = &fresh;
    EXPECT_FALSE(reader->loadCalibrationFile({QDir(folder).filePath("missing.txt")}, 11, &sink));
    EXPECT_FALSE(reader->loadCalibrationFile({folder}, 21, &sink)); // a folder is no file
    ASSERT_EQ(sink.calls.size(), 2);
    EXPECT_TRUE(sink.calls[0].xs.isEmpty());
    EXPECT_TRUE(sink.calls[1].ys.isEmpty());
    // An empty list reads nothing and touches no pair.
    EXPECT_FALSE(reader->loadCalibrationFile({}, 11, &sink));
    EXPECT_EQ(sink.calls.size(), 2);
    // Without any sink the reader still reads and answers.
    const QString path = writeFile("c.txt", "1,2\n");
    EXPECT_TRUE(reader->loadCalibrationFile({path}, 11));
}

TEST_F(StdFileReaderTest, Utf8AndUntrimmedInnerSpace)
{
    // Leading and trailing blanks and tabs go; a BOM-free UTF-8 comment line is just skipped.
    const QString path = writeFile("d.txt", "  \t500,0.5 \t\n#标定\n");
    RecordingSink sink;
    EXPECT_TRUE(fresh.loadCalibrationFile({path}, 11, &sink));
    ASSERT_EQ(sink.calls.size(), 1);
    EXPECT_EQ(sink.calls[0].xs, (QVector<double>{500}));
    EXPECT_EQ(sink.calls[0].ys, (QVector<double>{0.5}));
}
