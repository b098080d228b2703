// The Raman X-axis calibration: the peak detector, the polynomial fit against numpy, the table's
// bytes against Python's "%g", the matching rules and whole runs on a synthetic polystyrene
// spectrum.
#include "processing/RamanXCalibration.h"
#include "SyntheticPeaks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <vector>

namespace {

// Opens without text mode, so "\r\n" arrives unchanged. A file that cannot be opened reads as
// empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when f goes out of scope, so the bytes are on disk for the code under test
// once this returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::vector<double> toStd(const QVector<double> &v)
{
    return std::vector<double>(v.begin(), v.end());
}

using TestSupport::polystyreneBandPixels;
using TestSupport::polystyreneShift;
using Polystyrene = TestSupport::PolystyreneSpectrum;

} // namespace

TEST(FindPeaksByDelta, HysteresisCases)
{
    struct Case
    {
        QVector<double> values;
        double delta;
        QVector<int> peaks;
        QVector<int> valleys;
    };
    // In the fourth row the fall of 1900 confirms the peak at 1, the rise of 2900 the valley at 2
    // and the last fall the peak at 3. In the fifth the dip to 1500 is only 500 deep, so the
    // maximum moves on from 2000 to 2100. The closing 100 of the sixth is no valley, since nothing
    // rises after it.
    const Case cases[] = {
        {{0, 2000, 0}, 1000, {1}, {}},
        {{1, 2, 3, 4, 5, 6}, 1000, {}, {}},
        {{1, 2, 3, 4, 5, 6}, 0.5, {}, {}},                        // a maximum at the end is not reported
        {{0, 2000, 100, 3000, 0}, 1000, {1, 3}, {2}},             // valley between two peaks
        {{0, 2000, 1500, 2100, 0}, 1000, {3}, {}},                // a dip under the hysteresis is no valley
        {{5000, 100, 5000, 100}, 1000, {0, 2}, {1}},              // a maximum at the first sample counts
        {{}, 1000, {}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(findPeaksByDelta(c.values, c.delta, false), c.peaks);
        EXPECT_EQ(findPeaksByDelta(c.values, c.delta, true), c.valleys);
    }
}

TEST(FindPeaksByDelta, RunningMaximumStartsAtTheSmallestPositiveFloat)
{
    // Negative values never raise the running maximum: the first value already lies more than
    // delta below the start, whose index 0 becomes a peak.
    EXPECT_EQ(findPeaksByDelta({-5000, -10, -5000}, 1000, false), (QVector<int>{0, 1}));
    // Here the first value lies only 500 below the start, less than the delta, so index 0 is not
    // reported.
    EXPECT_EQ(findPeaksByDelta({-500, -10, -500}, 1000, false), QVector<int>{});
}

TEST(ValuesAtIndices, PicksInOrder)
{
    // The result follows the index list, not the values: indices may go backwards and repeat.
    EXPECT_EQ(valuesAtIndices({10, 11, 12, 13}, {3, 0, 0}), (QVector<double>{13, 10, 10}));
    EXPECT_TRUE(valuesAtIndices({10, 11}, {}).isEmpty());
}

TEST(FitPolynomialOnGrid, MatchesNumpyPolyfit)
{
    for (int n : {2048, 4096}) {
        QVector<double> xs, ys;
        for (int k = 0; k < 7; ++k) {
            // Seven nodes from 150 to n - 150, pushed alternately 2 down and 3 up so that they are
            // unevenly spaced. For n = 2048 the first two are 148 and 444 after rounding.
            const double p = 150.0 + k * (n - 300.0) / 6.0 + (k % 2 ? 3.0 : -2.0);
            xs << std::round(p);
            // The offsets -0.7, 0 and 0.7 keep the points off a smooth curve. Seven points against
            // four coefficients then need a real least-squares fit, not mere interpolation.
            ys << polystyreneShift(p) + (k % 3 - 1) * 0.7;
        }
        // Both ends of the grid are included, so 0 to n - 1 in steps of 1 gives one value per
        // pixel, the same places as np.arange(n).
        const QVector<double> fitted = fitPolynomialOnGrid(xs, ys, 3, 0.0, n - 1, 1.0);
        ASSERT_EQ(fitted.size(), n);
        const QString dir = TestSupport::makeTempDir("fit");
        const std::vector<double> expected = TestSupport::pythonNumbers(
            "import sys, numpy as np\n"
            "xs = np.loadtxt(sys.argv[1]); ys = np.loadtxt(sys.argv[2]); n = int(sys.argv[3])\n"
            "v = np.polyval(np.polyfit(xs, ys, 3), np.arange(n, dtype=float))\n"
            "print(' '.join(repr(float(a)) for a in v))",
            {TestSupport::writeNumbers(dir + "/xs.txt", toStd(xs)), TestSupport::writeNumbers(dir + "/ys.txt", toStd(ys)),
             QString::number(n)});
        ASSERT_EQ(int(expected.size()), n);
        double worst = 0.0;
        for (int i = 0; i < n; ++i)
            worst = std::max(worst, std::abs(fitted[i] - expected[size_t(i)]));
        EXPECT_LT(worst, 1e-4) << n;
    }
}

TEST(FitPolynomialOnGrid, RefusesUnpairedInputAndCountsTheGrid)
{
    EXPECT_TRUE(fitPolynomialOnGrid({}, {}, 3, 0, 10, 1).isEmpty());
    EXPECT_TRUE(fitPolynomialOnGrid({1, 2}, {1}, 3, 0, 10, 1).isEmpty());
    // A line through (0, 1) and (2, 5), on 0, 0.5, ... 2: int(2 / 0.5) + 1 points.
    EXPECT_EQ(fitPolynomialOnGrid({0, 2}, {1, 5}, 1, 0, 2, 0.5), (QVector<double>{1, 2, 3, 4, 5}));
}

TEST(WriteNumberColumnFile, BytesAsPythonFormatsThem)
{
    // Values that exercise the six significant digits of "%g": 123.456789 is cut to 123.457,
    // 0.00001 and 1234567 switch to exponents, and 999999.5 lies on the border between the two
    // notations.
    const QVector<double> values{1001.4, 123.456789, -12.5, 0.00001, 1234567.0, 0.0, 2086.70382, 999999.5};
    const QString dir = TestSupport::makeTempDir("column");
    const QString file = dir + "/newWave.txt";
    ASSERT_TRUE(writeNumberColumnFile(values, file, "\r\n"));
    const QString expected = TestSupport::runPython(
        "import sys\nvals = [float(l) for l in open(sys.argv[1])]\n"
        "sys.stdout.write(''.join('%g' % v + '\\r\\n' for v in vals))",
        {TestSupport::writeNumbers(dir + "/values.txt", toStd(values))});
    EXPECT_EQ(readAll(file), expected.toLatin1());
    EXPECT_EQ(readAll(file).count("\r\n"), values.size());
    // A literal start pins the format independently of the Python run.
    EXPECT_TRUE(readAll(file).startsWith("1001.4\r\n123.457\r\n-12.5\r\n1e-05\r\n"));
}

TEST(WriteNumberColumnFile, RefusesAFolderAndKeepsIt)
{
    const QString dir = TestSupport::makeTempDir("column");
    // A folder under the target's name blocks the write even for the super-user, so this case
    // needs no change of permissions.
    ASSERT_TRUE(QDir(dir).mkdir("newWave.txt"));
    QString error;
    EXPECT_FALSE(writeNumberColumnFile({1, 2}, dir + "/newWave.txt", "\r\n", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(dir + "/newWave.txt").isDir());
}

TEST(RamanXCalibrationMatching, WindowIsStrict)
{
    struct Case
    {
        double shift;
        bool matched;
    };
    // The window reaches 30 to either side of the reference at 1000: a distance of exactly 30 is
    // refused, 29.99 is accepted.
    for (const Case c : {Case{1030.0, false}, Case{1029.99, true}, Case{970.0, false}, Case{970.01, true}}) {
        RamanXCalibration cal;
        cal.match({1000.0}, {42}, {c.shift});
        EXPECT_EQ(cal.matchedPixels.size(), c.matched ? 1 : 0) << c.shift;
    }
}

TEST(RamanXCalibrationMatching, EqualDistancesTakeTheLowerIndexAndOnePeakMayServeTwoBands)
{
    RamanXCalibration equal;
    // Pixels and shifts are parallel lists: pixel 5 lies at 990 and pixel 7 at 1010, both 10 away.
    // Below, 1009 is only 9 away and pixel 7 wins.
    equal.match({1000.0}, {5, 7}, {990.0, 1010.0});
    EXPECT_EQ(equal.matchedPixels, QVector<double>{5});

    RamanXCalibration nearer;
    nearer.match({1000.0}, {5, 7}, {990.0, 1009.0});
    EXPECT_EQ(nearer.matchedPixels, QVector<double>{7});

    // Ethanol's 1051 and 1100 cm-1 both lie within the window of a peak at 1075.
    RamanXCalibration ethanol;
    // The peak is 24 from 1051 and 25 from 1100. A match does not use it up, so pixel 300 is
    // listed once for each band.
    ethanol.match(ramanReferenceSubstance(4)->positions, {300}, {1075.0});
    EXPECT_EQ(ethanol.matchedPixels, (QVector<double>{300, 300}));
    EXPECT_EQ(ethanol.matchedPositions, (QVector<double>{1051, 1100}));
}

// Gives each test a fresh folder and the path of a table in it. The table itself does not exist
// yet; tests that check whether an old one survives write it first.
class RamanXCalibrationRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = TestSupport::makeTempDir("xcal");
        table = dir + "/newWave.txt";
    }
    QString dir, table;
};

