/*
 * Checks how JcampDx turns labels and data lines into x and y vectors, and which files it refuses
 * with which cause. Most tests hand a short text to read() or failure(), which write it to a file
 * of its own and load that into a new object; others write a spectrum with JcampDx itself and read
 * it back. Three rules run through them: a load appends to the points held, a label already there
 * keeps its value, and a failed load changes neither points nor labels.
 */
#include "fileformats/JcampDx.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <map>

#include <sys/stat.h>

namespace {

class JcampReader : public ::testing::Test
{
protected:
    void SetUp() override { dir = TestSupport::makeTempDir("jcamp-read"); }

    // Writes the text as the file and reads it into a fresh object.
    JcampDx read(const QByteArray &text)
    {
        // The counter gives every text its own file, so a test may call read() and failure()
        // repeatedly without one text replacing another.
        const QString path = dir + "/f" + QString::number(++count) + ".jdx";
        EXPECT_TRUE(writeBytes(path, text));
        JcampDx file;
        EXPECT_TRUE(file.readFile(path.toStdWString())) << file.errorString();
        return file;
    }

    // Reads a file that must fail; the cause, or "read" when it did not fail.
    std::string failure(const QByteArray &text)
    {
        const QString path = dir + "/f" + QString::number(++count) + ".jdx";
        EXPECT_TRUE(writeBytes(path, text));
        JcampDx file;
        // Filled before the load, so that points or labels leaking out of a failed read show up.
        file.x = {-1};
        file.y = {-2};
        file.labels["TITLE"] = "kept";
        if (file.readFile(path.toStdWString()))
            return "read";
        // Nothing is half-read: the object is as it was.
        EXPECT_EQ(file.x, std::vector<double>{-1});
        EXPECT_EQ(file.y, std::vector<double>{-2});
        EXPECT_EQ(file.labels, (std::map<std::string, std::string>{{"TITLE", "kept"}}));
        EXPECT_FALSE(file.errorString().empty());
        return file.errorString();
    }

    QString dir;
    int count = 0;
};

using Points = std::vector<std::pair<double, double>>;

// Pairs x with y so that a test can compare a whole spectrum at once. Unequal lengths fail the
// test, and the loop then stops at the shorter vector instead of reading past its end.
Points points(const JcampDx &file)
{
    EXPECT_EQ(file.x.size(), file.y.size());
    Points out;
    for (std::size_t i = 0; i < file.x.size() && i < file.y.size(); ++i)
        out.emplace_back(file.x[i], file.y[i]);
    return out;
}

} // namespace

