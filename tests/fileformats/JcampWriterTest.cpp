/*
 * Checks the text JcampDx writes, down to single bytes, and that the class can read its own output
 * again. The tests fill an object through setters or its public members, call writeFile into a
 * temporary folder, then look at the raw bytes by line index, so a header line added or moved
 * shifts the indexes used throughout. With no free labels a file holds 21 lines up to and
 * including the XYDATA line, then a line per point, then the END line. The organisation name comes
 * from the ConfigManager singleton, which outlives a single test and so has to be put back
 * afterwards.
 */
#include "app/ConfigManager.h"
#include "ui/fileformats/FileReaderManager.h"
#include "fileformats/JcampDx.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTime>

#include <sys/stat.h>

namespace {

// Splits at the line feeds and strips the carriage returns: "a\r\nb\r\n" gives "a\r", "b\r" and an
// empty piece, and returns "a" and "b". The empty last piece proves that the file ends with a line
// end, and it has to go before the loop, since it has no '\r'. EXPECT is used because the ASSERT
// macros of GoogleTest only work in functions returning void. Empty input gives an empty list, so
// callers that index the result should check its size or a marker line first.
QList<QByteArray> crlfLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "the file ends with a line end";
    lines.removeLast();
    for (QByteArray &line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << line.constData();
        line.chop(1);
    }
    return lines;
}

// Gives the tests a known organisation name and a folder to write in. Two tests compare the whole
// folder listing, so they rely on the folder being empty at the start.
class JcampWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be set before writeFile runs, because the ORIGIN and OWNER lines take this name
        // when the object has no origin of its own.
        ConfigManager::getInstance()->setOrganisationName(QString::fromUtf8("ORG"));
        dir = TestSupport::makeTempDir("jcamp-write");
    }
    // GoogleTest runs this after a failed ASSERT too, so the name "ORG" does not leak into later
    // tests of the same process.
    void TearDown() override { ConfigManager::getInstance()->setOrganisationName("TarvexPlus"); }

    // An empty name gives the folder path with a trailing slash, which UnwritableTargetsFail uses
    // as a target that cannot be a file.
    std::wstring path(const QString &name) const { return (dir + "/" + name).toStdWString(); }

    QString dir;
};

} // namespace

// The record panel's export of a three-point spectrum, in its order of calls.
TEST_F(JcampWriter, WorkedExampleByteForByte)
{
    const double xs[] = {200, 201.5, 203};
    const double ys[] = {1000, 1500.25, 1200};
    JcampDx file;
    file.setTitle("sample1");
    file.setDate("2024-05-06");
    file.setTime("14:03:22");
    // The four free labels are set in another order than they are written: the file sorts them as
    // CATEID, INTGRTIME, LASERLENGTH, LASERLEVEL. LASERLENGTH shows up twice, as its own line and
    // inside the SPECTROMETER/DATA SYSTEM line.
    file.setLabel("LASERLENGTH", "785");
    file.setLabel("LASERLEVEL", "300");
    file.setLabel("INTGRTIME", "1000");
    file.setLabel("CATEID", "-1");
    file.setResolution(1.0);
    file.setDeltaX(1.0);
    file.setXUnits("Raman Shift(cm-1)");
    file.setYUnits("Intensity");
    file.setXFactor(1.0);
    file.setYFactor(1.0);
    file.setNPoints(3);
    ASSERT_TRUE(file.setXYData(3, xs, ys));
    ASSERT_TRUE(file.writeFile(path("sample1.dx")));

    const char *expected[] = {
        "##TITLE = sample1",
        "##JCAMP-DX = 4.24",
        "##DATA TYPE = RAMAN SPECTRUM",
        "##ORIGIN = ORG",
        "##OWNER = ORG",
        "##DATE = 2024-05-06",
        "##TIME = 14:03:22",
        "##SPECTROMETER/DATA SYSTEM = TarvexPlus (785 nm excitation)",
        "##RESOLUTION = 1.000000",
        // The step of the points written, whatever delta x was handed over: (203 - 200) / 2.
        "##DELTAX = 1.5",
        "##XUNITS = Raman Shift(cm-1)",
        "##YUNITS = Intensity",
        "##XFACTOR = 1.000000",
        "##YFACTOR = 1.000000",
        "##FIRSTX = 200",
        "##LASTX = 203",
        "##NPOINTS = 3",
        "##FIRSTY = 1000",
        "##MAXY = 1500.25",
        "##CATEID = -1",
        "##INTGRTIME = 1000",
        "##LASERLENGTH = 785",
        "##LASERLEVEL = 300",
        "##MINY = 1000",
        "##XYDATA = (X++(Y..Y))",
        "200 1000",
        "201.5 1500.25",
        "203 1200",
        "##END = ",
    };
    QByteArray want;
    for (const char *line : expected)
        want += QByteArray(line) + "\r\n";
    const QByteArray got = readBytes(dir + "/sample1.dx");
    EXPECT_EQ(got, want);
    // 21 lines up to XYDATA, 4 free labels, 3 points and the END line make 29.
    EXPECT_EQ(crlfLines(got).size(), 29);
}

