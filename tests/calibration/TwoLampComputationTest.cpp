// The two-lamp coefficients: the steps against worked examples and a numpy computation, the lamp
// file reader, the template, and the coefficient files a generation writes.
#include "RadiometryTestSupport.h"
#include "calibration/TwoLampCalibration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <vector>

namespace {
using Vec = QVector<double>;

std::vector<double> toStdVector(const Vec &v)
{
    return std::vector<double>(v.begin(), v.end());
}

// The size check stops only this helper, not the calling test, but it keeps the loop from reading
// past the shorter vector. Values may differ by 4 units in the last place, and NaN equals nothing,
// not even an expected NaN.
void expectSame(const Vec &actual, const Vec &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_DOUBLE_EQ(actual[i], expected[i]) << "at " << i;
}

// Builds a data line as the coefficient files hold it, with six significant digits and without the
// line end, so 150.5 at 350.5 gives "350.5,150.5".
QString line(double x, double y)
{
    return QString::number(x, 'g', 6) + ',' + QString::number(y, 'g', 6);
}

// Splitting at "\n" leaves an empty last entry for a file that ends with a line end, and keeps a
// "\r" at the end of its line. Expected lists have to include both.
QStringList fileLines(const QString &path)
{
    return QString::fromUtf8(LampModel::readFile(path)).split('\n');
}
}

// ---- the steps ------------------------------------------------------------------------------------

TEST(NetCountRate, DividesTheDarkCorrectedCountsByTheTime)
{
    // The first pixel gives (10 - 1) / 3 = 3. Vectors of different lengths give a single 0 instead
    // of a partial result, while two empty ones give an empty vector.
    expectSame(TwoLampCalibration::netCountRate({10, 20, 5}, {1, 2, 5}, 3), {3, 6, 0});
    expectSame(TwoLampCalibration::netCountRate({10, 20}, {1}, 3), {0});
    expectSame(TwoLampCalibration::netCountRate({}, {}, 3), {});
}

TEST(NetCountRate, ATimeOfZeroGivesNonFiniteValuesThatTheRatioTurnsIntoZero)
{
    // The net counts are 9 and 0, so dividing by a time of 0 gives infinity and NaN. The rate
    // keeps them as they are, because ratioOrZero removes them: 7 / infinity is already 0, and 7 /
    // NaN is replaced by 0.
    const Vec rate = TwoLampCalibration::netCountRate({10, 5}, {1, 5}, 0.0);
    ASSERT_EQ(rate.size(), 2);
    EXPECT_TRUE(std::isinf(rate[0]));
    EXPECT_TRUE(std::isnan(rate[1]));
    expectSame(TwoLampCalibration::ratioOrZero(rate, {7, 7}), {0, 0});
}

// One lamp table, the wavelengths to read it at, and the values expected there.
struct ResampleCase
{
    Vec lampWl, lampValues, targets, expected;
};

TEST(ResampleLampData, FollowsTheLampTableAndIsZeroBelowIt)
{
    // At 450, halfway between the points 400 and 500, the value is the mean of 3 and 2, which is
    // 2.5. The two ends differ on purpose: 0 below the table, the last value above it. Lamp
    // columns of different lengths give a single 0, however many targets there are.
    const ResampleCase cases[] = {
        // below the first lamp wavelength 0, on a point its value, between points the line, above the last value
        {{300, 400, 500}, {1, 3, 2}, {250, 300, 350, 400, 450, 500, 600}, {0, 1, 2, 3, 2.5, 2, 2}},
        // a table of one point gives its value from that point on
        {{400}, {5}, {300, 400, 500}, {0, 5, 5}},
        // targets that all lie above the table keep the last value
        {{300, 400}, {1, 3}, {410, 420}, {3, 3}},
        // lamp columns of different lengths
        {{300, 400}, {1}, {300, 350}, {0}},
        {{300, 400}, {1, 3}, {}, {}},
    };
    for (const ResampleCase &c : cases)
        expectSame(TwoLampCalibration::resampleLampData(c.lampWl, c.lampValues, c.targets), c.expected);
}