TEST_F(JcampReader, LabelLines)
{
    // present says whether the key must be in the map at all. An empty value or one with a second
    // = stores no label, $$ starts a comment, and leading blanks go while tabs stay. A value of
    // blanks only is kept as it is, unlike an empty one.
    struct Case { const char *line; const char *key; bool present; const char *value; };
    const Case cases[] = {
        {"##TITLE=a=b", "TITLE", false, ""},
        {"##TITLE=", "TITLE", false, ""},
        {"##TITLE=  spaced name", "TITLE", true, "spaced name"},
        {"##TITLE=x $$ comment", "TITLE", true, "x"},
        {"##  TITLE  =\tv\t", "TITLE", true, "\tv\t"},
        {"##TITLE=   ", "TITLE", true, "   "},
        {"##=value", "", true, "value"},
        {"#TITLE=one", "TITLE", false, ""},
        {"##TITLE==b", "TITLE", false, ""},
        {"##$$TITLE=hidden", "TITLE", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The block behind the label makes the file loadable whatever becomes of the label, so
        // each case can expect one point.
        const JcampDx file = read(QByteArray(c.line) + "\n##XYPOINTS=(XY..XY)\n1,2\n##END=\n");
        const auto it = file.labels.find(c.key);
        EXPECT_EQ(it != file.labels.end(), c.present);
        if (c.present && it != file.labels.end()) {
            EXPECT_EQ(it->second, c.value);
        }
        EXPECT_EQ(file.x.size(), 1u);
    }
}

TEST_F(JcampReader, FirstLabelValueStays)
{
    const JcampDx file = read("##TITLE=one\n##TITLE=two\n##XYDATA=(X++(Y..Y))\n1 2\n");
    EXPECT_EQ(file.labels.at("TITLE"), "one");
}

TEST_F(JcampReader, LabelNamesCompareWithoutBlanksDashesSlashesUnderscoresAndCase)
{
    // A LINK-style file whose labels are written with blanks around them.
    const JcampDx file = read("## TITLE = linked\n## DATA-TYPE = LINK\n##Data_Type=second\n## BLOCK-ID = 1\n"
                              "## X UNITS = nm\n## NPOINTS = 2\n## XYDATA = (XY..XY)\n1, 2\n3, 4\n## END =\n");
    // DATA-TYPE and Data_Type are one label, stored under the spelling DATA TYPE. The second line
    // comes too late, so LINK stays.
    EXPECT_EQ(file.labels.at("TITLE"), "linked");
    EXPECT_EQ(file.labels.at("DATA TYPE"), "LINK");
    EXPECT_EQ(file.labels.at("BLOCK_ID"), "1");
    EXPECT_EQ(file.getXUnits(), "nm");
    EXPECT_EQ(file.labels.at("XYDATA"), "(XY..XY)");
    EXPECT_EQ(points(file), (Points{{1, 2}, {3, 4}}));

    const JcampDx lower = read("##xydata=(X++(Y..Y))\n100 200\n");
    EXPECT_EQ(points(lower), (Points{{100, 200}}));
    EXPECT_EQ(lower.labels.count("XYDATA"), 1u);
    // A label of the program's own that is no standard name keeps its spelling.
    const JcampDx own = read("##$My_Note = a\n##XYDATA=(X++(Y..Y))\n1 2\n");
    EXPECT_EQ(own.labels.at("$My_Note"), "a");
}

TEST_F(JcampReader, DataLines)
{
    struct Case { const char *why; const char *factors; const char *line; Points want; };
    const double d = 2.5;
    // With the factors 0.5 and 10 the line "400 1 2" gives (200, 10) and (202.5, 20): XFACTOR
    // scales the x at the head of the line but not the DELTAX step.
    const Case cases[] = {
        {"several Y", "", "100 200 300 400", {{100, 200}, {100 + d, 300}, {100 + 2 * d, 400}}},
        {"factors", "##XFACTOR=0.5\n##YFACTOR=10\n", "400 1 2", {{200, 10}, {200 + d, 20}}},
        {"two blanks", "", "100  200", {{100, 200}}},
        {"tab", "", "100\t200", {{100, 200}}},
        {"comment after the values", "", "100 200 $$ note", {{100, 200}}},
        {"comma after x", "", "100.5, 2000", {{100.5, 2000}}},
        {"semicolons", "", "1;2", {{1, 2}}},
        {"blanks around", "", "   7 8   ", {{7, 8}}},
        {"exponents and signs", "", "+1e2 -5E-1 .25 3.", {{100, -0.5}, {100 + d, 0.25}, {100 + 2 * d, 3}}},
        // Lines without a value give no point, and then the block holds none.
        {"one field", "", "42", {}},
        {"empty", "", "", {}},
        {"comment line", "", "$$ no of bytes = 5", {}},
        {"indented comment line", "", "  $$x 1 2", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray text = QByteArray("##TITLE=t\n##DELTAX=2.5\n") + c.factors + "##XYDATA=(X++(Y..Y))\n" + c.line +
                                "\n##END=\n";
        if (c.want.empty()) {
            EXPECT_EQ(failure(text), "file holds no points");
            continue;
        }
        const JcampDx file = read(text);
        const Points got = points(file);
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].first, c.want[i].first) << i;
            EXPECT_DOUBLE_EQ(got[i].second, c.want[i].second) << i;
        }
    }
}