// An uneven axis (a measured wavelength axis, any Raman axis) is written as pairs that carry
// every x: no reader spaces them evenly from FIRSTX to LASTX. The program reads them back.
TEST_F(JcampWriter, UnevenAxisIsWrittenAsPairsAndReadsBack)
{
    // The steps are 1, 2.25 and 0.75. Spaced evenly from 200 to 204 the second point would land at
    // 201.33 instead of 201, so this axis needs the pair form.
    const double xs[] = {200, 201, 203.25, 204};
    const double ys[] = {5, -6.5, 0.000125, 80000};
    JcampDx file;
    ASSERT_TRUE(file.setXYData(4, xs, ys));
    ASSERT_TRUE(file.writeFile(path("uneven.jdx")));
    const QList<QByteArray> lines = crlfLines(readBytes(dir + "/uneven.jdx"));
    const int table = lines.indexOf("##XYDATA = (XY..XY)");
    // indexOf gives -1 when the marker is absent; stopping here keeps the index table + 5 below
    // from pointing at unrelated lines.
    ASSERT_GT(table, 0);
    EXPECT_EQ(lines.mid(table + 1, 4),
              (QList<QByteArray>{"200, 5", "201, -6.5", "203.25, 0.000125", "204, 80000"}));
    EXPECT_EQ(lines[table + 5], "##END = ");
    JcampDx back;
    ASSERT_TRUE(back.readFile(path("uneven.jdx"))) << back.errorString();
    // Exact comparison works because these numbers need fewer than ten significant digits, so
    // writing them loses nothing.
    EXPECT_EQ(back.x, (std::vector<double>(xs, xs + 4)));
    EXPECT_EQ(back.y, (std::vector<double>(ys, ys + 4)));

    // Even within ten digits: the (X++(Y..Y)) form, one value a line behind its X check.
    EXPECT_TRUE(JcampDx::isEvenAxis({400, 401, 402, 403}));
    // In doubles the last sum is 0.30000000000000004; the excess lies far behind the tenth digit
    // and must not make the axis uneven.
    EXPECT_TRUE(JcampDx::isEvenAxis({0.1, 0.1 + 0.1, 0.1 + 0.1 + 0.1}));
    // 402.001 differs from the even 402 in the sixth digit, well within the ten that are written.
    EXPECT_FALSE(JcampDx::isEvenAxis({400, 401, 402.001, 403}));
    // Equal x values have a constant step of zero, which still does not count as even.
    EXPECT_FALSE(JcampDx::isEvenAxis({5, 5, 5}));
}

