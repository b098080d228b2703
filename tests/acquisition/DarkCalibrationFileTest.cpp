// The dark-noise calibration file: its writer's exact text, its reader's rules
// for odd lines, and the way it refuses what it cannot write.
#include "app/AppPaths.h"
#include "app/ConfigManager.h"
#include "acquisition/DarkCalibrationFile.h"
#include "acquisition/DarkSweepResults.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

// The non-finite values serve both as expected results of parsed text and as input to the writer.
// A NaN never compares equal to itself, so checks on it go through sameValue() or std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A file that can't be opened gives a marker text instead of an empty array, so a missing file
// can't pass for an empty one and the failure message shows which it was.
QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Creates the parent folders first, because QFile::open does not. Opening without text mode keeps
// line ends as given, which the CR LF case needs. ASSERT_TRUE requires a void function and leaves
// only this helper, so the calling test carries on after a failed open.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Equal, counting two NaNs as equal.
bool sameValue(double a, double b)
{
    // Infinities need no special branch: == holds for equal signs and fails for opposite ones.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

// The sandbox is created before the base set-up and released after the base tear-down, so it
// covers both. darkSweepResults() is state shared beyond the fixture; clearing it at both ends
// keeps one test's lists out of the next.
class DarkCalibrationFileTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        settings = std::make_unique<SettingsSandbox>("darkfile");
        SimulatedSdkFixture::SetUp();
        darkSweepResults().clear();
    }
    void TearDown() override
    {
        darkSweepResults().clear();
        SimulatedSdkFixture::TearDown();
        settings.reset();
    }
    // The tests using this path open no device, hence the empty name. It must stay the path that
    // writeDarkCalibrationFile() and readDarkCalibrationPixelCount() work on.
    QString currentFile() const { return ConfigManager::getInstance()->getDeviceDir(QString()) + "/newdark.txt"; }

    std::unique_ptr<SettingsSandbox> settings;
};

TEST_F(DarkCalibrationFileTest, ReaderFollowsItsLineRules)
{
    // count is what the first line states, while the four lists hold what the pixel lines gave.
    // The two are expected separately because they may disagree.
    struct Case
    {
        const char *name;
        QByteArray text;
        int count;
        QVector<double> slope, offset, r2, factor;
    };
    // Lines are cut at single spaces, and those with three or four pieces are kept, with a factor
    // of 1 where the fourth is absent. "1 2  3" gives the pieces 1, 2, empty and 3, so r2 is 0 and
    // the factor 3. The stated count neither limits nor pads the lists: "4" above one line gives
    // count 4 and lists of one entry.
    const Case cases[] = {
        { "three and four values", "2\n1 2 3\n4 5 6 7", 2, { 1, 4 }, { 2, 5 }, { 3, 6 }, { 1.0, 7 } },
        { "two spaces make an empty piece", "1\n1 2  3", 1, { 1 }, { 2 }, { 0 }, { 3 } },
        { "empty and space-less lines skipped mid-file", "3\n1 2 3\n\nnospace\n4 5 6\n\n7 8 9", 3,
          { 1, 4, 7 }, { 2, 5, 8 }, { 3, 6, 9 }, { 1, 1, 1 } },
        { "other piece counts skipped", "2\n1 2\n1 2 3 4 5\n9 8 7", 2, { 9 }, { 8 }, { 7 }, { 1 } },
        { "first line not a number", "abc\n1 2 3", 0, { 1 }, { 2 }, { 3 }, { 1 } },
        { "count with blanks around it", "  5 \n1 2 3", 5, { 1 }, { 2 }, { 3 }, { 1 } },
        { "CR LF line ends", "2\r\n1 2 3\r\n4 5 6 0.5", 2, { 1, 4 }, { 2, 5 }, { 3, 6 }, { 1, 0.5 } },
        { "unparsable piece reads 0", "1\nx 2.5e-3 -y", 1, { 0 }, { 0.0025 }, { 0 }, { 1 } },
        { "non-finite values", "2\n1 2 nan\n-3.2e-05 inf -inf", 2, { 1, -3.2e-05 }, { 2, kInf }, { kNaN, -kInf },
          { 1, 1 } },
        { "fewer lines than the count", "4\n1 2 3", 4, { 1 }, { 2 }, { 3 }, { 1 } },
        { "count only", "0", 0, {}, {}, {}, {} },
    };
    const QString path = TestSupport::makeTempDir("darkread") + "/newdark.txt";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeText(path, c.text);
        int count = -1;
        // The 99s must be gone afterwards: a reader that appended to the caller's lists would
        // fail, even in the "0" case, which expects empty lists.
        QVector<double> slope { 99 }, offset { 99 }, r2 { 99 }, factor { 99 };
        ASSERT_TRUE(loadDarkCalibrationPath(path, count, slope, offset, r2, factor));
        EXPECT_EQ(count, c.count);
        // The list number in a failure message is the index here: 0 slope, 1 offset, 2 r2, 3
        // factor.
        const QVector<double> *got[] = { &slope, &offset, &r2, &factor };
        const QVector<double> *want[] = { &c.slope, &c.offset, &c.r2, &c.factor };
        for (int k = 0; k < 4; ++k) {
            // The sizes must agree before at(i) is used, since an index past the end is a fatal
            // error in Qt's debug builds.
            ASSERT_EQ(got[k]->size(), want[k]->size()) << "list " << k;
            for (int i = 0; i < want[k]->size(); ++i)
                EXPECT_TRUE(sameValue(got[k]->at(i), want[k]->at(i)))
                    << "list " << k << " entry " << i << ": " << got[k]->at(i) << " vs " << want[k]->at(i);
        }
    }
}