TEST_F(JcampReader, CompressedFormsFailClearly)
{
    // Worked examples of the compressed data forms, which the reader does not decode.
    const char *lines[] = {
        "4000A1B2C3",          // SQZ without blanks
        "4000 A1 B2",          // SQZ with blanks
        "4000 A1J2K3",         // DIF
        "4000 1000 S3",        // DUP
        "3978 +10155+10155-3", // PAC
        "3978+10155+10155",    // PAC without blanks
        "4000 @",              // SQZ zero
        "4000 10 %",           // DIF zero
    };
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(failure(QByteArray("##TITLE=t\n##DELTAX=-1\n##XYDATA=(X++(Y..Y))\n4000 10 20\n") + line + "\n"),
                  "compressed JCAMP-DX data is not supported (line 5)");
    }
    // The plain form of the same values reads.
    const JcampDx plain = read("##DELTAX=-1\n##XYDATA=(X++(Y..Y))\n4000 10 20\n");
    EXPECT_EQ(points(plain), (Points{{4000, 10}, {3999, 20}}));
}

TEST_F(JcampReader, DamagedFilesFailWithTheirCause)
{
    struct Case { const char *why; QByteArray text; std::string cause; };
    // The spacing check worked out: 100 to 110 in 6 points is a step of 10 / 5 = 2. The second
    // line starts at the fourth point, so 106 is due and 107.5 is off by 1.5, more than the 1
    // allowed. In the two-block text the second block steps by 1 and has used 10 to 13 when 14 is
    // due, so 16 fails.
    const Case cases[] = {
        {"empty file", "", "the file holds no XYDATA or XYPOINTS data"},
        {"labels only", "##TITLE=t\n##END=\n", "the file holds no XYDATA or XYPOINTS data"},
        {"block without points", "##XYDATA=(X++(Y..Y))\n##END=\n", "file holds no points"},
        {"fewer points than NPOINTS", "##NPOINTS=4\n##XYDATA=(X++(Y..Y))\n1 2 3\n", "file holds 2 of 4 points"},
        {"more points than NPOINTS", "##NPOINTS=1\n##XYDATA=(XY..XY)\n1,2 3,4\n##END=\n", "file holds 2 of 1 points"},
        {"second block short",
         "##NPOINTS=1\n##XYDATA=(XY..XY)\n1,2\n##END=\n##NPOINTS=2\n##XYDATA=(XY..XY)\n1,2\n##END=\n",
         "block 2 holds 1 of 2 points"},
        {"not a number", "##XYDATA=(X++(Y..Y))\n1 2 ?\n", "line 2: \"?\" is not a number"},
        // Values printed from a failed computation: their letters are no compression.
        {"nan", "##XYDATA=(X++(Y..Y))\n1 2 nan\n",
         "line 2: \"nan\" is not a number (NaN or infinity): a spectrum holds finite values only"},
        {"signed NaN in a pair", "##XYDATA=(XY..XY)\n1,-NaN\n",
         "line 2: \"-NaN\" is not a number (NaN or infinity): a spectrum holds finite values only"},
        {"infinity", "##XYDATA=(X++(Y..Y))\n1 inf\n",
         "line 2: \"inf\" is not a number (NaN or infinity): a spectrum holds finite values only"},
        {"half a pair", "##XYPOINTS=(XY..XY)\n1,2 3\n", "line 2: an x value without its y value"},
        {"unsupported table", "##XYDATA=(XYW..XYW)\n1 2 3\n", "line 1: the data table form \"(XYW..XYW)\" is not supported"},
        {"count that is no count", "##NPOINTS=many\n##XYDATA=(X++(Y..Y))\n1 2\n",
         "line 1: NPOINTS \"many\" is not a point count"},
        {"zero factor", "##YFACTOR=abc\n##XYDATA=(X++(Y..Y))\n1 2\n", "line 1: YFACTOR \"abc\" is not a usable factor"},
        {"overflow", "##YFACTOR=1e300\n##XYDATA=(X++(Y..Y))\n1 1e300\n",
         "line 3: a value is out of range once its factor is applied"},
        {"number out of range", "##XYDATA=(X++(Y..Y))\n1 1e999\n", "line 2: \"1e999\" is out of range"},
        // Labels that would step the axis past what a double holds.
        {"infinite DELTAX", "##DELTAX=infinity\n##XYDATA=(X++(Y..Y))\n1 2 3\n",
         "the x values stepped by DELTAX are out of range"},
        {"DELTAX stepping past the range", "##DELTAX=1e308\n##XYDATA=(X++(Y..Y))\n1 2 3 4\n",
         "the x values stepped by DELTAX are out of range"},
        {"x off the even spacing",
         "##FIRSTX=100\n##LASTX=110\n##NPOINTS=6\n##XYDATA=(X++(Y..Y))\n100 1 2 3\n107.5 4 5 6\n",
         "line 6: x 107.5 is more than half a step off the spacing from FIRSTX to LASTX"},
        // The line named is the file's line, past blank and label lines, in the block that failed.
        {"x off in a later block",
         "##FIRSTX=0\n##LASTX=2\n##NPOINTS=3\n##XYDATA=(X++(Y..Y))\n0 1 2 3\n##END=\n"
         "##FIRSTX=10\n##LASTX=15\n##NPOINTS=6\n##XYDATA=(X++(Y..Y))\n10 1 2\n\n##TITLE=inside\n12 3 4\n16 5 6\n##END=\n",
         "line 15: x 16 is more than half a step off the spacing from FIRSTX to LASTX (block 2)"},
    };
    // NPOINTS is checked per block: "1 2 3" is one x and two y values, hence 2 of 4, and a full
    // first block does not make up for a short second one. Overflow is caught in the text (1e999),
    // after the factor (1e300 * 1e300) and while stepping (1 + 2 * 1e308).
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(failure(c.text), c.cause);
    }
}

