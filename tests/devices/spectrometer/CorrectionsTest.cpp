// Stray-light and non-linearity corrections against numpy and worked examples.
#include "SpectrometerFixture.h"

#include "devices/spectrometer/CorrectionCoefReaderThread.h"
#include "devices/spectrometer/StrayLightMatrix.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cmath>

namespace {

using V = QVector<double>;

V numbersOf(const QString &line)
{
    V values;
    // Empty parts are skipped, so repeated blanks add no values. A cell that is not a number would
    // become 0 without notice.
    for (const QString &cell : line.split(' ', Qt::SkipEmptyParts))
        values << cell.toDouble();
    return values;
}

QString oracleScript(const char *name)
{
    QFile file(TestSupport::sourceDir() + "/tests/devices/spectrometer/" + name);
    // EXPECT is used because ASSERT needs a function returning void. If the file cannot be opened,
    // the test is marked failed and an empty script is returned.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // ASSERT leaves this helper but not the test that called it. Truncate matters because one test
    // rewrites the same map several times with texts of different lengths.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

class CorrectionsTest : public SpectrometerFixture
{
};

TEST_F(CorrectionsTest, StrayLightMatchesNumpyExactly)
{
    const QString key = openUsb(0, script("SIM", "SIB~1", 64));
    bool ok = false;
    // The script gets the device's directory and prints two lines, the raw frame and the corrected
    // one. It has to run before readCorrectionData, which loads the device's map.
    const QStringList lines = TestSupport::runPython(oracleScript("stray_light_oracle.py"),
                                                     { deviceDir(key), "64", "20261216" }, &ok)
                                  .split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), 2);
    V frame = numbersOf(lines[0]);
    const V expected = numbersOf(lines[1]);
    ASSERT_EQ(frame.size(), 64);
    ASSERT_TRUE(readCorrectionData());
    manager->strayLightCorrection(key, frame);
    // Exact equality is possible because corrected values are rounded to whole numbers, which
    // hides tiny differences in the order of summation.
    EXPECT_EQ(frame, expected);
}

TEST_F(CorrectionsTest, StrayLightRoundsHalvesUpwards)
{
    const QString key = openUsb(0, script("SIM", "SIB~1", 2));
    // M = 0 except M[0][1] = 0.5: c = (0, 0.5·f0).
    StrayLightMatrix::Storage m = StrayLightMatrix::Storage::Zero(2, 2);
    // The row is the pixel the light comes from and the column the pixel it falls on. The
    // corrected value is the frame minus c, rounded.
    m(0, 1) = 0.5;
    // Setting the matrix directly makes the correction work without any run of the reader.
    manager->setStrayLightMatrix(key, std::make_shared<const StrayLightMatrix>(m, 2));
    struct Case { V frame, expected; } cases[] = {
        { { 1.0, 3.0 }, { 1.0, 3.0 } },    // 3 − 0.5 = 2.5 → 3
        { { -1.0, -3.0 }, { -1.0, -2.0 } }, // −3 + 0.5 = −2.5 → −2
        { { 2.0, 2.25 }, { 2.0, 1.0 } },    // 1.25 → 1
        { { 0.4, 0.0 }, { 0.0, 0.0 } },     // 0.4 → 0, −0.2 → 0
    };
    for (const Case &c : cases) {
        V frame = c.frame;
        manager->strayLightCorrection(key, frame);
        EXPECT_EQ(frame, c.expected);
    }
}

TEST_F(CorrectionsTest, StrayLightSkipsMatricesThatDoNotFitTheFrame)
{
    const QString key = openUsb(0, script("SIM", "SIB~1", 3));
    // The row count must equal the frame length exactly, while the shortest row may be longer but
    // not shorter than the frame. Surplus columns are ignored, so the nines in the last case have
    // no effect.
    struct Case { const char *name; QByteArray csv; bool applied; } cases[] = {
        { "fits", "0,0,0\n0,0,0\n1,0,0\n", true },
        { "two rows for three values", "0,0,0\n0,0,0\n", false },
        { "four rows for three values", "0,0,0\n0,0,0\n1,0,0\n0,0,0\n", false },
        { "a row shorter than the frame", "0,0,0\n0,0\n1,0,0\n", false },
        { "wider rows are cut to the frame", "0,0,0,9\n0,0,0,9\n1,0,0,9\n", true },
    };
    for (const Case &c : cases) {
        writeFile(deviceDir(key) + "/sl_map.csv", c.csv);
        ASSERT_TRUE(readCorrectionData()) << c.name;
        // Clearing after the read leaves the log with nothing but what the correction itself
        // writes, so the mismatch message can be checked in both directions.
        clearLog();
        V frame { 10, 20, 30 };
        manager->strayLightCorrection(key, frame);
        // Row 2 sends all of frame value 2 into pixel 0: c = (30, 0, 0).
        EXPECT_EQ(frame, c.applied ? V({ -20, 20, 30 }) : V({ 10, 20, 30 })) << c.name;
        EXPECT_EQ(logContains("错误：向量 A 的大小与矩阵 B 的行大小不匹配！"), !c.applied) << c.name;
    }
}