TEST(RatioOrZero, DividesAndZeroesWhatIsNotFinite)
{
    // The second argument is divided by the first: 1 / 2 = 0.5 and 2 / -4 = -0.5. Both 5 / 0 and 0
    // / 0 become 0. Callers pass the count rate first and the lamp values second.
    expectSame(TwoLampCalibration::ratioOrZero({2, 0, 0, -4}, {1, 5, 0, 2}), {0.5, 0, 0, -0.5});
    expectSame(TwoLampCalibration::ratioOrZero({2, 3}, {1}), {0});
}

TEST(SpliceAt350, TakesLampOneUpTo350AndLampTwoAbove)
{
    // The limit belongs to lamp 1, so 350.0 takes 2 from the first vector and 350.0001 takes 30
    // from the second.
    expectSame(TwoLampCalibration::spliceAt350({349.9, 350.0, 350.0001, 500}, {1, 2, 3, 4}, {10, 20, 30, 40}),
               {1, 2, 30, 40});
    // A coefficient vector cut to {0} by a length mismatch is never read past its end.
    expectSame(TwoLampCalibration::spliceAt350({300, 340, 400}, {7}, {0}), {7, 0, 0});
}

TEST(TwoLampCoefficients, EqualANumpyComputation)
{
    QVector<double> wl1, v1, wl2, v2;
    LampModel::table(200, 400, 5, LampModel::deuterium, wl1, v1);
    LampModel::table(250, 1100, 10, LampModel::tungsten, wl2, v2);
    Vec wave, b1, d1, b2, d2;
    for (int i = 0; i < 1024; ++i) {
        // The axis runs from 190 to about 775 with a step that grows from pixel to pixel, so
        // pixels fall at changing places between the lamp points and on both sides of 350.
        const double x = 190.0 + 0.47 * i + 1e-4 * i * i;
        wave << x;
        d1 << 1000 + std::fmod(i * 37.0, 11.0);
        d2 << 1010 + std::fmod(i * 13.0, 7.0);
        // The 3 extra counts keep light above dark where the sine comes close to 0. Pixels at
        // multiples of 97 go without them, and at pixel 0 light equals dark exactly.
        b1 << d1.last() + 2000 * std::sin(i * 0.01) * std::sin(i * 0.01) + (i % 97 == 0 ? 0 : 3);
        b2 << d2.last() + 1500 + 900 * std::cos(i * 0.003);
    }
    // Pixel 500 lies at 190 + 235 + 25 = 450, above the splice, so lamp 2's zero reaches the
    // combined vector.
    b2[500] = d2[500]; // equal light and dark: coefficient 0
    const double t1 = 12345.0;
    const double t2 = 8000.0;

    const Vec c1 = TwoLampCalibration::ratioOrZero(TwoLampCalibration::netCountRate(b1, d1, t1),
                                                   TwoLampCalibration::resampleLampData(wl1, v1, wave));
    const Vec c2 = TwoLampCalibration::ratioOrZero(TwoLampCalibration::netCountRate(b2, d2, t2),
                                                   TwoLampCalibration::resampleLampData(wl2, v2, wave));
    const Vec combined = TwoLampCalibration::spliceAt350(wave, c1, c2);

    const QString dir = TestSupport::makeTempDir("oracle");
    QStringList args;
    // The order of these pairs is the order in which the script unpacks sys.argv[1:10]; the two
    // times follow as arguments 10 and 11. Moving one here means moving it there too.
    for (const auto &named : {std::make_pair("wl1", wl1), std::make_pair("v1", v1), std::make_pair("wl2", wl2),
                              std::make_pair("v2", v2), std::make_pair("wave", wave), std::make_pair("b1", b1),
                              std::make_pair("d1", d1), std::make_pair("b2", b2), std::make_pair("d2", d2)})
        args << TestSupport::writeNumbers(dir + '/' + named.first, toStdVector(named.second));
    // 17 significant digits bring a double back unchanged when Python parses the text.
    args << QString::number(t1, 'g', 17) << QString::number(t2, 'g', 17);
    // np.interp holds the end values on both sides of the table, so the script sets the part below
    // the first lamp wavelength to 0 itself. The part above already agrees with the resampling
    // under test.
    const char *script = R"(
import sys
import numpy as np
wl1, v1, wl2, v2, wave, b1, d1, b2, d2 = (np.loadtxt(p) for p in sys.argv[1:10])
t1, t2 = float(sys.argv[10]), float(sys.argv[11])
def coefficients(wl, v, b, d, t):
    lamp = np.interp(wave, wl, v)
    lamp[wave < wl[0]] = 0.0
    with np.errstate(divide='ignore', invalid='ignore'):
        c = lamp / ((b - d) / t)
    c[~np.isfinite(c)] = 0.0
    return c
c = np.where(wave <= 350.0, coefficients(wl1, v1, b1, d1, t1), coefficients(wl2, v2, b2, d2, t2))
print(' '.join('%.17g' % x for x in c))
)";
    const std::vector<double> oracle = TestSupport::pythonNumbers(script, args);
    ASSERT_EQ(int(oracle.size()), combined.size());
    int zeros = 0;
    for (int i = 0; i < combined.size(); ++i) {
        // Zeros are counted, so the test can show below that the zero rules were exercised, and
        // they must match exactly, since a relative tolerance has no width at 0.
        if (oracle[i] == 0.0) {
            ++zeros;
            EXPECT_EQ(combined[i], 0.0) << "at " << i;
        } else {
            EXPECT_NEAR(combined[i], oracle[i], 1e-12 * std::abs(oracle[i])) << "at " << i;
        }
    }
    EXPECT_GT(zeros, 0); // below the first certified wavelength and the equal pixel
}