TEST_F(RamanXCalibrationRun, PolystyreneWritesTheFittedAxis)
{
    const int n = 2048;
    const Polystyrene spectrum(n);
    RamanXCalibration cal;
    ASSERT_EQ(cal.run(spectrum.x, spectrum.y, "785", 2, table), RamanXCalibration::Done);

    const QByteArray bytes = readAll(table);
    EXPECT_EQ(bytes.count("\r\n"), n);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting at "\n" leaves an empty piece after the last line end, hence n + 1, and a "\r" on
    // each line, which trimmed() removes below.
    ASSERT_EQ(lines.size(), n + 1);
    double worst = 0.0;
    for (int p = 0; p < n; ++p)
        worst = std::max(worst, std::abs(lines[p].trimmed().toDouble() - polystyreneShift(p)));
    EXPECT_LT(worst, 0.5);

    // The same bytes from numpy's fit of the band pixels, formatted by Python.
    const QString expected = TestSupport::runPython(
        "import sys, numpy as np\n"
        "px = [476, 654, 867, 1029, 1345, 1510]; refs = [620.9, 795.8, 1001.4, 1155.3, 1450.5, 1602.3]\n"
        "v = np.polyval(np.polyfit(px, refs, 3), np.arange(2048, dtype=float))\n"
        "sys.stdout.write(''.join('%g' % a + '\\r\\n' for a in v))");
    EXPECT_EQ(bytes, expected.toLatin1());

    // The last list of the report holds the device axis at the matched pixels, so it is taken from
    // the spectrum. The first two hold reference positions and are equal here because all six
    // bands took part.
    QVector<double> measured;
    for (int p : polystyreneBandPixels)
        measured << spectrum.x[p];
    const QString measuredText = TestSupport::runPython(
        "import sys\nsys.stdout.write(', '.join('%g' % float(l) for l in open(sys.argv[1])))",
        {TestSupport::writeNumbers(dir + "/measured.txt", toStd(measured))});
    EXPECT_EQ(cal.report(), QString("聚苯乙烯标准谱峰：620.9, 795.8, 1001.4, 1155.3, 1450.5, 1602.3\n"
                                    "参与矫正的标准峰: 620.9, 795.8, 1001.4, 1155.3, 1450.5, 1602.3\n"
                                    "参与矫正的测试峰: ")
                                + measuredText + "\n重启软件后，校准才生效。");
}