// The conditions are met one at a time, and each missing one has its own log text. The switch must
// be on by default, since the first call already gets as far as the reader check.
TEST_F(CorrectionsTest, StrayLightNeedsTheSwitchTheReaderAndAMatrix)
{
    const QString key = openUsb(0, script("SIM", "SIB~1", 2));
    V frame { 5, 6 };
    manager->strayLightCorrection(key, frame);  // no reader ever ran
    EXPECT_TRUE(logContains("strayLightCorrection:: CorrectionCoefReaderThread finished but coef not Ready"));
    ASSERT_TRUE(readCorrectionData());
    clearLog();
    manager->strayLightCorrection(key, frame);  // no sl_map.csv
    EXPECT_TRUE(logContains("strayLightCorrection:: The correction parameter does not exist"));
    EXPECT_EQ(frame, V({ 5, 6 }));
    manager->setStrayLightEnabled(false);
    clearLog();
    manager->strayLightCorrection(key, frame);
    // With the switch off the call returns before it logs anything, even though the matrix is
    // still missing.
    EXPECT_TRUE(logLines().isEmpty());
}

// Non-linearity: y = c0 + c1·x + … + c7·x⁷ inside 5000 < x < 54000 (220000 on
// wide-range devices), capped at 65535 (262144 on wide-range devices).
class NonlinearTest : public SpectrometerFixture
{
protected:
    QString openWithCoefficients(const QStringList &texts, bool wide, int index = 0)
    {
        ZelSimDeviceScript s = script("LIN", QByteArray("LNB~") + QByteArray::number(index), 8);
        // dataType 1 marks a wide-range device, which selects both the wider window and the higher
        // ceiling.
        s.dataType = wide ? 1 : 0;
        for (int i = 0; i < texts.size(); ++i)
            s.eeprom.insert(6 + i, texts[i].toUtf8());
        const QString key = openUsb(index, s);
        // Text i goes to slot 6 + i, so texts[0] is c0. The coefficients are read while the device
        // opens; switching on succeeds here because all eight texts are numbers.
        EXPECT_TRUE(manager->setNonlinearCorrectionEnabled(key, true));
        return key;
    }
    // The device record is fetched at each call, after the switch was set, because the correction
    // takes its on/off state from the record passed in.
    V corrected(const QString &key, V frame)
    {
        manager->nonlinearCorrection(key, manager->getDeviceInfo(key), frame);
        return frame;
    }
};

TEST_F(NonlinearTest, ValuesInsideTheWindowFollowThePolynomial)
{
    const QStringList texts { "12.5", "1.02", "-3.1e-7", "2.2e-12", "-1.5e-17", "4.0e-23", "-2.0e-28", "1.0e-34" };
    const QString key = openWithCoefficients(texts, false);
    // All points lie strictly between 5000 and 54000, with one close to each end, so every value
    // must go through the polynomial.
    const V x { 5000.5, 7000, 12345.678, 20000, 33333.3, 40000, 47000, 53999.9 };
    const V y = corrected(key, x);
    bool ok = false;
    // numpy gets the same coefficient texts as the EEPROM, and repr prints enough digits to
    // restore each double exactly, so no precision is lost on the way back.
    const QString out = TestSupport::runPython(
        "import sys\nfrom numpy.polynomial import polynomial as P\n"
        "c = [float(v) for v in sys.argv[1].split(',')]\n"
        "print(' '.join(repr(float(P.polyval(float(v), c))) for v in sys.argv[2].split(',')))\n",
        { texts.join(','), QStringList({ "5000.5", "7000", "12345.678", "20000", "33333.3", "40000", "47000", "53999.9" }).join(',') },
        &ok);
    ASSERT_TRUE(ok);
    const V expected = numbersOf(out.trimmed());
    ASSERT_EQ(expected.size(), x.size());
    for (int i = 0; i < x.size(); ++i) {
        // An expected value above the ceiling would be capped and no longer test the polynomial.
        // The relative tolerance below allows for a different order of operations.
        ASSERT_LT(expected[i], 65535.0);
        EXPECT_NEAR(y[i], expected[i], 1e-12 * std::fabs(expected[i])) << x[i];
    }
}