// ---- lamp files and the template ------------------------------------------------------------------

TEST(LampDataFile, ReadsTheLabelLineAndThePoints)
{
    // The first two lines are passed over, the third is the unit label and the points start at the
    // fourth. Commas and tabs may be mixed from line to line, and the last line needs no line end.
    const LampData data = TwoLampCalibration::parseLampData("name\nserial\nW/(sr*m^2)\n200,1.5\n210\t2.5\n220,3.5");
    EXPECT_EQ(data.unitLabel, QString("W/(sr*m^2)\n"));
    expectSame(data.wavelengths, {200, 210, 220});
    expectSame(data.values, {1.5, 2.5, 3.5});
}

// The point flag says whether the line adds a point at all; x and y are compared only if it does.
struct LampLineCase
{
    const char *line;
    bool point;
    double x, y;
};

TEST(LampDataFile, SplitsEachLineAtTabsOrElseAtCommas)
{
    const LampLineCase cases[] = {
        {"300,2", true, 300, 2},
        {"300\t2", true, 300, 2},
        {" 300 , 2 ", true, 300, 2},
        {"1,5\t2", true, 0, 2},     // tabs win: "1,5" is no number
        {"300,2,", false, 0, 0},    // a trailing comma makes three parts
        {"300 2", false, 0, 0},     // blanks do not separate
        {"300", false, 0, 0},
        {"abc,def", true, 0, 0},    // no number reads 0
        {"", false, 0, 0},
    };
    for (const LampLineCase &c : cases) {
        // Three header lines come first, so the line under test is the first that can become a
        // point.
        const LampData data = TwoLampCalibration::parseLampData(QByteArray("a\nb\nlabel\n") + c.line + "\n");
        // The size is asserted before index 0 is read; a failure here ends the test at that case.
        ASSERT_EQ(data.wavelengths.size(), c.point ? 1 : 0) << c.line;
        if (c.point) {
            EXPECT_EQ(data.wavelengths[0], c.x) << c.line;
            EXPECT_EQ(data.values[0], c.y) << c.line;
        }
    }
}