TEST_F(JcampReader, GarbageAndNulBytesFail)
{
    QByteArray garbage(4096, '\0');
    quint32 state = 12345;
    for (char &c : garbage) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    // The seed is fixed, so the bytes repeat on every run. Any cause will do; only a successful
    // read is ruled out.
    EXPECT_NE(failure(garbage), "read");
    EXPECT_EQ(failure(QByteArray(4096, '\0')), "the file holds no XYDATA or XYPOINTS data");
    // NUL bytes inside a data block are no numbers either.
    const std::string cause = failure(QByteArray("##XYDATA=(X++(Y..Y))\n1 2\0\n", 26));
    // Both lengths, 26 for the text and 28 for the message, are passed because a plain C string
    // would end at the NUL. The NUL stays part of the rejected field instead of cutting it down to
    // a valid 2.
    EXPECT_EQ(cause, std::string("line 2: \"2\0\" is not a number", 28));
}

TEST_F(JcampReader, XComesFromFirstLastAndCountWithTheLineXAsACheck)
{
    // The line x values are rounded as files write them; the points lie on the exact grid.
    const JcampDx file =
        read("##FIRSTX=100\n##LASTX=110\n##NPOINTS=6\n##DELTAX=2\n##XYDATA=(X++(Y..Y))\n100 1 2 3\n106.9 4 5 6\n");
    // The step is (110 - 100) / 5 = 2. The second line starts at the fourth point, 106; its 106.9
    // is off by 0.9, within half a step, so the line is accepted and the point gets 106.
    const Points want{{100, 1}, {102, 2}, {104, 3}, {106, 4}, {108, 5}, {110, 6}};
    EXPECT_EQ(points(file), want);
    // Decreasing axes and an XFACTOR on the line x.
    const JcampDx down = read("##XFACTOR=0.5\n##FIRSTX=20\n##LASTX=17\n##NPOINTS=4\n##XYDATA=(X++(Y..Y))\n"
                              "40 1 2\n36.2 3 4\n");
    // XFACTOR applies to the line x but not to FIRSTX and LASTX: 40 * 0.5 = 20 starts the axis,
    // the step is (17 - 20) / 3 = -1, and 36.2 * 0.5 = 18.1 is near enough to 18.
    EXPECT_EQ(points(down), (Points{{20, 1}, {19, 2}, {18, 3}, {17, 4}}));
}

