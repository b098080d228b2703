#include "JcampDx.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

namespace {

class JcampReader : public ::testing::Test
{
protected:
    void SetUp() override { dir = TestSupport::makeTempDir("jcamp-read"); }

    // Writes the text as the file and reads it into a fresh object.
    JcampDx read(const QByteArray &text)
    {
        const QString path = dir + "/f" + QString::number(++count) + ".jdx";
        EXPECT_TRUE(writeBytes(path, text));
        JcampDx file;
        EXPECT_TRUE(file.readFile(path.toStdWString()));
        return file;
    }

    QString dir;
    int count = 0;
};

using Points = std::vector<std::pair<double, double>>;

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
    struct Case { const char *line; const char *key; bool present; const char *value; };
    const Case cases[] = {
        {"##TITLE=a=b", "TITLE", false, ""},
        {"##TITLE=", "TITLE", false, ""},
        {"##TITLE=  spaced name", "TITLE", true, "spaced name"},
        {"##TITLE=x $$ comment", "TITLE", true, "x"},
        {"##  TITLE  =\tv\t", "TITLE", true, "\tv\t"},
        {"##TITLE=   ", "TITLE", true, "   "},
        {"##=value", "", true, "value"},
        {"##xydata=(X++(Y..Y))", "xydata", true, "(X++(Y..Y))"},
        {"#TITLE=one", "TITLE", false, ""},
        {"##TITLE==b", "TITLE", false, ""},
        {"##$$TITLE=hidden", "TITLE", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const JcampDx file = read(QByteArray(c.line) + "\n");
        const auto it = file.labels.find(c.key);
        EXPECT_EQ(it != file.labels.end(), c.present);
        if (c.present && it != file.labels.end()) {
            EXPECT_EQ(it->second, c.value);
        }
        EXPECT_TRUE(file.x.empty());
    }
}

TEST_F(JcampReader, FirstLabelValueStays)
{
    const JcampDx file = read("##TITLE=one\n##TITLE=two\n");
    EXPECT_EQ(file.labels.at("TITLE"), "one");
}

TEST_F(JcampReader, LowerCaseDataLabelStartsNoBlock)
{
    const JcampDx file = read("##xydata=(X++(Y..Y))\n##XYPOINTS=(XY..XY)\n");
    // The upper-case label opens the block; the key xydata alone would not have.
    const JcampDx none = read("##xydata=(X++(Y..Y))\n100 200\n");
    EXPECT_TRUE(none.x.empty());
    EXPECT_EQ(file.labels.count("XYPOINTS"), 1u);
}

TEST_F(JcampReader, DataLines)
{
    struct Case { const char *why; const char *factors; const char *line; Points want; };
    const double d = 2.5;
    const Case cases[] = {
        {"several Y", "", "100 200 300 400", {{100, 200}, {100 + d, 300}, {100 + 2 * d, 400}}},
        {"factors", "##XFACTOR=0.5\n##YFACTOR=10\n", "400 1 2", {{200, 10}, {200 + d, 20}}},
        {"two blanks", "", "100  200", {{100, 200}}},
        {"tab only", "", "100\t200", {}},
        {"comment is data", "", "100 200 $$ note", {{100, 200}, {100 + d, 0}, {100 + 2 * d, 0}}},
        {"comma after x", "", "100.5, 2000", {{100.5, 2000}}},
        {"letters", "", "4000 A1B2", {{4000, 0}}},
        {"blanks around", "", "   7 8   ", {{7, 8}}},
        {"one field", "", "42", {}},
        {"empty", "", "", {}},
        {"exponents and signs", "", "+1e2 -5E-1 .25", {{100, -0.5}, {100 + d, 0.25}}},
        {"comment line", "", "$$ no of bytes = 5", {}},
        {"indented comment line", "", "  $$x 1 2", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray text = QByteArray("##TITLE=t\n##DELTAX=2.5\n") + c.factors + "##XYDATA=(X++(Y..Y))\n" + c.line +
                                "\n##END=\n";
        const JcampDx file = read(text);
        const Points got = points(file);
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].first, c.want[i].first) << i;
            EXPECT_DOUBLE_EQ(got[i].second, c.want[i].second) << i;
        }
    }
}