TEST(LampDataFile, KeepsTheLineEndOfTheLabelAndReadsCrLfLines)
{
    // The label keeps its own line end because the generated header is "wave," followed by the
    // label as it stands. A label without one would run into the first data line.
    const LampData crlf = TwoLampCalibration::parseLampData("a\r\nb\r\nW/m2\r\n400,1\r\n500,2\r\n");
    EXPECT_EQ(crlf.unitLabel, QString("W/m2\r\n"));
    expectSame(crlf.wavelengths, {400, 500});
    expectSame(crlf.values, {1, 2});
    // A label at the end of the file gets a line end.
    EXPECT_EQ(TwoLampCalibration::parseLampData("a\nb\nW/m2").unitLabel, QString("W/m2\n"));
}

TEST(LampDataFile, AFileWrittenFromTheTemplateStartsItsPointsAtTwo)
{
    // The template's line "1,100" stands third and is therefore taken as the label. Its last line
    // "...,..." splits into two parts that are no numbers and so adds the point 0,0.
    const LampData data = TwoLampCalibration::parseLampData(TwoLampCalibration::templateText());
    EXPECT_EQ(data.unitLabel, QString("1,100\n"));
    expectSame(data.wavelengths, {2, 3, 4, 5, 6, 7, 8, 9, 0});
    expectSame(data.values, {200, 300, 400, 500, 600, 700, 800, 900, 0});
}

TEST(CalibrationFileTemplate, HoldsTheHeaderTenPointsAndTheEllipsis)
{
    EXPECT_EQ(TwoLampCalibration::templateFileName(), QString::fromUtf8("CalibrationFile(可自定义).csv"));
    // The bytes are compared, so a byte order mark or a changed line end would fail here too.
    EXPECT_EQ(TwoLampCalibration::templateText(),
              QString::fromUtf8("波长,标定文件单位例如 :W/(sr*m^2)\n0,0\n1,100\n2,200\n3,300\n4,400\n5,500\n6,600\n"
                                "7,700\n8,800\n9,900\n...,...\n")
                  .toUtf8());
}

TEST(LampDataFile, LoadsUnderItsKeyAndRefusesWhatCannotBeRead)
{
    const QString dir = TestSupport::makeTempDir("lamp");
    ASSERT_TRUE(LampModel::writeFile(dir + "/deuterium.csv", "a\nb\nlabel\n200,1\n"));
    TwoLampCalibration calibration;
    // The first argument chooses the lamp, and the last is the key under which the table is
    // stored. The key is kept in lampKey1, which links the lamp to its entries in the maps.
    EXPECT_TRUE(calibration.loadLampFile(1, dir + "/deuterium.csv", "deuterium.csv"));
    EXPECT_EQ(calibration.lampKey1, QString("deuterium.csv"));
    expectSame(calibration.lampWavelengths.value("deuterium.csv"), {200});
    EXPECT_FALSE(calibration.loadLampFile(2, dir + "/missing.csv", "missing.csv"));
    EXPECT_FALSE(calibration.loadLampFile(2, dir, "lamp"));      // a folder
    // On Unix this path opens and reads as empty, so a check that only tries to open the file
    // would accept it.
    EXPECT_FALSE(calibration.loadLampFile(2, "/dev/null", "null")); // not a regular file
    // A refused file must leave no entry behind that a later check could take for lamp data.
    EXPECT_FALSE(calibration.lampWavelengths.contains("missing.csv"));
    EXPECT_EQ(TwoLampCalibration::lampKeyOf("/a/b/lamp.txt"), QString("lamp.txt"));
}

// ---- checks and generation ------------------------------------------------------------------------

namespace {
// A calibration with both lamps and one device whose spectra give known coefficients.
struct Generation
{
    TwoLampCalibration calibration;
    // This initializer runs before the constructor body, which can therefore use the folder.
    QString folder = TestSupport::makeTempDir("generation");