TEST_F(JcampReader, LabelsAfterTheDataLinesOfABlockStillPlaceItsPoints)
{
    // FIRSTX, LASTX and NPOINTS given after the lines, before END, set the even grid.
    const JcampDx even =
        read("##XYDATA=(X++(Y..Y))\n100 1 2 3\n107 4 5 6\n##FIRSTX=100\n##LASTX=110\n##NPOINTS=6\n##END=\n");
    // The x values cannot be final before the block ends, because the labels that decide them may
    // still follow. Here 106 is due and 107 is off by exactly half a step, which still passes.
    EXPECT_EQ(points(even), (Points{{100, 1}, {102, 2}, {104, 3}, {106, 4}, {108, 5}, {110, 6}}));
    // Without them, a DELTAX given after the lines steps the values of each line from its x.
    const JcampDx stepped = read("##XYDATA=(X++(Y..Y))\n1 10 20\n5 30\n##DELTAX=0.5\n##END=\n");
    // DELTAX steps within a line only: 1 and 1.5 come from the first line, while the second starts
    // afresh at its own 5.
    EXPECT_EQ(points(stepped), (Points{{1, 10}, {1.5, 20}, {5, 30}}));
}

TEST_F(JcampReader, LaterYFactorAppliesToLaterLines)
{
    const JcampDx file = read("##DELTAX=1\n##YFACTOR=2\n##XYDATA=(X++(Y..Y))\n1 10\n##YFACTOR=3\n2 10\n##END=\n");
    EXPECT_EQ(points(file), (Points{{1, 20}, {2, 30}}));
    // The points hold the factors, so the labels no longer apply to them.
    EXPECT_EQ(file.labels.at("YFACTOR"), "1.000000");
    // The field keeps the last factor read although the label now says 1. Code that multiplied y
    // by yFactor would apply a factor twice.
    EXPECT_DOUBLE_EQ(file.yFactor, 3);
}

TEST_F(JcampReader, PeakTableWithoutDataLabelIsNoSpectrum)
{
    EXPECT_EQ(failure("##TITLE=peaks\n##PEAK TABLE=(XY..XY)\n41,520 43,1000\n55 630\n##END=\n"),
              "the file holds no XYDATA or XYPOINTS data");
}

TEST_F(JcampReader, PeakTableAfterADataLabelIsRead)
{
    const JcampDx file =
        read("##XYPOINTS=(XY..XY)\n1,2\n##END=\n##PEAK TABLE=(XY..XY)\n41, 520\n43,1000 47,3\n55 630\n##END=\n");
    // The pairs of the peak table may be split by a comma, a blank or both, several to a line, and
    // they follow the point of the first block.
    EXPECT_EQ(points(file), (Points{{1, 2}, {41, 520}, {43, 1000}, {47, 3}, {55, 630}}));
}

TEST_F(JcampReader, LabelInsideABlockIsALabel)
{
    // A line starting with ## inside the block is a label even if numbers stand behind its =; read
    // as data, 1 2 would have added a point. The one y is 4 * 0.5 = 2.
    const JcampDx file = read("##DELTAX=4\n##YFACTOR=0.5\n##XYDATA=(X++(Y..Y))\n##$NOTE= 1 2\n3 4\n##END=\n");
    EXPECT_EQ(points(file), (Points{{3, 2}}));
    EXPECT_EQ(file.labels.at("$NOTE"), "1 2");
}

TEST_F(JcampReader, EndLineIsNotStoredAndEndsTheBlock)
{
    const JcampDx file = read("##XYDATA=(X++(Y..Y))\n1 2\n##END= \n3 4\n");
    EXPECT_EQ(points(file), (Points{{1, 2}}));
    EXPECT_EQ(file.labels.count("END"), 0u);
}

TEST_F(JcampReader, LineEndsAndMissingFinalLineEnd)
{
    // The first form stops right after its last value, with neither a line end nor END: 3 4 must
    // still count. In the CR LF forms no CR may stay on a label value.
    const QByteArray forms[] = {
        "##TITLE=t\r\n##XYDATA=(X++(Y..Y))\r\n1 2\r\n3 4",
        "##TITLE=t\n##XYDATA=(X++(Y..Y))\n1 2\n3 4\n",
        "##TITLE=t\r\n##XYDATA=(X++(Y..Y))\r\n1 2\r\n3 4\r\n",
    };
    for (const QByteArray &text : forms) {
        const JcampDx file = read(text);
        EXPECT_EQ(file.labels.at("TITLE"), "t");
        EXPECT_EQ(file.labels.at("XYDATA"), "(X++(Y..Y))");
        EXPECT_EQ(points(file), (Points{{1, 2}, {3, 4}}));
    }
}