// The data carry ten significant digits written out without an exponent: in the compressed
// forms of JCAMP-DX both "e" and "E" are digits, and public readers take them so.
TEST_F(JcampWriter, NumbersCarryTenDigitsWithoutAnExponent)
{
    // Covers both ends of the range and the rounding: 0.1 + 0.2 must come out as 0.3,
    // 1.23456789012 as 1.23456789, and 1e30 as a 1 with thirty zeros.
    const QVector<double> values{0.00001, 1234567, 1234.5678, 300.0, 0, -0.5, 1e-4, 123456, 999999.5, -2.5e-7,
                                 1e30, 0.1 + 0.2, 65535, -10000, 1.23456789012, -9.8765432109e-12};
    QStringList args;
    for (double v : values)
        args << QString::number(v, 'g', 17);
    bool ok = false;
    // Python's decimal module: the value rounded to ten significant digits, in positional notation.
    const QString py = TestSupport::runPython("import sys, decimal\n"
                                              "for a in sys.argv[1:]:\n"
                                              "    d = decimal.Context(prec=10).create_decimal(float(a)).normalize()\n"
                                              "    print('{:f}'.format(d))\n",
                                              args, &ok);
    ASSERT_TRUE(ok) << py.toStdString();
    const QStringList want = py.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(want.size(), values.size());
    // Checks the reference itself against four results worked out by hand, so that a mistake in
    // the script cannot pass as the expected text.
    EXPECT_EQ(want.mid(0, 4), (QStringList{"0.00001", "1234567", "1234.5678", "300"}));

    // Through the file: each value as a data line's y, x evenly spaced.
    QVector<double> xs(values.size());
    // The x values 1, 2, 3 and so on form an even axis, which selects the form with "x y" lines
    // that the comparison below is built on.
    for (int i = 0; i < xs.size(); ++i)
        xs[i] = 1 + i;
    JcampDx file;
    ASSERT_TRUE(file.setXYData(values.size(), xs.data(), values.data()));
    ASSERT_TRUE(file.writeFile(path("numbers.dx")));
    const QList<QByteArray> lines = crlfLines(readBytes(dir + "/numbers.dx"));
    // A missing marker gives -1 + 1 = 0, which the next check rejects.
    const int firstData = lines.indexOf("##XYDATA = (X++(Y..Y))") + 1;
    ASSERT_GT(firstData, 0);
    for (int i = 0; i < values.size(); ++i) {
        EXPECT_EQ(QString::fromLatin1(lines[firstData + i]), QString::number(i + 1) + " " + want[i]) << i;
        EXPECT_EQ(QString::fromStdString(JcampDx::formatData(values[i])), want[i]) << i;
    }
    for (const QByteArray &line : lines) {
        // Label lines are left out because their names contain the letter E, as in "##TITLE".
        if (!line.startsWith("##")) {
            EXPECT_FALSE(line.contains('e') || line.contains('E')) << line.constData();
        }
    }
}

// The setters turn numbers into label text at once, with six decimals for the real ones, so the
// labels can be checked without writing a file.
TEST_F(JcampWriter, SetterNumbersLikePrintfF)
{
    JcampDx file;
    file.setDeltaX(785);
    file.setXFactor(1.0);
    file.setYFactor(-0.0000004);
    file.setResolution(2.5);
    file.setNPoints(-7);
    EXPECT_EQ(file.labels["DELTAX"], "785.000000");
    EXPECT_EQ(file.labels["XFACTOR"], "1.000000");
    // The value rounds to zero at six decimals but keeps its sign, as printf does.
    EXPECT_EQ(file.labels["YFACTOR"], "-0.000000");
    EXPECT_EQ(file.labels["RESOLUTION"], "2.500000");
    // The setter stores the count as given, negative or not; writeFile replaces it with the real
    // number of points, as HeaderLinesSayWhatTheFileHolds shows.
    EXPECT_EQ(file.labels["NPOINTS"], "-7");
    file.setTitle("one");
    file.setTitle("two");
    EXPECT_EQ(file.labels["TITLE"], "two");
    // The unit is empty until set: the default "1/CM" is filled in by writeFile, not by the
    // getter.
    EXPECT_EQ(file.getXUnits(), "");
    file.setXUnits("nm");
    file.setYUnits("Count");
    EXPECT_EQ(file.getXUnits(), "nm");
    EXPECT_EQ(file.getYUnits(), "Count");
}