    Generation()
    {
        calibration.calibrationFolder = folder;
        calibration.calibrationName = QFileInfo(folder).fileName();
        // The keys must match those of the three lamp maps below, since that is how a lamp finds
        // its table and label.
        calibration.lampKey1 = "d2.csv";
        calibration.lampKey2 = "w.csv";
        calibration.lampWavelengths["d2.csv"] = {200, 300, 400};
        calibration.lampValues["d2.csv"] = {2, 4, 6};
        // The two labels end differently, "\n" here and "\r\n" for lamp 2, so a header shows which
        // lamp's label was used and that its line end was kept.
        calibration.lampUnitLabel["d2.csv"] = "mW/(m2 nm)\n";
        calibration.lampWavelengths["w.csv"] = {300, 1100};
        calibration.lampValues["w.csv"] = {10, 90};
        calibration.lampUnitLabel["w.csv"] = "W/(sr*m^2)\r\n";
    }

    // A device on the axis with light = dark + 100 counts per pixel at 1000 µs for lamp 1 and 200 at
    // 2000 µs for lamp 2: net rates 0.1 and 0.1 counts per µs.
    void addDevice(const QString &key, const Vec &axis)
    {
        // Lamp 1 gives (600 - 500) / 1000 = 0.1 and lamp 2 (700 - 500) / 2000 = 0.1, so an
        // expected coefficient is ten times the lamp value.
        Vec dark(axis.size(), 500.0);
        Vec light1(axis.size(), 600.0);
        Vec light2(axis.size(), 700.0);
        // A device is spread over several maps under one key. The vectors have the length of the
        // axis, as checkLampInputs requires; its tests break one of these entries at a time.
        calibration.deviceWavelengths[key] = axis;
        calibration.darkSpectra1[key] = dark;
        calibration.darkSpectra2[key] = dark;
        calibration.brightSpectra1[key] = light1;
        calibration.brightSpectra2[key] = light2;
        calibration.integrationTimes1[key] = 1000.0;
        calibration.integrationTimes2[key] = 2000.0;
    }
};
}

TEST(TwoLampGeneration, ADeviceFrom200To1100NmTakesLampOneUpTo350)
{
    Generation g;
    g.addDevice("DEV-A", {200, 250, 350, 350.5, 700, 1100});
    const TwoLampCalibration::WriteReport report = g.calibration.calibrateTwoLamps({"DEV-A"});
    EXPECT_TRUE(report.ok());
    ASSERT_EQ(report.written, QStringList{g.folder + "/DEV-A.csv"});
    // lamp 1: value / 0.1 (200 -> 2, 250 -> 3, 350 -> 5); lamp 2: 10 + 80 (x - 300) / 800, / 0.1
    const QStringList lines = fileLines(g.folder + "/DEV-A.csv");
    // The header carries lamp 1's label although the pixels above 350 come from lamp 2. At 350.5
    // the lamp value is 10 + 5.05 = 15.05, which gives 150.5.
    const QStringList expected{"wave,mW/(m2 nm)", line(200, 20), line(250, 30), line(350, 50),
                               line(350.5, (10 + 80 * 50.5 / 800) / 0.1), line(700, 500), line(1100, 900), ""};
    EXPECT_EQ(lines, expected);
}

TEST(TwoLampGeneration, ADeviceFrom350NmOnIsCalibratedFromLampTwoAlone)
{
    Generation g;
    // An axis that starts at exactly 350.0 uses lamp 2 for that pixel too, unlike the splice,
    // which gives 350 to lamp 1. The lamp value is 10 + 5 = 15 and the coefficient 150.
    g.addDevice("DEV-B", {350.0, 700});
    g.calibration.brightSpectra1.remove("DEV-B"); // lamp 1's spectra are not used for it
    // With these counts lamp 1 would give a negative coefficient at 350, so using it by mistake
    // would show in the file.
    g.calibration.brightSpectra1["DEV-B"] = {1, 2};
    EXPECT_TRUE(g.calibration.calibrateTwoLamps({"DEV-B"}).ok());
    // The header ends with "\r\n" from lamp 2's label, while the data lines end with "\n".
    EXPECT_EQ(LampModel::readFile(g.folder + "/DEV-B.csv"),
              QByteArray("wave,W/(sr*m^2)\r\n") + line(350, (10 + 80 * 50.0 / 800) / 0.1).toLatin1() + "\n"
                  + line(700, 500).toLatin1() + "\n");
}