TEST_F(RamanXCalibrationRun, RefusalsLeaveTheOldTable)
{
    writeFile(table, "old\r\n");
    const Polystyrene spectrum(2048);
    const Polystyrene weak(2048, 900.0);
    struct Case
    {
        QVector<double> x, y;
        QString excitation;
        int code;
        RamanXCalibration::Status status;
    };
    // Each row spoils one input and keeps the others usable, so the status can be traced to that
    // input. Codes 0 and 5 lie just outside the codes 1 to 4 used in these tests.
    const Case cases[] = {
        {{}, {}, "785", 2, RamanXCalibration::NoData},
        {spectrum.x, spectrum.y.mid(1), "785", 2, RamanXCalibration::NoData},
        {spectrum.x, spectrum.y, "abc", 2, RamanXCalibration::NoExcitation},
        {spectrum.x, spectrum.y, "0", 2, RamanXCalibration::NoExcitation},
        {spectrum.x, spectrum.y, "", 2, RamanXCalibration::NoExcitation},
        {spectrum.x, spectrum.y, "785", 5, RamanXCalibration::UnknownStandard},
        {spectrum.x, spectrum.y, "785", 0, RamanXCalibration::UnknownStandard},
        // Bands under the 1000-count hysteresis are not peaks.
        {weak.x, weak.y, "785", 2, RamanXCalibration::NotMatched},
        // Acetonitrile's bands are not in a polystyrene spectrum.
        {spectrum.x, spectrum.y, "785", 3, RamanXCalibration::NotMatched},
    };
    for (const Case &c : cases) {
        // A new object for each case, so no matches carry over from the one before.
        RamanXCalibration cal;
        EXPECT_EQ(cal.run(c.x, c.y, c.excitation, c.code, table), c.status) << c.excitation.toStdString() << c.code;
        EXPECT_EQ(readAll(table), QByteArray("old\r\n"));
    }
}