TEST_F(JcampWriter, DefaultsOnly)
{
    const double xs[] = {1, 2};
    const double ys[] = {3, 4};
    JcampDx file;
    ASSERT_TRUE(file.setXYData(2, xs, ys));
    // The day is taken before and after the write, so a run across midnight still matches one of
    // the two.
    const QDate dayBefore = QDate::currentDate();
    ASSERT_TRUE(file.writeFile(path("defaults.jdx")));
    const QDate dayAfter = QDate::currentDate();
    const QList<QByteArray> lines = crlfLines(readBytes(dir + "/defaults.jdx"));
    // 21 lines up to XYDATA, 2 points and the END line; there are no free labels.
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines[0], "##TITLE = Untitle");
    EXPECT_EQ(lines[1], "##JCAMP-DX = 4.24");
    EXPECT_EQ(lines[3], "##ORIGIN = ORG");
    EXPECT_EQ(lines[4], "##OWNER = ORG");
    // Skips the nine characters of "##DATE = ".
    const QString date = QString::fromLatin1(lines[5].mid(9));
    EXPECT_TRUE(date == dayBefore.toString("yyyy-MM-dd") || date == dayAfter.toString("yyyy-MM-dd")) << lines[5].constData();
    EXPECT_TRUE(QRegularExpression("^##TIME = \\d\\d:\\d\\d:\\d\\d$").match(QString::fromLatin1(lines[6])).hasMatch());
    EXPECT_EQ(lines[2], "##DATA TYPE = RAMAN SPECTRUM");
    EXPECT_EQ(lines[7], "##SPECTROMETER/DATA SYSTEM = TarvexPlus");
    EXPECT_EQ(lines[9], "##DELTAX = 1");
    EXPECT_EQ(lines[10], "##XUNITS = 1/CM");
    EXPECT_EQ(lines[11], "##YUNITS = ABSORBANCE");
    EXPECT_EQ(lines[12], "##XFACTOR = 1.000000");
    EXPECT_EQ(lines[13], "##YFACTOR = 1.000000");
    EXPECT_EQ(lines[16], "##NPOINTS = 2");
    EXPECT_EQ(lines[18], "##MAXY = 4");
    EXPECT_EQ(lines[19], "##MINY = 3");
    // The object keeps the defaults it filled in.
    EXPECT_EQ(file.labels["TITLE"], "Untitle");
    EXPECT_EQ(file.labels["NPOINTS"], "2");
    EXPECT_EQ(file.labels["DATE"], date.toStdString());
}

TEST_F(JcampWriter, OrganisationFollowsTheSetting)
{
    ConfigManager::getInstance()->setOrganisationName(QString::fromUtf8("光谱实验室"));
    const double v[] = {1};
    JcampDx file;
    file.setXYData(1, v, v);
    ASSERT_TRUE(file.writeFile(path("org.dx")));
    const QList<QByteArray> lines = crlfLines(readBytes(dir + "/org.dx"));
    // The name must arrive as plain UTF-8 bytes, hence the comparison of byte arrays.
    EXPECT_EQ(lines[3], QString::fromUtf8("##ORIGIN = 光谱实验室").toUtf8());
    EXPECT_EQ(lines[4], QString::fromUtf8("##OWNER = 光谱实验室").toUtf8());

    // An explicit origin wins over the setting.
    JcampDx own;
    own.setOrigin("Lab A");
    own.setXYData(1, v, v);
    ASSERT_TRUE(own.writeFile(path("own.dx")));
    EXPECT_EQ(crlfLines(readBytes(dir + "/own.dx"))[3], "##ORIGIN = Lab A");
}