TEST(TwoLampGeneration, TwoDevicesGiveTwoFilesAndEqualLightAndDarkGiveZero)
{
    Generation g;
    g.addDevice("DEV-A", {300, 400});
    g.addDevice("DEV-B", {500, 600});
    // Index 1 is the pixel at 600. Its net rate is 0, so the division is not finite and the
    // coefficient becomes 0. In the file it is entry 2, after the header and the pixel at 500.
    g.calibration.brightSpectra2["DEV-B"][1] = 500.0; // light equal to the dark
    EXPECT_EQ(g.calibration.calibrateTwoLamps({"DEV-A", "DEV-B"}).written.size(), 2);
    EXPECT_EQ(fileLines(g.folder + "/DEV-B.csv").value(2), line(600, 0));
}

TEST(TwoLampGeneration, SingleLampUsesThatLampsDataAndLabel)
{
    Generation g;
    // The axis crosses 350, yet a single-lamp run does not splice: 2000 still takes lamp 1's last
    // value, 6 / 0.1 = 60.
    g.addDevice("DEV-A", {150, 300, 2000});
    EXPECT_TRUE(g.calibration.calibrateSingleLamp(1, {"DEV-A"}).ok());
    // below the certified table 0, above it the last value
    EXPECT_EQ(fileLines(g.folder + "/DEV-A.csv"),
              (QStringList{"wave,mW/(m2 nm)", line(150, 0), line(300, 40), line(2000, 60), ""}));
}

TEST(TwoLampGeneration, RegeneratingOverwritesTheDeviceFiles)
{
    Generation g;
    g.addDevice("DEV-A", {300});
    // The old text is longer than the new one, so a write that does not cut the file would leave a
    // tail behind.
    ASSERT_TRUE(LampModel::writeFile(g.folder + "/DEV-A.csv", "old content that is longer than the new one\n"));
    EXPECT_TRUE(g.calibration.calibrateSingleLamp(2, {"DEV-A"}).ok());
    EXPECT_EQ(LampModel::readFile(g.folder + "/DEV-A.csv"), "wave,W/(sr*m^2)\r\n" + line(300, 100).toLatin1() + "\n");
}