TEST_F(RamanXCalibrationRun, NoPositiveShiftFails)
{
    // A substance with bands below zero, found exactly where the device axis puts them: the
    // fitted axis is the device axis, negative everywhere.
    const int n = 2048;
    QVector<double> x, y;
    for (int p = 0; p < n; ++p) {
        // The axis runs from -1000 to -795.3. The bands at pixels 100, 700, 1300 and 1900 fall on
        // -990, -930, -870 and -810, the positions of the substance below, and rise 3000 counts,
        // well over the hysteresis.
        x << -1000.0 + 0.1 * p;
        double v = 500.0;
        for (int c : {100, 700, 1300, 1900})
            v += 3000.0 / (1.0 + std::pow((p - c) / 4.0, 2));
        y << v;
    }
    const RamanReferenceSubstance negative{9, {-990, -930, -870, -810}, "", ""};
    writeFile(table, "old\r\n");
    RamanXCalibration cal;
    EXPECT_EQ(cal.run(x, y, "785", negative, table), RamanXCalibration::NotMatched);
    // All four bands did match, so the refusal comes from the fitted axis and not from the
    // matching.
    EXPECT_EQ(cal.matchedPixels.size(), 4);
    EXPECT_EQ(readAll(table), QByteArray("old\r\n"));
}

TEST_F(RamanXCalibrationRun, SiliconFitsAStraightLine)
{
    // Silicon: the laser line at 0 and the band at 520 cm-1, on an axis of 1 cm-1 per pixel.
    const int n = 1024;
    QVector<double> x, y;
    for (int p = 0; p < n; ++p) {
        // The device axis reads 5 at pixel 100 and 525 at pixel 620, each 5 above its reference
        // but inside the window. The table must therefore follow the references, p - 100, and not
        // this axis, p - 95.
        x << -95.0 + p;
        y << 100.0 + 5000.0 / (1.0 + std::pow((p - 100) / 3.0, 2)) + 3000.0 / (1.0 + std::pow((p - 620) / 3.0, 2));
    }
    // Two matched bands fix a straight line but not a cubic, so the degree has to drop for this
    // substance.
    RamanXCalibration cal;
    ASSERT_EQ(cal.run(x, y, "532", 1, table), RamanXCalibration::Done);
    const QList<QByteArray> lines = readAll(table).split('\n');
    ASSERT_EQ(lines.size(), n + 1);
    // Through (100, 0) and (620, 520): shift = p − 100.
    for (int p : {0, 100, 620, 1023})
        EXPECT_NEAR(lines[p].trimmed().toDouble(), p - 100.0, 1e-6) << p;
}

TEST_F(RamanXCalibrationRun, UnwritableFolderKeepsTheOldTable)
{
    if (TestSupport::overridesFilePermissions()) {
        // The super-user writes anywhere: the case runs without that power.
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        // The rerun has already carried out the checks below; here they would fail, since
        // permissions do not bind the super-user.
        return;
    }
    writeFile(table, "old\r\n");
    // Takes away the right to create files in the folder, while the old table stays readable and
    // writable itself. A writer that opened the table directly would still succeed and lose the
    // old bytes.
    ASSERT_TRUE(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const Polystyrene spectrum(2048);
    RamanXCalibration cal;
    EXPECT_EQ(cal.run(spectrum.x, spectrum.y, "785", 2, table), RamanXCalibration::NotWritten);
    EXPECT_FALSE(cal.writeError.isEmpty());
    // Files in a folder without write permission cannot be deleted, so the right is given back.
    // The checks before this use EXPECT, which lets a failed one still get here.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readAll(table), QByteArray("old\r\n"));
}