// Runs without the fixture, so it sets the name itself at the start and restores it at the end.
TEST(OrganisationSetting, DefaultsToTheProgramName)
{
    ConfigManager::getInstance()->setOrganisationName("TarvexPlus");
    EXPECT_EQ(ConfigManager::getInstance()->getOrganisationName(), "TarvexPlus");
    ConfigManager::getInstance()->setOrganisationName("Lab B");
    // The name survives the loss of the instance, so it is kept somewhere outside the object. For
    // the same reason the last line has to restore it: a reset would not.
    ConfigManager::resetInstance();
    EXPECT_EQ(ConfigManager::getInstance()->getOrganisationName(), "Lab B");
    ConfigManager::getInstance()->setOrganisationName("TarvexPlus");
}

// With a single point the first and last x coincide, and so do the largest and smallest y. The
// negative y would expose a maximum that starts from zero.
TEST_F(JcampWriter, OnePoint)
{
    const double xs[] = {532.5};
    const double ys[] = {-3};
    JcampDx file;
    ASSERT_TRUE(file.setXYData(1, xs, ys));
    ASSERT_TRUE(file.writeFile(path("one.dx")));
    const QList<QByteArray> lines = crlfLines(readBytes(dir + "/one.dx"));
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines[14], "##FIRSTX = 532.5");
    EXPECT_EQ(lines[15], "##LASTX = 532.5");
    EXPECT_EQ(lines[17], "##FIRSTY = -3");
    EXPECT_EQ(lines[18], "##MAXY = -3");
    EXPECT_EQ(lines[19], "##MINY = -3");
    // A blank and no comma between the numbers: a single point is written in the (X++(Y..Y)) form,
    // not as a pair.
    EXPECT_EQ(lines[21], "532.5 -3");
    EXPECT_EQ(lines[22], "##END = ");
}

TEST_F(JcampWriter, FreeLabelsInByteOrderBetweenMaxyAndMiny)
{
    const double v[] = {1, 2};
    JcampDx file;
    // Byte order puts capitals before small letters, so B, TITLE, a, b is expected. A TITLE given
    // through setLabel is held apart from the one given through setTitle: neither overwrites the
    // other, and both are written.
    file.setLabel("b", "3");
    file.setLabel("B", "1");
    // The equals sign and the trailing blank must reach the file unchanged.
    file.setLabel("a", "x = y ");
    file.setLabel("TITLE", "again");
    file.setTitle("first");
    file.setXYData(2, v, v);
    ASSERT_TRUE(file.writeFile(path("free.dx")));
    const QList<QByteArray> lines = crlfLines(readBytes(dir + "/free.dx"));
    EXPECT_EQ(lines[0], "##TITLE = first");
    EXPECT_EQ(lines[18], "##MAXY = 2");
    EXPECT_EQ(lines[19], "##B = 1");
    EXPECT_EQ(lines[20], "##TITLE = again");
    EXPECT_EQ(lines[21], "##a = x = y ");
    EXPECT_EQ(lines[22], "##b = 3");
    EXPECT_EQ(lines[23], "##MINY = 1");
}