TEST_F(DarkCalibrationFileTest, PixelCountOfTheCurrentDevicesFile)
{
    // Has to run before the first writeText(), which creates the file. A result of 0 stands for a
    // missing file as well as for a first line that is no number.
    EXPECT_EQ(readDarkCalibrationPixelCount(), 0) << "no file";
    writeText(currentFile(), "abc\n1 2 3");
    EXPECT_EQ(readDarkCalibrationPixelCount(), 0);
    writeText(currentFile(), "2048\n1 2 3");
    EXPECT_EQ(readDarkCalibrationPixelCount(), 2048);
}

TEST_F(DarkCalibrationFileTest, MissingOrUnopenableFileLoadsNothing)
{
    const QString dir = TestSupport::makeTempDir("darkmissing");
    // Makes a folder with the file's name, so the second path exists but can't be opened for
    // reading. In the first path even the parent folder is absent.
    QDir().mkpath(dir + "/folder/newdark.txt");
    for (const QString &path : { dir + "/none/newdark.txt", dir + "/folder/newdark.txt" }) {
        int count = 7;
        // The outputs start with recognisable values to show that a failed load leaves the
        // caller's data as it was.
        QVector<double> slope { 1 }, offset { 2 }, r2 { 3 }, factor { 4 };
        EXPECT_FALSE(loadDarkCalibrationPath(path, count, slope, offset, r2, factor)) << path.toStdString();
        EXPECT_EQ(count, 7);
        EXPECT_EQ(slope, QVector<double> { 1 });
        EXPECT_EQ(factor, QVector<double> { 4 });
    }
    int count = 0;
    QVector<double> s, o, r, f;
    EXPECT_FALSE(loadDarkCalibrationFile("NO-SUCH-DEVICE", count, s, o, r, f));
}

