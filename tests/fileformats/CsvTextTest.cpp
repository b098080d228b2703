/*
 * Feeds lines, files, tables and dialog answers to the shared FileReaderManager and checks what it
 * parses, builds and writes. The import tests go from single lines up to whole CSV files in a
 * temporary folder; the export tests run from a table in memory to text and then to a file whose
 * path a scripted dialog supplies. A test that expects a save to work must queue its path before
 * the call. Many out parameters start with marker values, which tells an output left alone from
 * one that was emptied.
 */
#include "ui/fileformats/FileReaderManager.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

namespace {

using Matrix = QVector<QVector<double>>;

// The manager reaches dialogs through the global Prompter instance. The scripted one is a member
// and dies with the fixture, so TearDown has to take it out again or the global pointer would
// dangle.
class CsvText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prompter::setInstance(&prompter);
        manager = FileReaderManager::getInstance();
        dir = TestSupport::makeTempDir("csv");
    }
    void TearDown() override { Prompter::setInstance(nullptr); }

    ScriptedPrompter prompter;
    FileReaderManager *manager = nullptr;
    QString dir;
};

} // namespace

TEST_F(CsvText, ParseXYLineTable)
{
    struct Case { const char *line; bool added; double x, y; };
    const Case cases[] = {
        {"532.1,1200", true, 532.1, 1200},
        {"532.1 1200", true, 532.1, 1200},
        {"532.1\t1200", true, 532.1, 1200},
        {"532.1, 1200", false, 0, 0},        // the blank split wins: "532.1," is no number
        {"532.1  1200", false, 0, 0},        // two blanks: three fields
        {"1 2 3", false, 0, 0},
        {"1,2,3", false, 0, 0},
        {"", false, 0, 0},
        {"5321200", false, 0, 0},
        {"100,-20000", true, 100, -10000},
        {"100,70000", true, 100, 70000},
        {"100,-10000", true, 100, -10000},
        {"100,-9999.5", true, 100, -9999.5},
        {"abc,def", false, 0, 0},            // a caption, not a point at 0
        {"Raman Shift,Count", false, 0, 0},
        {"1,nan", false, 0, 0},
        {"1,", false, 0, 0},
        {" 7 ,8", false, 0, 0},              // blanks split first: three fields
        {"532.1,1200\r\n", true, 532.1, 1200},
        {"532.1 1200\r\n", true, 532.1, 1200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Each vector already holds one marker. An accepted line must append, so its point is at
        // index 1; a refused line must leave both vectors as they were, never x alone filled.
        QVector<double> xs{-1}, ys{-2};
        EXPECT_EQ(manager->parseXYLine(xs, ys, QString::fromUtf8(c.line)), c.added);
        if (!c.added) {
            EXPECT_EQ(xs, QVector<double>{-1});
            EXPECT_EQ(ys, QVector<double>{-2});
            continue;
        }
        ASSERT_EQ(xs.size(), 2);
        ASSERT_EQ(ys.size(), 2);
        EXPECT_DOUBLE_EQ(xs[1], c.x);
        EXPECT_DOUBLE_EQ(ys[1], c.y);
    }
}

TEST_F(CsvText, ClampIntensityIsAFloorAtMinus10000)
{
    // Only the lower end is bounded: -10000.5 becomes -10000, while 65536 and 1e12 pass unchanged.
    const struct { double in, out; } cases[] = {
        {-20000, -10000}, {-10000.5, -10000}, {-10000, -10000}, {-9999, -9999}, {0, 0},
        {65535, 65535}, {65536, 65536}, {70000, 70000}, {1e12, 1e12},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(manager->clampIntensity(c.in), c.out) << c.in;
}

TEST_F(CsvText, ReadCsvFileOrientations)
{
    // A ragged file with a caption, a blank line, a tab, CR LF and no final line end.
    const QString path = dir + "/ragged.csv";
    ASSERT_TRUE(writeBytes(path, "Wavelength,Count\r\n500,10\n501,12,7\n\n502\t-20000\r\n503"));
    Matrix byColumn;
    ASSERT_TRUE(manager->readCsvFile(path, byColumn, 1));
    // Column mode closes up the gaps: the 7 belongs to the line of 501 but stands at index 0 of
    // the third column, and the second column has three values beside four in the first. Equal
    // indexes mean the same line only while no earlier line was short.
    const Matrix columns{{500, 501, 502, 503}, {10, 12, -10000}, {7}};
    EXPECT_EQ(byColumn, columns);

    Matrix byLine;
    ASSERT_TRUE(manager->readCsvFile(path, byLine, 0));
    const Matrix rows{{500, 10}, {501, 12, 7}, {502, -10000}, {503}};
    EXPECT_EQ(byLine, rows);

    // A mode that is neither 0 nor 1 still counts as success, but the matrix comes back empty.
    Matrix other{{1, 2}};
    ASSERT_TRUE(manager->readCsvFile(path, other, 5));
    EXPECT_TRUE(other.isEmpty());
}

TEST_F(CsvText, ReadCsvFileWorkedExample)
{
    const QString path = dir + "/spec.csv";
    ASSERT_TRUE(writeBytes(path, "Wavelength,Count\n500,10\n501,12\n"));
    Matrix m;
    ASSERT_TRUE(manager->readCsvFile(path, m, 1));
    // The caption is skipped, not read as zeros.
    EXPECT_EQ(m, (Matrix{{500, 501}, {10, 12}}));
}

TEST_F(CsvText, ReadCsvFileSkipsBlankLinesAndKeepsEmptyFieldsOfNumberLines)
{
    const QString path = dir + "/blank.csv";
    // The table writer's lines end in a comma: that empty field reads as 0.
    ASSERT_TRUE(writeBytes(path, "PIXEL,a,\n1,2,\n\n3,4,\n , \n"));
    Matrix m;
    ASSERT_TRUE(manager->readCsvFile(path, m, 1));
    // "1,2," gives 1, 2 and 0, "3,4," gives 3, 4 and 0, hence the third column. The line " , "
    // adds nothing: read as two zeros it would have lengthened the first two columns.
    EXPECT_EQ(m, (Matrix{{1, 3}, {2, 4}, {0, 0}}));
}

TEST_F(CsvText, ReadCsvFileWithoutNumbersFails)
{
    QByteArray garbage(4096, '\0');
    // A fixed seed gives the same bytes on every run. The byte is taken from the top because the
    // low bits of such a generator repeat after short periods.
    quint32 state = 777;
    for (char &c : garbage) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    const struct { const char *why; QByteArray bytes; } cases[] = {
        {"empty", ""},
        {"caption only", "Wavelength,Count\n"},
        {"binary garbage", garbage},
        {"NUL bytes", QByteArray(4096, '\0')},
        {"text", "this is, not\na table, of numbers\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = dir + "/bad.csv";
        ASSERT_TRUE(writeBytes(path, c.bytes));
        Matrix m{{9}};
        EXPECT_FALSE(manager->readCsvFile(path, m, 1));
        EXPECT_TRUE(m.isEmpty());
        EXPECT_TRUE(manager->lastError().contains("holds no line of numbers")) << manager->lastError().toStdString();
    }
    // A plain open of a pipe for reading waits for a writer, and there is none here: the reader
    // has to refuse the pipe without waiting, or the test would hang.
    const QString fifo = dir + "/pipe.csv";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Matrix m;
    EXPECT_FALSE(manager->readCsvFile(fifo, m, 1));
}

TEST_F(CsvText, ReadCsvFileRefusals)
{
    const QString upper = dir + "/data.CSV";
    ASSERT_TRUE(writeBytes(upper, "1,2\n"));
    // The upper-case suffix is refused before the matrix is touched, so the old 9 stays.
    Matrix untouched{{9}};
    EXPECT_FALSE(manager->readCsvFile(upper, untouched, 1));
    EXPECT_EQ(untouched, Matrix{{9}});

    // Here the suffix is accepted and the file is missing: the call fails too, but the matrix is
    // emptied.
    Matrix emptied{{9}};
    EXPECT_FALSE(manager->readCsvFile(dir + "/missing.csv", emptied, 1));
    EXPECT_TRUE(emptied.isEmpty());
}

TEST_F(CsvText, ReadCsvFileSkipsAByteOrderMark)
{
    const QString path = dir + "/bom.csv";
    // The literal is split after \xBF because a hex escape takes in all hex digits that follow and
    // would swallow the 500.
    ASSERT_TRUE(writeBytes(path, "\xEF\xBB\xBF" "500,10\n"));
    Matrix m;
    ASSERT_TRUE(manager->readCsvFile(path, m, 0));
    EXPECT_EQ(m, (Matrix{{500, 10}}));
}

TEST_F(CsvText, BuildSpectrumTableGolden)
{
    QString text;
    // Spectra are passed one by one but written as columns: {10, 20} goes under a, and the line of
    // x = 2 takes the second value of each spectrum, 20 and 40.
    ASSERT_TRUE(manager->buildSpectrumTable(0, {"a", "b"}, {1, 2}, {{10, 20}, {30, 40}}, text));
    EXPECT_EQ(text, "WAVELENGTH,a,b,\n1,10,30,\n2,20,40,\n");

    // The kind picks the heading of the x column, and -1 is a valid kind. Values get six
    // significant digits: 532.125 fits, 1234567 becomes 1.23457e+06.
    const struct { int kind; const char *word; } words[] = {{-1, "PIXEL"}, {0, "WAVELENGTH"}, {1, "RAMAN"}};
    for (const auto &w : words) {
        ASSERT_TRUE(manager->buildSpectrumTable(w.kind, {"s"}, {532.125}, {{1234567}}, text));
        EXPECT_EQ(text, QString(w.word) + ",s,\n532.125,1.23457e+06,\n");
    }
    // A longer spectrum gives only the values that have an x.
    ASSERT_TRUE(manager->buildSpectrumTable(0, {"a"}, {1}, {{10, 20}}, text));
    EXPECT_EQ(text, "WAVELENGTH,a,\n1,10,\n");
}

TEST_F(CsvText, BuildSpectrumTableRefusals)
{
    // A spectrum may be longer than x, but a shorter one is refused: {3} has no value for x = 2.
    struct Case { const char *why; int kind; QStringList names; QVector<double> x; Matrix spectra; };
    const Case cases[] = {
        {"names differ from spectra", 0, {"a"}, {1, 2}, {{1, 2}, {3, 4}}},
        {"no spectra", 0, {}, {1, 2}, {}},
        {"empty x", 0, {"a"}, {}, {{1}}},
        {"kind below -1", -2, {"a"}, {1}, {{1}}},
        {"kind above 1", 2, {"a"}, {1}, {{1}}},
        {"spectrum shorter than x", 0, {"a", "b"}, {1, 2}, {{1, 2}, {3}}},
    };
    for (const Case &c : cases) {
        QString text = "untouched";
        EXPECT_FALSE(manager->buildSpectrumTable(c.kind, c.names, c.x, c.spectra, text)) << c.why;
        EXPECT_EQ(text, "untouched") << c.why;
    }
}

TEST_F(CsvText, SaveSpectrumTableWritesTheChosenFile)
{
    const QString target = dir + "/table.csv";
    // The old content is longer than the new table, so a write that did not cut the file would
    // leave a tail and fail the comparison.
    ASSERT_TRUE(writeBytes(target, "old content that is longer than the table\n"));
    prompter.pathAnswers << target;
    ASSERT_TRUE(manager->saveSpectrumTable(1, {"样品"}, {100, 200}, {{5, 6}}, "CSV File(*.csv)"));
    EXPECT_EQ(readBytes(target), QString::fromUtf8("RAMAN,样品,\n100,5,\n200,6,\n").toUtf8());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "save");
}

TEST_F(CsvText, SaveWithCancelledDialogFails)
{
    // No path is queued, which stands for a cancelled dialog; each call still asks once.
    EXPECT_FALSE(manager->saveSpectrumTable(0, {"a"}, {1}, {{1}}, "CSV File(*.csv)"));
    EXPECT_FALSE(manager->saveTextFile("text", "TXT File(*.txt)"));
    EXPECT_EQ(prompter.prompts.size(), 2);
}

TEST_F(CsvText, UnbuildableTableAsksNothing)
{
    // Kind 3 has no heading. The table is checked before the dialog opens, so nobody picks a path
    // for nothing.
    EXPECT_FALSE(manager->saveSpectrumTable(3, {"a"}, {1}, {{1}}, "CSV File(*.csv)"));
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(CsvText, SaveTextFileWritesUtf8AndReplacesTheOldFile)
{
    const QString target = dir + "/note.txt";
    ASSERT_TRUE(writeBytes(target, "a much longer old text that must disappear entirely"));
    prompter.pathAnswers << target;
    ASSERT_TRUE(manager->saveTextFile(QString::fromUtf8("拉曼位移,Count\n1,2\n"), "TXT File(*.txt)"));
    EXPECT_EQ(readBytes(target), QByteArray("\xE6\x8B\x89\xE6\x9B\xBC\xE4\xBD\x8D\xE7\xA7\xBB,Count\n1,2\n"));

    prompter.pathAnswers << dir + "/no-such-folder/note.txt";
    EXPECT_FALSE(manager->saveTextFile("x", "TXT File(*.txt)"));
}

// The program's own text layouts, read line by line (with their line ends) as the import does.
TEST_F(CsvText, SpectrumTextLayoutsThroughTheLineParser)
{
    // headerLines is the number of lines to skip before the first point. The closing line of the
    // second layout does reach the parser and must add nothing; split at its blanks it has four
    // fields.
    const struct { const char *layout; QByteArray text; int headerLines; } fixtures[] = {
        {"SpectrumCsv", "Raman Shift,Count\n200,1000\n201.5,1500.25\n203,-20000\n", 1},
        {"SpectrumTxt CR LF",
         "##NAME:S1\r\n##X_AXIS:Raman Shift(cm-1)\r\n##Y_AXIS:ORIGINAL\r\n##DATE:2024-05-06\r\n##TIME:14:03:22\r\n"
         "##LASERLENGTH:\r\n##LASERLEVEL:300\r\n##INTGRTIME:1000\r\n##>>>>>Begin Processed Spectral Data<<<<<\r\n"
         "200,1000\r\n201.5,1500.25\r\n203,-20000\r\n##>>>>>End Processed Spectral Data<<<<<",
         9},
    };
    for (const auto &f : fixtures) {
        SCOPED_TRACE(f.layout);
        const QString path = dir + "/fixture.txt";
        ASSERT_TRUE(writeBytes(path, f.text));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QVector<double> xs, ys;
        for (int line = 0; !file.atEnd(); ++line) {
            const QString text = QString::fromUtf8(file.readLine());
            if (line >= f.headerLines)
                manager->parseXYLine(xs, ys, text);
        }
        EXPECT_EQ(xs, (QVector<double>{200, 201.5, 203}));
        // The -20000 of both layouts comes back as -10000, because the line parser applies the
        // intensity floor.
        EXPECT_EQ(ys, (QVector<double>{1000, 1500.25, -10000}));
    }
}