TEST_F(JcampReader, EmptyAndMissingFiles)
{
    EXPECT_EQ(failure(""), "the file holds no XYDATA or XYPOINTS data");

    JcampDx missing;
    missing.x = {5};
    missing.y = {6};
    EXPECT_FALSE(missing.readFile((dir + "/none.jdx").toStdWString()));
    EXPECT_FALSE(missing.readFile(dir.toStdWString()));
    EXPECT_EQ(missing.errorString(), "not a regular file");
    EXPECT_FALSE(missing.readFile(L""));
    EXPECT_EQ(missing.x, std::vector<double>{5});
}

TEST_F(JcampReader, PipeIsRefusedWithoutWaiting)
{
    const QString fifo = dir + "/pipe.jdx";
    // No writer opens this pipe, so a plain open for reading would block for good; the file type
    // has to be found out without one.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    JcampDx file;
    EXPECT_FALSE(file.readFile(fifo.toStdWString()));
    EXPECT_EQ(file.errorString(), "not a regular file");
}

TEST_F(JcampReader, NotJcampAtAllFails)
{
    EXPECT_EQ(failure(QByteArray("\x00\x01\xff binary\n#\n1 2 3\n", 18)), "the file holds no XYDATA or XYPOINTS data");
}

TEST_F(JcampReader, PointsAreAppendedToThoseHeld)
{
    const QString path = dir + "/append.jdx";
    ASSERT_TRUE(writeBytes(path, "##TITLE=new\n##XYDATA=(X++(Y..Y))\n3 4\n"));
    JcampDx file;
    file.x = {1};
    file.y = {2};
    file.labels["TITLE"] = "old";
    ASSERT_TRUE(file.readFile(path.toStdWString()));
    // The held point stays in front and the held title wins over the file's, so loading a file on
    // its own takes a fresh object.
    EXPECT_EQ(points(file), (Points{{1, 2}, {3, 4}}));
    EXPECT_EQ(file.labels.at("TITLE"), "old");
}

TEST_F(JcampReader, BlockWithoutDeltaXIsEvenlySpacedFromFirstLastAndCount)
{
    const JcampDx file =
        read("##FIRSTX=100\n##LASTX=110\n##NPOINTS=6\n##XYDATA=(X++(Y..Y))\n100 1 2 3\n106 4 5 6\n##END=\n");
    const Points want{{100, 1}, {102, 2}, {104, 3}, {106, 4}, {108, 5}, {110, 6}};
    const Points got = points(file);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-12) << i;
        EXPECT_EQ(got[i].second, want[i].second) << i;
    }
    // Without FIRSTX, LASTX and NPOINTS the file's DELTAX spaces the values of a line.
    const JcampDx stepped = read("##DELTAX=1\n##XYDATA=(X++(Y..Y))\n100 1 2\n");
    EXPECT_EQ(points(stepped), (Points{{100, 1}, {101, 2}}));
    // One point gives no step to derive: it keeps the line's x.
    const JcampDx single = read("##FIRSTX=5\n##LASTX=5\n##NPOINTS=1\n##XYDATA=(X++(Y..Y))\n5 1\n");
    EXPECT_EQ(points(single), (Points{{5, 1}}));
}

TEST_F(JcampReader, OwnFilesOfUnevenAxesKeepTheirX)
{
    std::vector<double> xs, ys;
    for (int i = 0; i < 50; ++i) {
        // The gaps grow (0.25, 0.75, 1.25 and so on), so no single step fits, and the DELTAX of 1
        // set below must not place the points. Multiples of 0.25 up to 700.25 are exact in binary
        // and short in decimal, which allows an exact comparison.
        xs.push_back(100 + 0.25 * i * i);
        ys.push_back(i);
    }
    JcampDx out;
    out.setDeltaX(1.0);
    out.setXYData(int(xs.size()), xs.data(), ys.data());
    const std::wstring path = (dir + "/uneven.dx").toStdWString();
    ASSERT_TRUE(out.writeFile(path));
    JcampDx in;
    ASSERT_TRUE(in.readFile(path)) << in.errorString();
    EXPECT_EQ(in.x, xs);
    EXPECT_EQ(in.y, ys);
}