TEST(TwoLampGeneration, DeviceKeysBecomeSafeFileNames)
{
    Generation g;
    // Slashes and the colon in the key become underscores while the dots stay, so the file lies
    // directly in the calibration folder and not in its parent.
    g.addDevice("../A:1/x", {300});
    const TwoLampCalibration::WriteReport report = g.calibration.calibrateSingleLamp(2, {"../A:1/x"});
    ASSERT_EQ(report.written.size(), 1);
    EXPECT_EQ(QFileInfo(report.written.first()).absolutePath(), QFileInfo(g.folder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(g.folder + "/.._A_1_x.csv"));
}

TEST(TwoLampGeneration, AFileThatCannotBeWrittenIsReportedNotSkipped)
{
    Generation g;
    g.addDevice("DEV-A", {300});
    g.addDevice("DEV-B", {400});
    ASSERT_TRUE(QDir(g.folder).mkdir("DEV-B.csv")); // a folder where the file should go
    // One device fails and the other is still written. The report lists both paths, and ok() is
    // false because of the one failure.
    const TwoLampCalibration::WriteReport report = g.calibration.calibrateSingleLamp(2, {"DEV-A", "DEV-B"});
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(report.written, QStringList{g.folder + "/DEV-A.csv"});
    EXPECT_EQ(report.failed, QStringList{g.folder + "/DEV-B.csv"});
}

// The change breaks one input of a complete calibration. The device is the key the check has to
// name, and is empty where no device is to blame.
struct CheckCase
{
    const char *what;
    std::function<void(TwoLampCalibration &)> change;
    TwoLampCalibration::Check expected;
    const char *device;
};

TEST(CheckLampInputs, RefusesMissingOrInconsistentInputs)
{
    // The lamp table must exist under its key, have columns of equal length and rise strictly, so
    // a repeated wavelength is refused. Light and dark must exist and match in length, and the
    // axis must have as many entries.
    const CheckCase cases[] = {
        {"complete", [](TwoLampCalibration &) {}, TwoLampCalibration::Passed, ""},
        {"no lamp data", [](TwoLampCalibration &c) { c.lampKey2 = "other.csv"; }, TwoLampCalibration::LampDataMissing, ""},
        {"columns differ", [](TwoLampCalibration &c) { c.lampValues["w.csv"] = {1}; }, TwoLampCalibration::LampDataMissing, ""},
        {"descending", [](TwoLampCalibration &c) { c.lampWavelengths["w.csv"] = {1100, 300}; }, TwoLampCalibration::LampDataMissing, ""},
        {"repeated", [](TwoLampCalibration &c) { c.lampWavelengths["w.csv"] = {300, 300}; }, TwoLampCalibration::LampDataMissing, ""},
        {"no light", [](TwoLampCalibration &c) { c.brightSpectra2.remove("DEV-B"); }, TwoLampCalibration::LightSpectrumMissing, "DEV-B"},
        {"no dark", [](TwoLampCalibration &c) { c.darkSpectra2.remove("DEV-A"); }, TwoLampCalibration::LightSpectrumMissing, "DEV-A"},
        {"light and dark differ", [](TwoLampCalibration &c) { c.darkSpectra2["DEV-B"] = {1}; }, TwoLampCalibration::SpectrumMismatch, "DEV-B"},
        {"axis empty", [](TwoLampCalibration &c) { c.deviceWavelengths["DEV-A"] = {}; }, TwoLampCalibration::SpectrumMismatch, "DEV-A"},
        {"axis of another length", [](TwoLampCalibration &c) { c.deviceWavelengths["DEV-A"] = {1, 2, 3}; }, TwoLampCalibration::SpectrumMismatch, "DEV-A"},
    };
    for (const CheckCase &c : cases) {
        // Each case starts from a new calibration, so one change cannot hide or cause the result
        // of another. The changes touch lamp 2's data or the axis, since lamp 2 is the one
        // checked.
        Generation g;
        g.addDevice("DEV-A", {300, 400});
        g.addDevice("DEV-B", {500, 600});
        c.change(g.calibration);
        const TwoLampCalibration::CheckResult result = g.calibration.checkLampInputs(2, {"DEV-A", "DEV-B"});
        EXPECT_EQ(result.check, c.expected) << c.what;
        EXPECT_EQ(result.deviceKey, QString(c.device)) << c.what;
    }
    Generation none;
    // With no devices there is no spectrum to refuse, so valid lamp data alone pass.
    EXPECT_EQ(none.calibration.checkLampInputs(1, {}).check, TwoLampCalibration::Passed);
}

TEST(CheckLampInputs, TellsTheOperatorWhy)
{
    // Missing lamp data ask for a new import, while the two spectrum failures ask for a new
    // acquisition.
    EXPECT_EQ(TwoLampCalibration::checkText(TwoLampCalibration::LampDataMissing),
              QString::fromUtf8("导入标定数据错误，请重新导入"));
    EXPECT_EQ(TwoLampCalibration::checkText(TwoLampCalibration::LightSpectrumMissing),
              QString::fromUtf8("设备未采集明光谱，请重新采集"));
    EXPECT_EQ(TwoLampCalibration::checkText(TwoLampCalibration::SpectrumMismatch),
              QString::fromUtf8("数据采集错误，请重新采集"));
}