// The header says what the object holds: its data type and resolution as set, the step and the
// count of its points, whatever count or data form was handed over.
TEST_F(JcampWriter, HeaderLinesSayWhatTheFileHolds)
{
    const double x[] = {4000, 3990, 3980, 3970, 3960};
    const double y[] = {1, 2, 3, 4, 5};
    JcampDx file;
    file.setResolution(2.5);
    file.setDataType("INFRARED SPECTRUM");
    // The next three settings are overruled by the points: the count 7 becomes 5, the step 1.0
    // becomes (3960 - 4000) / 4 = -10, and the pair form gives way to (X++(Y..Y)) because the axis
    // is even.
    file.setNPoints(7);
    file.setDeltaX(1.0);
    file.setXYDataForm("(XY..XY)");
    file.setLabel("LASERLENGTH", "532.1");
    file.setXYData(5, x, y);
    ASSERT_TRUE(file.writeFile(path("fixed.dx")));
    const QList<QByteArray> lines = crlfLines(readBytes(dir + "/fixed.dx"));
    EXPECT_EQ(lines[2], "##DATA TYPE = INFRARED SPECTRUM");
    EXPECT_EQ(lines[7], "##SPECTROMETER/DATA SYSTEM = TarvexPlus (532.1 nm excitation)");
    EXPECT_EQ(lines[8], "##RESOLUTION = 2.500000");
    EXPECT_EQ(lines[9], "##DELTAX = -10");
    EXPECT_EQ(lines[14], "##FIRSTX = 4000");
    EXPECT_EQ(lines[15], "##LASTX = 3960");
    EXPECT_EQ(lines[16], "##NPOINTS = 5");
    // Index 21 rather than 20, because the free label LASERLENGTH adds a line before MINY.
    EXPECT_EQ(lines[21], "##XYDATA = (X++(Y..Y))");
    // A device name given for the data system is written as it is.
    JcampDx named;
    named.labels["SPECTROMETER/DATA SYSTEM"] = "Unit 7";
    named.setXYData(5, x, y);
    ASSERT_TRUE(named.writeFile(path("named.dx")));
    EXPECT_EQ(crlfLines(readBytes(dir + "/named.dx"))[7], "##SPECTROMETER/DATA SYSTEM = Unit 7");
}

TEST_F(JcampWriter, RefusesUnequalOrEmptyPointsAndKeepsTheOldFile)
{
    ASSERT_TRUE(writeBytes(dir + "/kept.dx", "old"));
    JcampDx file;
    // Three x values against two y values: the write must be refused before the target is touched,
    // whether it exists or not.
    file.x = {1, 2, 3};
    file.y = {1, 2};
    EXPECT_FALSE(file.writeFile(path("kept.dx")));
    EXPECT_EQ(readBytes(dir + "/kept.dx"), "old");
    EXPECT_FALSE(file.writeFile(path("new.dx")));
    EXPECT_FALSE(QFile::exists(dir + "/new.dx"));

    JcampDx empty;
    EXPECT_FALSE(empty.writeFile(path("kept.dx")));
    EXPECT_EQ(readBytes(dir + "/kept.dx"), "old");
    // The points are checked before the defaults are filled in, so a refused write leaves the
    // labels as they were.
    EXPECT_TRUE(empty.labels.empty());
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"kept.dx"});
}

TEST_F(JcampWriter, UnwritableTargetsFail)
{
    const double v[] = {1};
    JcampDx file;
    file.setXYData(1, v, v);
    ASSERT_TRUE(writeBytes(dir + "/plain", "x"));
    // Four targets that cannot become a file: a missing parent folder, a plain file used as a
    // folder, the folder with a trailing slash, and the folder itself.
    EXPECT_FALSE(file.writeFile(path("missing-folder/a.dx")));
    EXPECT_FALSE(file.writeFile(path("plain/a.dx")));
    EXPECT_FALSE(file.writeFile(path("")));
    EXPECT_FALSE(file.writeFile(dir.toStdWString()));
    // The defaults were filled in before the failed attempts.
    EXPECT_EQ(file.labels["TITLE"], "Untitle");
}

TEST_F(JcampWriter, WriteFailureIsReported)
{
    // On Linux this device fails writes with "no space left"; systems without it skip the test.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::vector<double> many(20000, 1234.5);
    JcampDx file;
    file.setXYData(int(many.size()), many.data(), many.data());
    EXPECT_FALSE(file.writeFile(L"/dev/full"));
    // Writing a temporary file and renaming it over the target would leave a regular file here, so
    // the type of the node is checked after the attempt.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device is refused, never replaced";
    EXPECT_NE(file.errorString().find("not a regular file"), std::string::npos) << file.errorString();
}