// The program's earlier exports wrote every axis as (X++(Y..Y)), one value a line behind the
// point's own x, with six digits and printf exponents: such files still read with their x.
TEST_F(JcampReader, FilesOfTheEarlierWriterStillRead)
{
    const JcampDx old = read("##TITLE = old\r\n##JCAMP-DX = 4.24\r\n##DATA TYPE = RAMAN SPECTRUM\r\n"
                             "##DELTAX = 0.75\r\n##XUNITS = Raman Shift(cm-1)\r\n##YUNITS = COUNTS\r\n"
                             "##XFACTOR = 1.000000\r\n##YFACTOR = 1.000000\r\n##FIRSTX = 100\r\n"
                             "##LASTX = 102.25\r\n##NPOINTS = 4\r\n##FIRSTY = 1.5e-05\r\n##MAXY = 1.23457e+06\r\n"
                             "##LASERLENGTH = 785\r\n##MINY = -3\r\n##XYDATA = (X++(Y..Y))\r\n"
                             "100 1.5e-05\r\n100.25 1.23457e+06\r\n101 -3\r\n102.25 7\r\n##END = \r\n");
    // The labels would give a step of 2.25 / 3 = 0.75 and put the second point at 100.75. Its
    // 100.25 is off by 0.5, more than half a step, yet the file loads: with one value a line, the
    // x of the line counts.
    EXPECT_EQ(old.x, (std::vector<double>{100, 100.25, 101, 102.25}));
    EXPECT_EQ(old.y, (std::vector<double>{1.5e-05, 1234570, -3, 7}));
    EXPECT_EQ(old.labels.at("LASERLENGTH"), "785");
}

TEST_F(JcampReader, FactorsApplyOnceThroughReadWriteRead)
{
    const JcampDx first = read("##XFACTOR=2\n##YFACTOR=0.001\n##FIRSTX=200\n##LASTX=210\n##NPOINTS=6\n"
                               "##XYDATA=(X++(Y..Y))\n100 1000 2000 3000\n103 4000 5000 6000\n##END=\n");
    // FIRSTX and LASTX are in final units already: 100 * 2 = 200 starts the axis, the step is 10 /
    // 5 = 2, and 103 * 2 = 206 matches the fourth point. The first y is 1000 * 0.001 = 1.
    const Points want{{200, 1}, {202, 2}, {204, 3}, {206, 4}, {208, 5}, {210, 6}};
    const Points got = points(first);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].first, want[i].first) << i;
        EXPECT_DOUBLE_EQ(got[i].second, want[i].second) << i;
    }
    JcampDx copy = first;
    const std::wstring path = (dir + "/again.dx").toStdWString();
    ASSERT_TRUE(copy.writeFile(path));
    const QByteArray written = readBytes(dir + "/again.dx");
    // The points in memory are already multiplied, so the file must carry factors of 1; with 2 and
    // 0.001 written again, the second load would scale everything twice.
    EXPECT_TRUE(written.contains("##XFACTOR = 1.000000\r\n##YFACTOR = 1.000000\r\n"));
    JcampDx second;
    ASSERT_TRUE(second.readFile(path)) << second.errorString();
    const Points again = points(second);
    ASSERT_EQ(again.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(again[i].first, want[i].first) << i;
        EXPECT_DOUBLE_EQ(again[i].second, want[i].second) << i;
    }
}