// Every value is written as C's %.6g writes it; Python's '%.6g' is the reference,
// and numpy reads the file back independently.
TEST_F(DarkCalibrationFileTest, WriterTextMatchesSixDigitFormatAndReadsBack)
{
    // The values reach both notations of %.6g and its rounding: 12.3456789 becomes 12.3457,
    // 123456789 becomes 1.23457e+08, 1e6 becomes 1e+06, and 0.999999951 becomes 1.
    const QVector<double> slope { -3.2e-05, 12.3456789, -0.00123456789, 1.5e-05, 0.0, 123456789.0 };
    const QVector<double> offset { 1000.25, -7.0, 1e6, 99999.95, 2.5e-300, 0.1 };
    const QVector<double> r2 { 0.999999951, 1.0, kNaN, -kInf, 0.5, kInf };
    const QString dir = TestSupport::makeTempDir("darkwrite");
    QString error;
    // The empty fourth list selects the form with three values per line.
    ASSERT_TRUE(writeDarkCalibrationTo(dir, slope, offset, r2, {}, &error)) << error.toStdString();
    const QString path = dir + "/newdark.txt";
    const QByteArray written = readFileBytes(path);
    // Line feeds stand between lines and not after the last one, on every platform, so the byte
    // comparisons in this file hold everywhere.
    EXPECT_FALSE(written.endsWith('\n'));
    EXPECT_FALSE(written.contains('\r'));

    std::vector<double> all;
    // Interleaved as slope, offset, r2 for each pixel, the order of a file line; both scripts
    // regroup the flat list by threes.
    for (int i = 0; i < slope.size(); ++i)
        all.insert(all.end(), { slope[i], offset[i], r2[i] });
    const QString numbers = TestSupport::writeNumbers(dir + "/values.txt", all);
    bool ok = false;
    const QString expected = TestSupport::runPython(
        "import sys\n"
        "v=[float(l) for l in open(sys.argv[1])]\n"
        "rows=[v[i:i+3] for i in range(0,len(v),3)]\n"
        "sys.stdout.write(str(len(rows))+''.join('\\n'+' '.join('%.6g'%x for x in r) for r in rows))\n",
        { numbers }, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(QString::fromLatin1(written), expected);

    // numpy reads the pixel lines; each value equals the 6-digit rounding of the original.
    const std::vector<double> check = TestSupport::pythonNumbers(
        "import sys, numpy as np\n"
        "a=np.loadtxt(sys.argv[1],skiprows=1)\n"
        "v=[float(l) for l in open(sys.argv[2])]\n"
        "b=np.array([float('%.6g'%x) for x in v]).reshape(a.shape)\n"
        "print(a.shape[0], a.shape[1], int(np.array_equal(a,b,equal_nan=True)))\n",
        { path, numbers });
    // The script prints rows, columns and a match flag. equal_nan is needed because r2 contains a
    // NaN, and skiprows=1 passes over the count line.
    ASSERT_EQ(check.size(), 3u);
    EXPECT_EQ(check[0], 6);
    EXPECT_EQ(check[1], 3);
    EXPECT_EQ(check[2], 1);

    // And our own reader gets the same 6-digit values back.
    int count = 0;
    QVector<double> s, o, r, f;
    ASSERT_TRUE(loadDarkCalibrationPath(path, count, s, o, r, f));
    EXPECT_EQ(count, 6);
    ASSERT_EQ(s.size(), 6);
    // Exact comparison works because the file's text and the literal here denote the same decimal
    // number, which converts to the same double.
    EXPECT_EQ(s[0], -3.2e-05);
    EXPECT_EQ(s[1], 12.3457);
    EXPECT_EQ(s[2], -0.00123457);
    EXPECT_TRUE(std::isnan(r[2]));
    EXPECT_EQ(r[3], -kInf);
    EXPECT_EQ(f, QVector<double>(6, 1.0));
}

TEST_F(DarkCalibrationFileTest, FourValueFormCarriesTheFactor)
{
    const QString dir = TestSupport::makeTempDir("darkfour");
    // Once a factor list is given, a factor of 1.0 is written too, although the reader would
    // supply that value for a three-piece line.
    ASSERT_TRUE(writeDarkCalibrationTo(dir, { 0.5, 0.25 }, { 100, 200 }, { 0.99, 0.98 }, { 1.0, 0.875 }));
    EXPECT_EQ(readFileBytes(dir + "/newdark.txt"), QByteArray("2\n0.5 100 0.99 1\n0.25 200 0.98 0.875"));
}

TEST_F(DarkCalibrationFileTest, SweepWithoutPixelsWritesOnlyTheCount)
{
    // SetUp() cleared the shared results, so there are no pixels and the file is the count alone,
    // without a line feed.
    ASSERT_TRUE(writeDarkCalibrationFile());
    EXPECT_EQ(readFileBytes(currentFile()), QByteArray("0"));
}

TEST_F(DarkCalibrationFileTest, ListsOfDifferentLengthAreRefused)
{
    const QString dir = TestSupport::makeTempDir("darkuneven");
    // An older valid file is put in place so that a refusal coming after the file had been opened
    // for writing would show as lost content.
    writeText(dir + "/newdark.txt", "1\n1 2 3");
    QString error;
    EXPECT_FALSE(writeDarkCalibrationTo(dir, { 1, 2 }, { 1 }, { 1, 2 }, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // An empty factor list is accepted, but one with entries must match the pixel count: here two
    // factors meet one pixel.
    EXPECT_FALSE(writeDarkCalibrationTo(dir, { 1 }, { 1 }, { 1 }, { 1, 2 }, &error));
    EXPECT_EQ(readFileBytes(dir + "/newdark.txt"), QByteArray("1\n1 2 3")) << "the old file stays";
}

TEST_F(DarkCalibrationFileTest, FileThatCannotBeReplacedIsReportedAndKept)
{
    DarkSweepResults &r = darkSweepResults();
    r.slopes = { 1 };
    r.offsets = { 2 };
    r.rSquared = { 3 };
    // Puts a folder where the file should go. The file inside keeps it from being removed as an
    // empty folder, so the replacement has to fail.
    QDir().mkpath(currentFile());
    writeText(currentFile() + "/inside.txt", "kept");
    QString error;
    EXPECT_FALSE(writeDarkCalibrationFile(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(currentFile()).isDir());
    EXPECT_EQ(readFileBytes(currentFile() + "/inside.txt"), QByteArray("kept"));
}

TEST_F(DarkCalibrationFileTest, ExistingFileIsReplacedWhole)
{
    // The old text is longer than the new one, 19 bytes against 15, so overwriting without
    // truncation would leave a visible tail.
    writeText(currentFile(), "3\n9 9 9\n9 9 9\n9 9 9");
    DarkSweepResults &r = darkSweepResults();
    r.slopes = { 0.5 };
    r.offsets = { 1000 };
    r.rSquared = { 0.75 };
    ASSERT_TRUE(writeDarkCalibrationFile());
    EXPECT_EQ(readFileBytes(currentFile()), QByteArray("1\n0.5 1000 0.75"));
    // The wildcard on both sides and QDir::Hidden also catch temporary names with a leading dot or
    // an added suffix.
    const QStringList left = QFileInfo(currentFile()).dir().entryList({ "*newdark*" }, QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList { "newdark.txt" }) << "no temporary file is left";
}

TEST_F(DarkCalibrationFileTest, CopyGoesToTheApplicationsDarkFolder)
{
    const QString appDir = TestSupport::makeTempDir("darkapp");
    const QByteArray previous = qgetenv("TARVEX_APP_DIR");
    qputenv("TARVEX_APP_DIR", QFile::encodeName(appDir));
    DarkSweepResults &r = darkSweepResults();
    r.slopes = { 0.125, -1 };
    r.offsets = { 10, 20 };
    r.rSquared = { 1, 0 };
    // The result is kept in a variable so that the environment is put back before ASSERT_TRUE can
    // leave the test.
    const bool written = writeDarkCalibrationCopy();
    qputenv("TARVEX_APP_DIR", previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(readFileBytes(appDir + "/dark/newdark.txt"), QByteArray("2\n0.125 10 1\n-1 20 0"));
}

TEST_F(DarkCalibrationFileTest, ShortFileLoadsButTheDeviceRefusesItsLists)
{
    ZelSimDeviceScript s;
    s.channels = { { "DKF", "DK~0042" } };
    s.pixelCount = 4;
    const QString key = openUsb(0, s);
    ASSERT_FALSE(key.isEmpty());
    // The stated count matches the device's 4 pixels, but only two lines follow. The loader
    // accepts that, so the refusal below depends on the length of the lists, not on the count.
    writeText(ConfigManager::getInstance()->getDeviceDir(key) + "/newdark.txt", "4\n1 2 3\n4 5 6");
    int count = 0;
    QVector<double> slope, offset, r2, factor;
    ASSERT_TRUE(loadDarkCalibrationFile(key, count, slope, offset, r2, factor));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(slope.size(), 2);
    EXPECT_EQ(manager->setNoiseFigure(key, slope, offset), SpectrometerReturnCodes::NoiseFigureLengthMismatch);
}