TEST_F(NonlinearTest, WindowAndCeilings)
{
    // y = 2x: the window decides what changes, the ceiling caps the result.
    const QStringList twice { "0", "2", "0", "0", "0", "0", "0", "0" };
    const QString normal = openWithCoefficients(twice, false, 0);
    const QString wide = openWithCoefficients(twice, true, 1);
    // Both window bounds are exclusive: 5000 stays 5000 instead of becoming 10000. Inside the
    // window 35000 doubles to 70000, which a normal device caps at 65535 and a wide one keeps;
    // 140000 doubles to 280000 and is capped at 262144.
    struct Case { const char *name; bool wide; double x, y; } cases[] = {
        { "lower bound kept", false, 5000, 5000 },
        { "upper bound kept", false, 54000, 54000 },
        { "inside", false, 20000, 40000 },
        { "70000 capped", false, 35000, 65535 },
        { "outside the window untouched", false, 60000, 60000 },
        { "wide lower bound kept", true, 5000, 5000 },
        { "wide window reaches past 54000", true, 54000, 108000 },
        { "wide keeps 70000", true, 35000, 70000 },
        { "wide upper bound kept", true, 220000, 220000 },
        { "wide above 262143 becomes 262144", true, 140000, 262144 },
        { "wide at 262142 kept", true, 131071, 262142 },
    };
    // Frames of one value are enough, although the devices have eight pixels, because each value
    // is corrected on its own.
    for (const Case &c : cases)
        EXPECT_EQ(corrected(c.wide ? wide : normal, { c.x }).value(0), c.y) << c.name;
    EXPECT_TRUE(logContains("nonlinearCorrection"));
}

TEST_F(NonlinearTest, CorrectionNeedsCoefficientsAndTheSwitch)
{
    const QString key = openUsb(0, script("LIN", "LNB~9", 4));  // empty EEPROM: no coefficients
    EXPECT_FALSE(manager->setNonlinearCorrectionEnabled(key, true));
    SPECTROMETER_DEVICE_INFO record = manager->getDeviceInfo(key);
    V frame { 10000 };
    manager->nonlinearCorrection(key, record, frame);
    EXPECT_EQ(frame, V({ 10000 }));  // switched off: nothing happens
    // The manager refuses to switch the correction on, so the flag is forced in this local copy to
    // reach the check for missing coefficients.
    record.nonlinearEnabled = 1;
    manager->nonlinearCorrection(key, record, frame);
    EXPECT_EQ(frame, V({ 10000 }));
    EXPECT_TRUE(logContains("nonlinearCorrection:: The correction parameter does not exist"));

    const QString other = openWithCoefficients({ "0", "2", "0", "0", "0", "0", "0", "0" }, false, 1);
    // False is the new state of the switch, not a failure; the device record confirms it on the
    // next line.
    EXPECT_FALSE(manager->setNonlinearCorrectionEnabled(other, false));
    EXPECT_EQ(manager->getDeviceInfo(other).nonlinearEnabled, 0);
}

TEST_F(CorrectionsTest, StrayLightMapCellsThatAreNotNumbersAreLeftOut)
{
    // Dropped cells close the gap: "1,x,3" becomes the row 1, 3 of length 2. Hexadecimal text and
    // 1e400, which overflows a double, count as not numeric. A row that loses all its cells still
    // counts as a row of length 0, and that shortest length later decides whether the map fits a
    // frame.
    struct Case { QByteArray text; int rows; int shortest; V firstRow; } cases[] = {
        { "1,x,3\n", 1, 2, { 1, 3 } },
        { "1,2\r\n3,4\r\n", 2, 2, { 1, 2 } },
        { "1,2\n3,4", 2, 2, { 1, 2 } },             // no final newline
        { " 1.5e2 , +2 ,-0.25\n", 1, 3, { 150, 2, -0.25 } },
        { "1,2\n\n3,4\n", 3, 0, { 1, 2 } },         // an empty line is an empty row
        { "1,2,\n", 1, 2, { 1, 2 } },               // a trailing comma is an empty cell
        { "1;2\n", 1, 0, {} },
        { "0x10,1e400,7\n", 1, 1, { 7 } },
    };
    for (const Case &c : cases) {
        const StrayLightMatrix m = CorrectionCoefReaderThread::parseStrayLightMap(c.text);
        EXPECT_EQ(m.rowCount(), c.rows) << c.text.constData();
        EXPECT_EQ(m.shortestRow(), c.shortest) << c.text.constData();
        for (int i = 0; i < c.firstRow.size(); ++i)
            EXPECT_EQ(m.storage()(0, i), c.firstRow[i]) << c.text.constData();
    }
    // Each rejected cell is logged with its text; the log collects over all cases, so it is
    // checked once at the end.
    EXPECT_TRUE(logContains("无法转换字符串为double：x"));
    EXPECT_TRUE(logContains("无法转换字符串为double：1;2"));
    EXPECT_TRUE(logContains("无法转换字符串为double：0x10"));
}

} // namespace