TEST_F(JcampReader, OwnFileCutShortFails)
{
    std::vector<double> xs, ys;
    for (int i = 0; i < 300; ++i) {
        xs.push_back(200 + i);
        ys.push_back(1000 + i);
    }
    JcampDx out;
    out.setXYData(int(xs.size()), xs.data(), ys.data());
    const QString path = dir + "/cut.dx";
    ASSERT_TRUE(out.writeFile(path.toStdWString()));
    const QByteArray whole = readBytes(path);
    // Cut after the data line of x = 399: 200 points of 300 are left.
    const int at = whole.indexOf("\r\n400 1200\r\n");
    ASSERT_GT(at, 0);
    // Adding 2 keeps the line end of the last point, so each remaining line is complete and the
    // 300 in NPOINTS is what betrays the cut.
    EXPECT_EQ(failure(whole.left(at + 2)), "file holds 200 of 300 points");
}

TEST_F(JcampReader, OwnFilesReadBackToSixDigits)
{
    std::vector<double> xs, ys;
    for (int i = 0; i < 500; ++i) {
        // The even spacing matters: the data form and the DELTAX of 1.3371 checked below come from
        // it, while the 1.0 passed to setDeltaX() does not reach the file.
        xs.push_back(150.0 + i * 1.3371);
        ys.push_back(1000.0 * std::sin(i * 0.05) + 0.000123 * i * i * i);
    }
    JcampDx out;
    out.setTitle("sample 2");
    out.setXUnits("Raman Shift(cm-1)");
    out.setLabel("LASERLENGTH", "785");
    out.setDeltaX(1.0);
    out.setXYData(int(xs.size()), xs.data(), ys.data());
    const std::wstring path = (dir + "/own.dx").toStdWString();
    ASSERT_TRUE(out.writeFile(path));

    JcampDx in;
    ASSERT_TRUE(in.readFile(path));
    EXPECT_EQ(in.labels.at("TITLE"), "sample 2");
    EXPECT_EQ(in.labels.at("XUNITS"), "Raman Shift(cm-1)");
    EXPECT_EQ(in.labels.at("LASERLENGTH"), "785");
    EXPECT_EQ(in.labels.at("XYDATA"), "(X++(Y..Y))");
    // The data system is this program, the excitation the spectrum's own; the step the points'.
    EXPECT_EQ(in.labels.at("SPECTROMETER/DATA SYSTEM"), "TarvexPlus (785 nm excitation)");
    EXPECT_EQ(in.labels.at("DELTAX"), "1.3371");
    EXPECT_EQ(in.labels.at("NPOINTS"), "500");
    EXPECT_EQ(in.labels.at("DATE"), out.labels.at("DATE"));
    EXPECT_EQ(in.labels.count("END"), 0u);
    ASSERT_EQ(in.x.size(), xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // Rounding to six significant digits costs at most half a unit of the last one, which is
        // 5e-6 of the value when the digits are near 1.00000.
        EXPECT_NEAR(in.x[i], xs[i], 5e-6 * std::fabs(xs[i])) << i;
        EXPECT_NEAR(in.y[i], ys[i], 5e-6 * std::max(std::fabs(ys[i]), 1e-300)) << i;
    }
}

TEST(JcampNumbers, ParseLikeAtof)
{
    // The longest number at the front counts and the rest is dropped: "-3e2xyz" is -300, "1,5" is
    // 1, and "1e" is 1 because the exponent has no digits. Hexadecimal works too: 0X1p4 is 1 * 2^4
    // = 16. Text without a number gives 0, so the result alone cannot tell "abc" from a real zero.
    const struct { const char *text; double value; } cases[] = {
        {"12.5", 12.5}, {"  -3e2xyz", -300}, {"", 0}, {"abc", 0}, {".5", 0.5}, {"1,5", 1},
        {"+7", 7}, {"\t8", 8}, {"0x10", 16}, {"1e-05", 1e-05}, {"0X1p4", 16}, {"-0x8", -8},
        {"1e999", HUGE_VAL}, {"-1e999", -HUGE_VAL}, {"1e-400", 0}, {"inf", HUGE_VAL}, {"1e", 1}, {"5.", 5},
        {"1.5e+3,", 1500}, {"00012", 12}, {"-", 0}, {".", 0}, {"e5", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(JcampDx::parseNumber(c.text), c.value) << c.text;
}