TEST_F(JcampWriter, ReplacingKeepsRightsAndLeavesNoTemporaryFiles)
{
    ASSERT_TRUE(writeBytes(dir + "/r.dx", "old"));
    // Owner read and write plus group read is mode 0640, the value checked below. A file newly
    // created in place of the old one would get its mode from the umask, commonly 0644, unless the
    // old rights are carried over.
    QFile::setPermissions(dir + "/r.dx", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    const double v[] = {1, 2};
    JcampDx file;
    file.setXYData(2, v, v);
    ASSERT_TRUE(file.writeFile(path("r.dx")));
    EXPECT_TRUE(readBytes(dir + "/r.dx").startsWith("##TITLE = Untitle\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir + "/r.dx").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // QDir::Hidden makes the listing include dot files, so a leftover temporary file with such a
    // name would be noticed.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"r.dx"});
}

TEST_F(JcampWriter, UnicodePathRoundTrip)
{
    const double xs[] = {100, 200};
    const double ys[] = {7, 8};
    JcampDx file;
    file.setTitle("样品 一");
    file.setXYData(2, xs, ys);
    const QString name = QString::fromUtf8("拉曼 样品.jdx");
    ASSERT_TRUE(file.writeFile(path(name)));
    // Looks the file up through Qt, which shows that the wide path given to writeFile ended up as
    // the same file name on disk.
    EXPECT_TRUE(QFile::exists(dir + "/" + name));
    JcampDx back;
    ASSERT_TRUE(back.readFile(path(name)));
    EXPECT_EQ(back.labels["TITLE"], "样品 一");
    EXPECT_EQ(back.x, (std::vector<double>{100, 200}));
    EXPECT_EQ(back.y, (std::vector<double>{7, 8}));
}

TEST_F(JcampWriter, SetXYDataCopiesAndGuards)
{
    const double xs[] = {1, 2, 3};
    const double ys[] = {4, 5, 6};
    JcampDx file;
    // A count below the array length copies just the leading values.
    EXPECT_TRUE(file.setXYData(2, xs, ys));
    EXPECT_EQ(file.x, (std::vector<double>{1, 2}));
    EXPECT_EQ(file.y, (std::vector<double>{4, 5}));
    EXPECT_EQ(file.xData()[1], 2);
    EXPECT_EQ(file.yData()[1], 5);
    // A null array is refused and also clears the two points stored before, so no stale data stays
    // behind a failed call.
    EXPECT_FALSE(file.setXYData(3, nullptr, ys));
    EXPECT_TRUE(file.x.empty() && file.y.empty());
    EXPECT_FALSE(file.setXYData(-1, xs, ys));
    // The separate setters do not compare lengths, so x may hold 3 values and y 1; writeFile is
    // where unequal lists are refused.
    EXPECT_TRUE(file.setXValues(3, xs));
    EXPECT_TRUE(file.setYValues(1, ys));
    EXPECT_EQ(file.x.size(), 3u);
    EXPECT_EQ(file.y.size(), 1u);
}

// Renaming a new file over the link's own path would turn the link into a regular file and leave
// real.dx with its old bytes. Both are checked: the link is still a link, and the new text is in
// the file it points to.
TEST_F(JcampWriter, ALinkedTargetKeepsItsLink)
{
    ASSERT_TRUE(writeBytes(dir + "/real.dx", "old"));
    ASSERT_TRUE(QFile::link(dir + "/real.dx", dir + "/link.dx"));
    const double v[] = {1};
    JcampDx file;
    file.setXYData(1, v, v);
    ASSERT_TRUE(file.writeFile(path("link.dx")));
    EXPECT_TRUE(QFileInfo(dir + "/link.dx").isSymLink());
    EXPECT_TRUE(readBytes(dir + "/real.dx").startsWith("##TITLE = Untitle"));
}