TEST_F(JcampReader, CompressedFormsReadAsTheirNumericPrefix)
{
    // Worked examples of the compressed data forms: only blank-separated fields
    // are seen, each as its leading number (0 when it starts with a letter or @).
    struct Case { const char *form; const char *line; Points want; };
    const Case cases[] = {
        {"AFFN", "4000 10 20", {{4000, 10}, {3999, 20}}},
        {"SQZ without blanks", "4000A1B2C3", {}},
        {"SQZ with blanks", "4000 A1 B2", {{4000, 0}, {3999, 0}}},
        {"DIF", "4000 A1J2K3", {{4000, 0}}},
        {"DUP", "4000 1000 S3", {{4000, 1000}, {3999, 0}}},
        {"PAC", "3978 +10155+10155-3", {{3978, 10155}}},
        {"PAC without blanks", "3978+10155+10155", {}},
        {"at sign", "4000 @", {{4000, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        const JcampDx file = read(QByteArray("##DELTAX=-1\n##XYDATA=(X++(Y..Y))\n") + c.line + "\n");
        EXPECT_EQ(points(file), c.want);
    }
}

TEST_F(JcampReader, LaterYFactorAppliesToLaterLines)
{
    const JcampDx file = read("##DELTAX=1\n##YFACTOR=2\n##XYDATA=(X++(Y..Y))\n1 10\n##YFACTOR=3\n2 10\n##END=\n");
    EXPECT_EQ(points(file), (Points{{1, 20}, {2, 30}}));
    EXPECT_EQ(file.labels.at("YFACTOR"), "2");
    EXPECT_DOUBLE_EQ(file.yFactor, 3);
}

TEST_F(JcampReader, PeakTableWithoutDataLabelAddsNothing)
{
    const JcampDx file = read("##TITLE=peaks\n##PEAK TABLE=(XY..XY)\n41,520 43,1000\n55 630\n##END=\n");
    EXPECT_TRUE(file.x.empty());
    EXPECT_EQ(file.labels.at("PEAK TABLE"), "(XY..XY)");
}

TEST_F(JcampReader, PeakTableAfterADataLabelIsRead)
{
    const JcampDx file = read("##XYPOINTS=(XY..XY)\n##END=\n##PEAK TABLE=(XY..XY)\n41, 520\n43,1000\n55 630\n##END=\n");
    // A pair without a blank is one field and gives no point.
    EXPECT_EQ(points(file), (Points{{41, 520}, {55, 630}}));
}

TEST_F(JcampReader, LabelWithBlanksInsideABlockAddsPoints)
{
    const JcampDx file = read("##DELTAX=4\n##YFACTOR=0.5\n##XYDATA=(X++(Y..Y))\n##$NOTE= 1 2\n##END=\n");
    EXPECT_EQ(points(file), (Points{{0, 0.5}, {4, 1}}));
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
    const JcampDx empty = read("");
    EXPECT_TRUE(empty.x.empty());
    EXPECT_TRUE(empty.labels.empty());
    EXPECT_EQ(empty.deltaX, 0);
    EXPECT_EQ(empty.xFactor, 1);
    EXPECT_EQ(empty.yFactor, 1);

    JcampDx missing;
    missing.x = {5};
    missing.y = {6};
    EXPECT_FALSE(missing.readFile((dir + "/none.jdx").toStdWString()));
    EXPECT_FALSE(missing.readFile(dir.toStdWString()));
    EXPECT_FALSE(missing.readFile(L""));
    EXPECT_EQ(missing.x, std::vector<double>{5});
}

TEST_F(JcampReader, NotJcampAtAllGivesNoPoint)
{
    const JcampDx file = read(QByteArray("\x00\x01\xff binary\n#\n1 2 3\n", 18));
    EXPECT_TRUE(file.x.empty());
    EXPECT_TRUE(file.labels.empty());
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
    // With a DELTAX label the file's own step holds.
    const JcampDx stepped = read("##FIRSTX=100\n##LASTX=110\n##NPOINTS=6\n##DELTAX=1\n##XYDATA=(X++(Y..Y))\n100 1 2\n");
    EXPECT_EQ(points(stepped), (Points{{100, 1}, {101, 2}}));
    // One point gives no step to derive: every value keeps the line's x.
    const JcampDx single = read("##FIRSTX=5\n##LASTX=5\n##NPOINTS=1\n##XYDATA=(X++(Y..Y))\n5 1 2\n");
    EXPECT_EQ(points(single), (Points{{5, 1}, {5, 2}}));
}

TEST_F(JcampReader, OwnFilesReadBackToSixDigits)
{
    std::vector<double> xs, ys;
    for (int i = 0; i < 500; ++i) {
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
    EXPECT_EQ(in.labels.at("SPECTROMETER/DATA SYSTEM"), "Renishaw Raman System 1000 (514.5 nm excitation)");
    EXPECT_EQ(in.labels.at("NPOINTS"), "500");
    EXPECT_EQ(in.labels.at("DATE"), out.labels.at("DATE"));
    EXPECT_EQ(in.labels.count("END"), 0u);
    ASSERT_EQ(in.x.size(), xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        EXPECT_NEAR(in.x[i], xs[i], 5e-6 * std::fabs(xs[i])) << i;
        EXPECT_NEAR(in.y[i], ys[i], 5e-6 * std::max(std::fabs(ys[i]), 1e-300)) << i;
    }
}

TEST(JcampNumbers, ParseLikeAtof)
{
    const struct { const char *text; double value; } cases[] = {
        {"12.5", 12.5}, {"  -3e2xyz", -300}, {"", 0}, {"abc", 0}, {".5", 0.5}, {"1,5", 1},
        {"+7", 7}, {"\t8", 8}, {"0x10", 16}, {"1e-05", 1e-05}, {"0X1p4", 16}, {"-0x8", -8},
        {"1e999", HUGE_VAL}, {"-1e999", -HUGE_VAL}, {"1e-400", 0}, {"inf", HUGE_VAL}, {"1e", 1}, {"5.", 5},
        {"1.5e+3,", 1500}, {"00012", 12}, {"-", 0}, {".", 0}, {"e5", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(JcampDx::parseNumber(c.text), c.value) << c.text;
}
