/*
 * Checks a background writer that turns queued frames into CSV files, as rows of one file (layout
 * 1) or as one file per frame in dated folders (layout 0). Text functions are compared with
 * literal bytes, and the fixture drives whole writer runs: settings, start, queue, end mark, wait
 * for the thread. Further tests reread files with Python, provoke losses, and kill a child copy of
 * this program in mid-run. The child's last reported count is the least number of frames the
 * parent must then find on disk.
 */
#include "acquisition/Fastsave.h"
#include "acquisition/FastsaveRecovery.h"
#include "acquisition/FastsaveText.h"
#include "app/FixedWaits.h"
#include "FixedZone.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/types.h>

namespace {

// Receives the writer's tips as the main window does: queued onto the GUI thread.
class TipRecorder : public QObject
{
    Q_OBJECT
public:
    void listenTo(Fastsave &writer)
    {
        // runFrames calls this for each run, so a writer used for two runs would be connected
        // twice and its tips recorded twice without UniqueConnection.
        connect(&writer, &Fastsave::tipRequested, this, &TipRecorder::showTip, Qt::UniqueConnection);
    }
    void showTip(const QString &text, int ms)
    {
        tips.append(text);
        tipMs.append(ms);
    }
    QStringList tips;
    QList<int> tipMs;
};

// A fixed time zone for the time labels (eight hours east of UTC, no summer time), the same
// for this process and the Python oracles it starts.
struct EightHoursEast : FixedZone
{
    // The sign in a POSIX zone string is what must be added to local time to reach UTC, so -8 lies
    // east of Greenwich, not west.
    EightHoursEast() : FixedZone("CST-8") {}
};

// A file that cannot be opened reads as an empty string, so the kill tests can poll a path before
// the child has created it and simply count zero line breaks.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Each value is computed from the index rather than by repeated addition, so rounding does not
// pile up along the axis: axis(3, 400, 1) gives 400, 401, 402.
QVector<double> axis(int n, double first, double step)
{
    QVector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = first + step * i;
    return x;
}

class FastsaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Shortens the program's fixed waits to a twentieth. The scale is static state that
        // outlives the fixture, so TearDown sets it back to 1.0 for the tests that run afterwards.
        FixedWaits::setScale(0.05);
        dir = TestSupport::makeTempDir("fastsave");
        // Unit 1 with language 3 yields the caption "Wavelength", on which the expected headers in
        // this fixture rest unless a test sets its own pair.
        settings.store()->setXAxisType(1);
        settings.store()->setLanguage(3);
    }
    void TearDown() override { FixedWaits::setScale(1.0); }

    // One run: the writer starts, the frames are queued (stamps one second apart from
    // firstStamp), the run is marked ended and the writer drains and stops by itself.
    void runFrames(Fastsave &writer, const QList<QVector<double>> &frames, qint64 firstStamp = 7323000)
    {
        tips.listenTo(writer);
        // The run must be marked as going on before the thread starts: with state 0 and an empty
        // queue the writer ends at once, and the frames queued below would stay unwritten.
        writer.setContinuousState(2);
        writer.setStop(false);
        writer.start();
        for (int i = 0; i < frames.size(); ++i)
            writer.enqueue(firstStamp + 1000 * i, frames[i]);
        // Set only after the last frame is queued. State 0 means that no more frames come, and the
        // writer leaves once the queue is empty, whereas setStop ends it without that promise.
        writer.setContinuousState(0);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // own checks still run after a timeout.
        ASSERT_TRUE(writer.wait(TestSupport::waitCeilingMs));
        // Tips emitted by the writer thread wait in this thread's event queue, and this delivers
        // those already posted before the test looks at them.
        QCoreApplication::processEvents();
    }

    SettingsSandbox settings;
    QString dir;
    TipRecorder tips;
};

} // namespace

// ---- the text of the files -------------------------------------------------------------------

TEST(FastsaveText, CaptionByXUnitAndLanguage)
{
    struct Case
    {
        int type;
        int language;
        const char *caption;
    };
    // Type 7 lies outside the known units 0 to 3 and must fall back to the wavelength caption in
    // both languages. The Chinese captions are UTF-8 bytes, hence fromUtf8 in the comparison.
    const Case cases[] = {
        {0, 3, "Pixel"},      {1, 3, "Wavelength"}, {2, 3, "Raman Shift"}, {3, 3, "Wavenumber"},
        {7, 3, "Wavelength"}, {0, 0, "像素"},       {1, 0, "波长"},        {2, 0, "拉曼位移"},
        {3, 0, "波数"},       {7, 0, "波长"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FastsaveText::xAxisCaption(c.type, c.language), QString::fromUtf8(c.caption))
            << c.type << " " << c.language;
}

TEST(FastsaveText, ElevenExactZerosMakeAnIncompleteFrame)
{
    // Ten zeros are still accepted and the eleventh tips the frame over. The value at index 15
    // supplies that eleventh, and replacing it with 1e-300 brings the count back to ten, since the
    // comparison is exact and has no tolerance.
    QVector<double> frame(20, 1.0);
    for (int i = 0; i < 10; ++i)
        frame[i] = 0.0;
    EXPECT_FALSE(FastsaveText::tooManyZeros(frame));
    frame[15] = -0.0; // compares equal to 0.0
    EXPECT_TRUE(FastsaveText::tooManyZeros(frame));
    frame[15] = 1e-300;
    EXPECT_FALSE(FastsaveText::tooManyZeros(frame));
}

TEST(FastsaveText, HeaderAndRowOfTheOneFileLayout)
{
    EightHoursEast zone;
    // Numbers carry six significant digits, so 1234567 becomes 1.23457e+06. A comma follows the
    // last value too, which makes a CSV reader see one empty cell at the end of the line.
    EXPECT_EQ(FastsaveText::singleFileHeader("Wavelength", {400.123, 400.456, 1234567.0}),
              QByteArray("Wavelength,400.123,400.456,1.23457e+06,\n"));
    // 7 323 000 ms after the epoch is 02:02:03 UTC, 10:02:03 eight hours east.
    EXPECT_EQ(FastsaveText::singleFileRow(7323000, 1, {1523, 1.5e-05, -2.5}, {}, true),
              QByteArray("10:02:03_1,1523,1.5e-05,-2.5,\n"));
    // The background counts only with the subtract flag and the frame's length.
    EXPECT_EQ(FastsaveText::singleFileRow(7323000, 2, {10, 20}, {1, 2}, true), QByteArray("10:02:03_2,9,18,\n"));
    EXPECT_EQ(FastsaveText::singleFileRow(7323000, 2, {10, 20}, {1, 2}, false), QByteArray("10:02:03_2,10,20,\n"));
    // A background of the wrong length is ignored as a whole: the first two values are not
    // subtracted even though they would fit the frame.
    EXPECT_EQ(FastsaveText::singleFileRow(7323000, 2, {10, 20}, {1, 2, 3}, true), QByteArray("10:02:03_2,10,20,\n"));
}

TEST(FastsaveText, PerFrameTextHasRowsOnlyWhereXExists)
{
    // The shorter of the two lists decides the number of rows. Four counts over two X values give
    // two rows, and below, two counts over three X values give two rows as well, there with the
    // background of 1 taken off: 5 and 6 become 4 and 5.
    EXPECT_EQ(FastsaveText::separateFileText("Pixel", {1, 2}, {5, 6, 7, 8}, {}, false),
              QByteArray("Pixel,Count\n1,5\n2,6\n"));
    EXPECT_EQ(FastsaveText::separateFileText("Pixel", {1, 2, 3}, {5, 6}, {1, 1}, true),
              QByteArray("Pixel,Count\n1,4\n2,5\n"));
    EXPECT_EQ(FastsaveText::separateFileText("Pixel", {}, {5, 6}, {}, false), QByteArray("Pixel,Count\n"));
}

TEST(FastsaveText, PerFrameFileNames)
{
    EXPECT_EQ(FastsaveText::separateFileName("/data/2024-05-01-10-00-00_0.csv", "/data/2024-05-01_10-02-03", 17),
              QString("/data/2024-05-01_10-02-03/2024-05-01-10-00-00_0_17.csv"));
    // Only the last suffix is split off, so "run.v2" stays whole. The %1 in the folder must come
    // through untouched, which chained QString::arg calls would break by filling it with a later
    // argument.
    EXPECT_EQ(FastsaveText::separateFileName("/data/run.v2.csv", "/f%1", 3), QString("/f%1/run.v2_3.csv"));
    // An empty result means that no name can be formed, either because the path has no suffix or
    // because nothing stands before it. The writer counts such a frame as failed.
    EXPECT_TRUE(FastsaveText::separateFileName("/data/run", "/f", 3).isEmpty());
    EXPECT_TRUE(FastsaveText::separateFileName("/data/.csv", "/f", 3).isEmpty());
}

// ---- the writer thread ------------------------------------------------------------------------

TEST_F(FastsaveTest, ElevenZerosDropTheFrameAndSkipItsNumber)
{
    EightHoursEast zone;
    Fastsave writer;
    writer.setAcquisitionAxes(axis(12, 400, 1), {}, {});
    writer.setLayout(1);
    writer.setBasePath(dir + "/run.csv");
    QVector<double> ten(12, 5.0), eleven(12, 5.0);
    for (int i = 0; i < 10; ++i)
        ten[i] = 0.0;
    for (int i = 0; i < 11; ++i)
        eleven[i] = 0.0;
    runFrames(writer, {ten, eleven, ten});
    const QStringList lines = readText(dir + "/run.csv").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Wavelength,400,401,"));
    EXPECT_EQ(lines[1], "10:02:03_1,0,0,0,0,0,0,0,0,0,0,5,5,");
    // The dropped frame still uses up number 2 and its second: the third frame has the stamp
    // 7323000 + 2000 ms, hence 10:02:05 and number 3. A gap in the numbers therefore shows where a
    // frame was lost.
    EXPECT_EQ(lines[2], "10:02:05_3,0,0,0,0,0,0,0,0,0,0,5,5,");
    EXPECT_EQ(writer.counts().written, 2);
    EXPECT_EQ(writer.counts().zeroDropped, 1);
}

TEST_F(FastsaveTest, BackgroundOfAnotherLengthLeavesTheRawValues)
{
    EightHoursEast zone;
    Fastsave writer;
    writer.setAcquisitionAxes(axis(3, 1, 1), {}, {});
    writer.setLayout(1);
    writer.setBasePath(dir + "/bg.csv");
    writer.setSubtractBackground(1);
    writer.setBackground({1, 1});
    runFrames(writer, {{10, 20, 30}});
    // The second run appends to the same file, now with a background of the frame's length: 10-1,
    // 20-2 and 30-3 give 9, 18 and 27. The first run's row keeps the raw values, because two
    // background values do not match three pixels.
    writer.setBackground({1, 2, 3});
    runFrames(writer, {{10, 20, 30}});
    EXPECT_EQ(readText(dir + "/bg.csv"), "Wavelength,1,2,3,\n10:02:03_1,10,20,30,\n"
                                         "Wavelength,1,2,3,\n10:02:03_1,9,18,27,\n");
}

TEST_F(FastsaveTest, CaptionAndXValuesFollowTheXUnit)
{
    struct Case
    {
        int type;
        int language;
        const char *header;
    };
    const Case cases[] = {
        {0, 3, "Pixel,1,2,3,"},       {1, 3, "Wavelength,500,501,502,"}, {2, 3, "Raman Shift,10,20,30,"},
        {3, 3, "Wavenumber,7,8,9,"},  {7, 3, "Wavelength,500,501,502,"}, {0, 0, "像素,1,2,3,"},
        {2, 0, "拉曼位移,10,20,30,"}, {3, 0, "波数,7,8,9,"},            {7, 0, "波长,500,501,502,"},
    };
    int n = 0;
    for (const Case &c : cases) {
        settings.store()->setXAxisType(c.type);
        settings.store()->setLanguage(c.language);
        Fastsave writer;
        // The three axes hold different values so that the header reveals which one was used: 500
        // onwards for wavelength, 10 onwards for Raman shift, 7 onwards for wavenumber. Pixel
        // needs none of them and counts from 1.
        writer.setAcquisitionAxes(axis(3, 500, 1), axis(3, 10, 10), axis(3, 7, 1));
        writer.setLayout(1);
        const QString path = dir + QString("/caption%1.csv").arg(n++);
        writer.setBasePath(path);
        runFrames(writer, {{1, 2, 3}});
        EXPECT_EQ(readText(path).section('\n', 0, 0), QString::fromUtf8(c.header)) << c.type << " " << c.language;
    }
}

TEST_F(FastsaveTest, EveryOneFileRunStartsWithItsOwnHeaderAndNumberOne)
{
    EightHoursEast zone;
    Fastsave writer;
    writer.setAcquisitionAxes(axis(2, 1, 1), {}, {});
    writer.setLayout(1);
    writer.setBasePath(dir + "/same.csv");
    runFrames(writer, {{1, 2}, {3, 4}});
    // A second run on the same writer and path must neither overwrite the first nor continue its
    // numbering, so a header in the middle of the file marks where a run begins.
    runFrames(writer, {{5, 6}});
    EXPECT_EQ(readText(dir + "/same.csv"), "Wavelength,1,2,\n10:02:03_1,1,2,\n10:02:04_2,3,4,\n"
                                           "Wavelength,1,2,\n10:02:03_1,5,6,\n");
}

TEST_F(FastsaveTest, ATornLastRowLeftByAKilledRunIsCutWhenTheFileIsNextOpened)
{
    EightHoursEast zone;
    const QString path = dir + "/torn.csv";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The last row has no line break, which is the sign of an unfinished write. It is cut back
        // to the last line break even though "3" reads as a valid number, since further digits may
        // have been lost.
        file.write("Wavelength,1,2,\n10:02:03_1,1,2,\n10:02:04_2,3");
    }
    Fastsave writer;
    writer.setAcquisitionAxes(axis(2, 1, 1), {}, {});
    writer.setLayout(1);
    writer.setBasePath(path);
    runFrames(writer, {{5, 6}});
    EXPECT_EQ(readText(path), "Wavelength,1,2,\n10:02:03_1,1,2,\nWavelength,1,2,\n10:02:03_1,5,6,\n");
}

TEST_F(FastsaveTest, AnEndedRunWithAnEmptyQueueWritesNothing)
{
    Fastsave writer;
    writer.setLayout(1);
    writer.setBasePath(dir + "/none.csv");
    // Ended before it starts, so there is nothing to drain. Not even a header may be written, and
    // the file must not be created.
    writer.setContinuousState(0);
    writer.start();
    ASSERT_TRUE(writer.wait(TestSupport::waitCeilingMs));
    EXPECT_FALSE(QFileInfo::exists(dir + "/none.csv"));
    EXPECT_EQ(writer.counts().written, 0);
}

TEST_F(FastsaveTest, XValuesAreTakenOnceTheLastAcquisitionHasAnAxis)
{
    Fastsave writer;
    writer.setLayout(0);
    writer.setBasePath(dir + "/late.csv");
    writer.setClock([] { return QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3)); });
    writer.setContinuousState(2);
    writer.start();
    writer.enqueue(1, {7, 8});
    // The first frame has to be on disk before the axis is set, otherwise the writer might already
    // find the new axis when it handles that frame and the first expectation would depend on
    // timing.
    ASSERT_TRUE(TestSupport::waitFor([&] { return writer.counts().written == 1; }));
    writer.setAcquisitionAxes(axis(2, 600, 1), {}, {});
    writer.enqueue(2, {9, 10});
    writer.setContinuousState(0);
    ASSERT_TRUE(writer.wait(TestSupport::waitCeilingMs));
    const QString folder = dir + "/2024-05-01_10-02-03";
    // Without X values the file is still written and counted, but it holds only the caption line.
    // The axis set between the frames gives the second file its rows within the same run.
    EXPECT_EQ(readText(folder + "/late_1.csv"), "Wavelength,Count\n");
    EXPECT_EQ(readText(folder + "/late_2.csv"), "Wavelength,Count\n600,9\n601,10\n");
}

// ---- the per-frame layout's folders ------------------------------------------------------------

TEST_F(FastsaveTest, TheTenThousandAndFirstFrameOpensANewFolder)
{
    Fastsave writer;
    writer.setAcquisitionAxes(axis(8, 1, 1), {}, {});
    writer.setLayout(0);
    writer.setBasePath(dir + "/base/2024-05-01-10-00-00_0.csv");
    // Every new folder is made one second after the one before.
    int made = 0;
    // The time moves on by a second with each call, so the two expected folder names hold only if
    // the writer asks the clock once per folder, not once per file.
    writer.setClock([&made] { return QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3)).addSecs(made++); });
    QList<QVector<double>> frames;
    for (int i = 1; i <= 10001; ++i)
        frames.append(QVector<double>(8, double(i)));
    runFrames(writer, frames);
    const QDir first(dir + "/base/2024-05-01_10-02-03");
    const QDir second(dir + "/base/2024-05-01_10-02-04");
    EXPECT_EQ(first.entryList(QDir::Files).size(), 10000);
    // Frame numbers run on across the change of folder: the new folder begins with 10001, not with
    // 1.
    EXPECT_EQ(second.entryList(QDir::Files), QStringList({"2024-05-01-10-00-00_0_10001.csv"}));
    EXPECT_TRUE(first.exists("2024-05-01-10-00-00_0_1.csv"));
    EXPECT_TRUE(first.exists("2024-05-01-10-00-00_0_10000.csv"));
    EXPECT_EQ(writer.counts().written, 10001);
}

TEST_F(FastsaveTest, AFolderOfTheSameSecondIsReused)
{
    const auto sameSecond = [] { return QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3)); };
    for (int run = 0; run < 2; ++run) {
        Fastsave writer;
        writer.setAcquisitionAxes(axis(2, 1, 1), {}, {});
        writer.setLayout(0);
        writer.setBasePath(dir + QString("/r%1.csv").arg(run));
        writer.setClock(sameSecond);
        runFrames(writer, {{1, 2}});
    }
    // Both runs get the same folder name from the fixed clock. The second must accept the existing
    // folder and leave the first run's file in it, which works here because the base names r0 and
    // r1 differ.
    EXPECT_EQ(QDir(dir + "/2024-05-01_10-02-03").entryList(QDir::Files), QStringList({"r0_1.csv", "r1_1.csv"}));
}

TEST_F(FastsaveTest, ABasePathWithoutSuffixDropsTheFrameWithATip)
{
    Fastsave writer;
    writer.setAcquisitionAxes(axis(2, 1, 1), {}, {});
    writer.setLayout(0);
    writer.setBasePath(dir + "/nosuffix");
    runFrames(writer, {{1, 2}});
    ASSERT_TRUE(TestSupport::waitFor([&] { return !tips.tips.isEmpty(); }));
    EXPECT_EQ(tips.tips.first(), "保存文件名不正确");
    EXPECT_EQ(tips.tipMs.first(), 500);
    // The name is refused before anything is made on disk, so not even an empty dated folder may
    // be left behind.
    EXPECT_TRUE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(writer.counts().written, 0);
    EXPECT_EQ(writer.counts().failed, 1);
}

// ---- files read back by independent readers --------------------------------------------------

TEST_F(FastsaveTest, OneFileLayoutReadsBackWithPythonCsv)
{
    EightHoursEast zone;
    Fastsave writer;
    const QVector<double> x = axis(5, 399.87654321, 0.3333333);
    writer.setAcquisitionAxes(x, {}, {});
    writer.setLayout(1);
    writer.setBasePath(dir + "/py.csv");
    QList<QVector<double>> frames;
    // The axis comes first and the frames follow, five numbers each. The script relies on this
    // order: frame f is the slice from 5 + 5f to 10 + 5f.
    std::vector<double> flat(x.begin(), x.end());
    for (int f = 0; f < 6; ++f) {
        QVector<double> frame(5);
        // The third value is divided by 1e9 to bring exponent notation into the file: for the
        // first frame it is about 3.7037e-06, beside ordinary values such as 1234.57.
        for (int k = 0; k < 5; ++k)
            frame[k] = (f + 1) * 1234.56789 * (k + 1) / (k == 2 ? 1e9 : 1.0);
        frames.append(frame);
        flat.insert(flat.end(), frame.begin(), frame.end());
    }
    const qint64 firstStamp = 1714528923456; // 2024-05-01 10:02:03.456 at eight hours east
    runFrames(writer, frames, firstStamp);
    const QString numbers = TestSupport::writeNumbers(dir + "/numbers.txt", flat);
    // Python builds the expected cells itself, from the raw numbers and its own time functions, so
    // a mistake in the C++ formatting cannot hide in both sides of the comparison. The empty
    // string at the end of each expected row matches the trailing comma.
    const QString out = TestSupport::runPython(R"(
import csv, sys, time
vals = [float(v) for v in open(sys.argv[2]).read().split()]
x, frames = vals[:5], [vals[5 + 5 * f: 10 + 5 * f] for f in range(6)]
rows = list(csv.reader(open(sys.argv[1], newline='')))
ok = len(rows) == 7
ok = ok and rows[0] == ['Wavelength'] + ['%.6g' % v for v in x] + ['']
for f in range(6):
    stamp = int(sys.argv[3]) + 1000 * f
    label = time.strftime('%H:%M:%S', time.localtime(stamp // 1000)) + '_%d' % (f + 1)
    ok = ok and rows[f + 1] == [label] + ['%.6g' % v for v in frames[f]] + ['']
print('same' if ok else 'differs')
)",
                                               {dir + "/py.csv", numbers, QString::number(firstStamp)});
    EXPECT_EQ(out.trimmed(), "same");
}

TEST_F(FastsaveTest, PerFrameFilesReadBackWithNumpy)
{
    Fastsave writer;
    const QVector<double> x = axis(16, 200.5, 1.25);
    writer.setAcquisitionAxes(x, {}, {});
    writer.setLayout(0);
    writer.setBasePath(dir + "/np.csv");
    writer.setClock([] { return QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3)); });
    QList<QVector<double>> frames;
    std::vector<double> flat(x.begin(), x.end());
    for (int f = 0; f < 4; ++f) {
        QVector<double> frame(16);
        // The values stay above zero, so the relative error computed in the script is defined and
        // the zero check does not drop a frame.
        for (int k = 0; k < 16; ++k)
            frame[k] = 1000.0 / (k + 1) + f * 0.001;
        frames.append(frame);
        flat.insert(flat.end(), frame.begin(), frame.end());
    }
    runFrames(writer, frames);
    const QString numbers = TestSupport::writeNumbers(dir + "/numbers.txt", flat);
    // The script answers the largest relative error over the X and count columns of the four
    // files. The shape check in it also catches a file with rows too few or too many.
    const std::vector<double> worst = TestSupport::pythonNumbers(R"(
import sys, numpy as np
vals = np.loadtxt(sys.argv[2])
x = vals[:16]
worst = 0.0
for f in range(4):
    data = np.loadtxt(sys.argv[1] + '/np_%d.csv' % (f + 1), skiprows=1, delimiter=',')
    frame = vals[16 + 16 * f: 32 + 16 * f]
    worst = max(worst, np.max(np.abs(data[:, 0] - x) / np.abs(x)), np.max(np.abs(data[:, 1] - frame) / np.abs(frame)))
    assert data.shape == (16, 2)
print(worst)
)",
                                                                  {dir + "/2024-05-01_10-02-03", numbers});
    ASSERT_EQ(worst.size(), 1u);
    // Six significant digits: at most half a unit of the sixth digit.
    EXPECT_LE(worst[0], 5e-6);
}

// ---- threads -----------------------------------------------------------------------------------

TEST_F(FastsaveTest, ProducerBurstsAreWrittenOnceAndInOrder)
{
    Fastsave writer;
    writer.setAcquisitionAxes(axis(3, 1, 1), {}, {});
    writer.setLayout(1);
    writer.setBasePath(dir + "/burst.csv");
    tips.listenTo(writer);
    writer.setContinuousState(2);
    writer.start();
    constexpr int producers = 3;
    constexpr int perProducer = 1500;
    std::vector<std::thread> threads;
    // Each frame carries its producer's number and its place in that producer's sequence, so rows
    // can be traced back. The order between producers is left to chance, while the order within
    // one producer must be kept.
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&writer, p] {
            for (int i = 0; i < perProducer; ++i)
                writer.enqueue(i, {double(p + 1), double(i), 1.0});
        });
    for (std::thread &t : threads)
        t.join();
    // The end is marked only after the producers have been joined. Earlier, the writer could find
    // the queue empty for a moment and leave while frames were still to come.
    writer.setContinuousState(0);
    ASSERT_TRUE(writer.wait(TestSupport::waitCeilingMs));
    const QStringList rows = readText(dir + "/burst.csv").split('\n', Qt::SkipEmptyParts).mid(1);
    ASSERT_EQ(rows.size(), producers * perProducer);
    std::vector<int> next(producers, 0);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(',');
        // Five cells are the label, the three values and the empty one after the trailing comma.
        ASSERT_EQ(cells.size(), 5);
        EXPECT_TRUE(cells[0].endsWith(QString("_%1").arg(r + 1))) << qPrintable(rows[r]);
        const int p = cells[1].toInt() - 1;
        ASSERT_GE(p, 0);
        ASSERT_LT(p, producers);
        // next holds the sequence number expected from each producer. A lost, doubled or swapped
        // frame breaks the comparison, and the total after the loop catches frames lost at the
        // end.
        EXPECT_EQ(cells[2].toInt(), next[p]) << "producer " << p;
        next[p] = cells[2].toInt() + 1;
    }
    for (int p = 0; p < producers; ++p)
        EXPECT_EQ(next[p], perProducer);
    EXPECT_EQ(writer.counts().written, producers * perProducer);
    EXPECT_EQ(writer.queuedCount(), 0);
}

TEST_F(FastsaveTest, StopFlagEndsTheRunAndClearQueueEmptiesIt)
{
    Fastsave writer;
    writer.setLayout(1);
    writer.setBasePath(dir + "/stop.csv");
    writer.setContinuousState(2);
    writer.start();
    // The stop flag must end the thread although the state still says that the run goes on.
    writer.setStop(true);
    ASSERT_TRUE(writer.wait(TestSupport::waitCeilingMs));
    // Queued after the thread has ended, so nothing takes the frames out and the counts of two are
    // exact rather than a matter of timing.
    writer.enqueue(1, {1});
    writer.enqueue(2, {2});
    EXPECT_EQ(writer.queuedCount(), 2);
    EXPECT_EQ(writer.peakQueuedCount(), 2);
    writer.clearQueue();
    EXPECT_EQ(writer.queuedCount(), 0);
}

// ---- losses are counted and told ---------------------------------------------------------------

TEST_F(FastsaveTest, TheQueueBoundRefusesFramesCountsThemAndTellsOnce)
{
    Fastsave writer;
    writer.setAcquisitionAxes(axis(4, 1, 1), {}, {});
    writer.setLayout(1);
    writer.setBasePath(dir + "/bound.csv");
    tips.listenTo(writer);
    // Room for ten frames of four doubles, 10 * 4 * 8 = 320 bytes. The writer is not started until
    // the queue has been filled, so exactly the eleventh and later frames are refused.
    writer.setQueueLimitBytes(10 * 4 * qint64(sizeof(double)));
    int accepted = 0;
    for (int i = 0; i < 25; ++i)
        accepted += writer.enqueue(i, {1, 2, 3, 4}) ? 1 : 0;
    EXPECT_EQ(accepted, 10);
    writer.setContinuousState(0);
    writer.start();
    ASSERT_TRUE(writer.wait(TestSupport::waitCeilingMs));
    EXPECT_EQ(writer.counts().written, 10);
    // Of 25 frames 10 fit and 15 are refused. Refusals from before the start belong to the run
    // that follows, yet the user is told of the full buffer only once.
    EXPECT_EQ(writer.counts().refused, 15);
    ASSERT_TRUE(TestSupport::waitFor([&] { return tips.tips.size() >= 1; }));
    EXPECT_EQ(tips.tips.filter("缓存已满").size(), 1);

    // During a run: refusals counted, one tip, and the count in the run-end tip.
    tips.tips.clear();
    writer.clearQueue();
    // With no room at all even the first frame is refused, which makes the count independent of
    // how fast the writer drains.
    writer.setQueueLimitBytes(0);
    writer.setContinuousState(2);
    writer.start();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(writer.enqueue(i, {1, 2, 3, 4}));
    writer.setContinuousState(0);
    ASSERT_TRUE(writer.wait(TestSupport::waitCeilingMs));
    // Five and not twenty: the counts begin again with the new run.
    EXPECT_EQ(writer.counts().refused, 5);
    ASSERT_TRUE(TestSupport::waitFor([&] { return tips.tips.size() >= 2; }));
    EXPECT_EQ(tips.tips.filter("缓存已满").size(), 1);
    EXPECT_EQ(tips.tips.filter("丢失5帧").size(), 1);
}

TEST_F(FastsaveTest, AnOutputFolderReplacedByAFileCountsEveryLossAndTellsOnce)
{
    Fastsave writer;
    writer.setAcquisitionAxes(axis(2, 1, 1), {}, {});
    writer.setLayout(0);
    writer.setBasePath(dir + "/gone.csv");
    tips.listenTo(writer);
    writer.setClock([] { return QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3)); });
    writer.setContinuousState(2);
    writer.start();
    writer.enqueue(1, {1, 2});
    // Waits until the dated folder exists and is in use, so that what is taken away next is the
    // folder of a running writer.
    ASSERT_TRUE(TestSupport::waitFor([&] { return writer.counts().written == 1; }));
    const QString folder = dir + "/2024-05-01_10-02-03";
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // An ordinary file now holds the folder's name, so the folder cannot be made again, and the
    // fixed clock keeps the writer from moving on to another name.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (int i = 2; i <= 4; ++i)
        writer.enqueue(i, {1, 2});
    writer.setContinuousState(0);
    ASSERT_TRUE(writer.wait(TestSupport::waitCeilingMs));
    EXPECT_EQ(writer.counts().written, 1);
    EXPECT_EQ(writer.counts().failed, 3);
    ASSERT_TRUE(TestSupport::waitFor([&] { return tips.tips.size() >= 2; }));
    // One tip comes with the first failure and one at the end with the total of three, so a long
    // series of failures does not flood the user.
    EXPECT_EQ(tips.tips.filter("快速保存失败").size(), 1);
    EXPECT_EQ(tips.tips.filter("丢失3帧").size(), 1);
}

TEST_F(FastsaveTest, AFolderThatCannotBeMadeIsNotUsed)
{
    // A file stands where the path needs a folder, so creating the dated folder below it must
    // fail. Both frames count as failed, since the writer may not assume that the folder is there.
    QFile blocker(dir + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Fastsave writer;
    writer.setAcquisitionAxes(axis(2, 1, 1), {}, {});
    writer.setLayout(0);
    writer.setBasePath(dir + "/file/run.csv");
    runFrames(writer, {{1, 2}, {3, 4}});
    EXPECT_EQ(writer.counts().written, 0);
    EXPECT_EQ(writer.counts().failed, 2);
}

// ---- a writer killed in the middle of a run ------------------------------------------------------

namespace {
constexpr int KillPixels = 8;
// Exact in six significant digits whatever the frame number.
double killValue(int frame, int k)
{
    // The whole part is at most 511 and the fraction is a multiple of 0.125, so the longest value,
    // 511.875, needs just six digits. Text read back therefore equals the computed double exactly,
    // and the tests can compare without a tolerance.
    return frame % 512 + (k % 8) / 8.0;
}
}

// Runs only as the child of the kill tests: writes frames until it is killed.
TEST(FastsaveChild, WritesUntilKilled)
{
    // The environment variable tells the child from a normal test run. Without it the endless loop
    // below would never let the suite finish, so the test is skipped.
    const QString base = qEnvironmentVariable("FASTSAVE_CHILD_BASE");
    if (base.isEmpty())
        GTEST_SKIP() << "runs as the child of the kill tests only";
    SettingsSandbox settings;
    settings.store()->setXAxisType(1);
    settings.store()->setLanguage(3);
    const int pixels = qEnvironmentVariableIsSet("FASTSAVE_CHILD_PIXELS")
                           ? qEnvironmentVariableIntValue("FASTSAVE_CHILD_PIXELS")
                           : KillPixels;
    Fastsave writer;
    writer.setAcquisitionAxes(axis(pixels, 1, 1), {}, {});
    writer.setLayout(qEnvironmentVariableIntValue("FASTSAVE_CHILD_LAYOUT"));
    writer.setBasePath(base);
    writer.setContinuousState(2);
    writer.start();
    // Every frame the writer has counted as written is told on standard output.
    qint64 told = 0;
    for (int f = 1;; ++f) {
        QVector<double> frame(pixels);
        for (int k = 0; k < pixels; ++k)
            frame[k] = killValue(f, k);
        // A few frames ahead of the writer, so it is always at work when the kill comes.
        while (writer.queuedCount() >= 4)
            QThread::usleep(100);
        writer.enqueue(qint64(f) * 1000, frame);
        QThread::usleep(200);
        // The count is read after the writer has raised it, so the number told can lag behind the
        // disk but is not ahead of it. The parent uses it as a lower bound.
        const qint64 written = writer.counts().written;
        if (written != told) {
            told = written;
            std::printf("written %lld\n", static_cast<long long>(written));
            // Output to a pipe is buffered, and a kill discards what the buffer holds, so each
            // report is pushed out at once.
            std::fflush(stdout);
        }
    }
}

class FastsaveKillTest : public FastsaveTest
{
protected:
    // Starts the child writer and kills it by its pid once enough has been written.
    void killWhen(int layout, const QString &base, const std::function<bool()> &enough)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FASTSAVE_CHILD_BASE", base);
        env.insert("FASTSAVE_CHILD_LAYOUT", QString::number(layout));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The child is this same test program, narrowed by the filter to the one endless test. The
        // variables set above switch that test on and hand it its path and layout.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FastsaveChild.WritesUntilKilled"});
        ASSERT_TRUE(child.waitForStarted());
        // The result is kept and checked only after the kill, so the child is ended here even when
        // the wait runs out of time.
        const bool reached = TestSupport::waitFor(enough);
        // SIGKILL cannot be caught, so the writer gets no chance to flush, close or tidy up. The
        // crash exit checked below confirms that the child did not end by itself.
        ASSERT_EQ(::kill(pid_t(child.processId()), SIGKILL), 0);
        child.waitForFinished(TestSupport::waitCeilingMs);
        ASSERT_TRUE(reached);
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }
};

TEST_F(FastsaveKillTest, OneFileRowsAreCompleteAndNumberedWithoutGap)
{
    const QString path = dir + "/killed.csv";
    const int wanted = 300;
    // One line break more than the wanted rows, because the header has one too.
    killWhen(1, path, [&] { return readText(path).count('\n') >= wanted + 1; });
    const QString text = readText(path);
    QStringList lines = text.split('\n');
    // The last element is what follows the last line break: empty unless a row was cut.
    lines.removeLast();
    ASSERT_GE(lines.size(), wanted + 1);
    EXPECT_EQ(lines[0], "Wavelength,1,2,3,4,5,6,7,8,");
    for (int r = 1; r < lines.size(); ++r) {
        const QStringList cells = lines[r].split(',');
        // Eight values plus the label and the empty cell after the trailing comma make ten cells.
        ASSERT_EQ(cells.size(), KillPixels + 2) << qPrintable(lines[r]);
        EXPECT_TRUE(cells[0].endsWith(QString("_%1").arg(r))) << qPrintable(lines[r]);
        for (int k = 0; k < KillPixels; ++k)
            EXPECT_EQ(cells[k + 1].toDouble(), killValue(r, k));
    }
}

TEST_F(FastsaveKillTest, TheNextRunOnTheFileOfAKilledRunStartsOnAWholeRow)
{
    const QString path = dir + "/killed-then-reused.csv";
    killWhen(1, path, [&] { return readText(path).count('\n') >= 100; });
    // Taken once the child is dead, so the number no longer changes. It counts whole lines, the
    // header among them, and leaves out a torn last row.
    const int killedLines = readText(path).count('\n');
    Fastsave writer;
    writer.setAcquisitionAxes(axis(KillPixels, 1, 1), {}, {});
    writer.setLayout(1);
    writer.setBasePath(path);
    QVector<double> frame(KillPixels);
    for (int k = 0; k < KillPixels; ++k)
        frame[k] = killValue(1, k);
    runFrames(writer, {frame});
    const QString text = readText(path);
    ASSERT_TRUE(text.endsWith('\n'));
    QStringList lines = text.split('\n');
    lines.removeLast();
    // The killed run's whole rows, then the new run's header and row.
    ASSERT_EQ(lines.size(), killedLines + 2);
    const QString header = "Wavelength,1,2,3,4,5,6,7,8,";
    EXPECT_EQ(lines[0], header);
    EXPECT_EQ(lines[killedLines], header);
    for (int r = 1; r < lines.size(); ++r) {
        if (r == killedLines)
            continue;
        const QStringList cells = lines[r].split(',');
        ASSERT_EQ(cells.size(), KillPixels + 2) << qPrintable(lines[r]);
        // Rows before the second header carry their own line index as number. The row after it
        // begins at 1 again.
        const int number = r < killedLines ? r : 1;
        EXPECT_TRUE(cells[0].endsWith(QString("_%1").arg(number))) << qPrintable(lines[r]);
        for (int k = 0; k < KillPixels; ++k)
            EXPECT_EQ(cells[k + 1].toDouble(), killValue(number, k));
    }
}

TEST_F(FastsaveKillTest, PerFrameFilesPresentAreComplete)
{
    const QString base = dir + "/frames/k.csv";
    const int wanted = 200;
    auto written = [&] {
        int n = 0;
        for (const QFileInfo &folder : QDir(dir + "/frames").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            n += QDir(folder.filePath()).entryList({"k_*.csv"}, QDir::Files).size();
        return n;
    };
    killWhen(0, base, [&] { return written() >= wanted; });
    int checked = 0;
    for (const QFileInfo &folder : QDir(dir + "/frames").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QFileInfo &file : QDir(folder.filePath()).entryInfoList({"k_*.csv"}, QDir::Files)) {
            // The frame number is what follows the underscore, 17 for k_17.csv, and from it the
            // expected values are computed again.
            const int frame = file.completeBaseName().section('_', 1).toInt();
            const QStringList lines = readText(file.filePath()).split('\n');
            // Caption, eight rows and the empty piece after the last line break make ten. A file
            // cut short would have fewer pieces or a last one that is not empty.
            ASSERT_EQ(lines.size(), KillPixels + 2) << qPrintable(file.fileName());
            EXPECT_EQ(lines[0], "Wavelength,Count");
            for (int k = 0; k < KillPixels; ++k)
                EXPECT_EQ(lines[k + 1], QString("%1,%2").arg(k + 1).arg(killValue(frame, k))) << qPrintable(file.fileName());
            EXPECT_EQ(lines.last(), "");
            ++checked;
        }
    }
    EXPECT_GE(checked, wanted);
}

// ---- the remains of a killed writer, mended at the next start ------------------------------------

namespace {

// What the child said it had written when it was killed.
struct KilledRun
{
    qint64 acknowledged = 0;
    qint64 childPid = 0;
};

// Starts the child writer with frames of pixels values, waits for its first written frame, then
// kills it after delayMs; returns what it had acknowledged by then.
KilledRun killAfter(int layout, const QString &base, int pixels, int delayMs)
{
    KilledRun run;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FASTSAVE_CHILD_BASE", base);
    env.insert("FASTSAVE_CHILD_LAYOUT", QString::number(layout));
    env.insert("FASTSAVE_CHILD_PIXELS", QString::number(pixels));
    child.setProcessEnvironment(env);
    // The child's output is read here to learn its progress, whereas killWhen passes it through
    // and watches the disk instead.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FastsaveChild.WritesUntilKilled"});
    // The zeros returned here make the callers' check for an acknowledged count above 0 fail.
    if (!child.waitForStarted())
        return run;
    run.childPid = child.processId();
    QByteArray said;
    auto take = [&] {
        said += child.readAllStandardOutput();
        // Only text up to the last line break is used, since a report may arrive in pieces. From
        // "written 41\nwritten 4" the result is 41: the search runs backwards from that line
        // break, skips the 8 characters of "written " and ignores the unfinished rest.
        const int end = said.lastIndexOf('\n');
        const int start = said.lastIndexOf("written ", end);
        if (start >= 0 && end > start)
            run.acknowledged = said.mid(start + 8, end - start - 8).toLongLong();
    };
    TestSupport::waitFor([&] {
        take();
        // Also ends when the child has stopped early, rather than waiting for a report that cannot
        // come.
        return run.acknowledged > 0 || child.state() == QProcess::NotRunning;
    });
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < delayMs && child.state() == QProcess::Running) {
        // Waits a millisecond at most and takes in new output without an event loop, so the pipe
        // keeps flowing and the delay is kept closely.
        child.waitForReadyRead(1);
        take();
    }
    take();
    // Only what was acknowledged before the kill counts.
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(TestSupport::waitCeilingMs);
    return run;
}

// Every file below dir, with its path relative to dir.
QStringList filesBelow(const QString &dir)
{
    QStringList out;
    // Hidden files are listed on purpose: the run marker has a name with a leading dot part, and a
    // leftover must not escape the comparison.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

constexpr int TornPixels = 16384; // a row of over 100 kB: a kill can land inside its write

} // namespace

// The one-file writer killed at random points, its file then mended by the next run's start: the
// file holds only whole rows, numbered without gap from 1, with the values of their frames, at
// least as many as the writer had counted as written, and the run's marker is gone.
TEST_F(FastsaveTest, AKilledOneFileRunLeavesOnlyWholeRowsAndLosesNoWrittenRow)
{
    // The fixed seed gives the same ten delays, from 0 to 399 ms, on each execution. Where in a
    // write the kill lands still varies with the machine's speed.
    std::mt19937 random(20261225);
    for (int round = 0; round < 10; ++round) {
        const int delayMs = int(random() % 400);
        SCOPED_TRACE(QString("round %1, killed %2 ms after the first row").arg(round).arg(delayMs).toStdString());
        const QString folder = dir + QString("/one-%1").arg(round);
        QDir().mkpath(folder);
        const QString path = folder + "/killed.csv";
        const KilledRun killed = killAfter(1, path, TornPixels, delayMs);
        ASSERT_GT(killed.acknowledged, 0);
        // The marker must outlive the killed process, since its name, built from the process id,
        // leads the next start to the remains.
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + FastsaveRecovery::markerName(killed.childPid)));

        // The next start: a writer's run beside it.
        Fastsave next;
        next.setAcquisitionAxes(axis(2, 1, 1), {}, {});
        next.setLayout(1);
        // Another file in the same folder, so the mending must come from the marker found at the
        // start. Reusing killed.csv would also bring in the trimming done when a file is opened
        // again.
        next.setBasePath(folder + "/next.csv");
        runFrames(next, {{1, 2}});

        const QByteArray text = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ASSERT_TRUE(text.endsWith('\n'));
        QList<QByteArray> lines = text.split('\n');
        lines.removeLast();
        ASSERT_GE(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith("Wavelength,1,2,3,"));
        // More rows than acknowledged are fine, because the kill can fall between a row's write
        // and its report. Fewer would mean that a row counted as written was lost.
        EXPECT_GE(lines.size() - 1, killed.acknowledged);
        for (int r = 1; r < lines.size(); ++r) {
            const QList<QByteArray> cells = lines[r].split(',');
            ASSERT_EQ(cells.size(), TornPixels + 2) << "row " << r;
            ASSERT_TRUE(cells[0].endsWith(QString("_%1").arg(r).toLatin1())) << "row " << r;
            // Samples 33 of the 16384 columns, from 0 to 16352. As 511 leaves 7 when divided by 8,
            // the samples pass through all eight fractions of killValue instead of repeating one.
            for (int k = 0; k < TornPixels; k += 511)
                ASSERT_EQ(cells[k + 1].toDouble(), killValue(r, k)) << "row " << r;
        }
        // The exact list also shows that no marker is left, neither the killed run's nor the one
        // of the run just finished.
        EXPECT_EQ(filesBelow(folder), (QStringList{"killed.csv", "next.csv"}));
    }
}

// The per-frame writer killed at random points, its folder then mended by the next run's start:
// no temporary file is left, every frame file holds its whole frame, every frame the writer had
// counted as written is there, and the run's marker is gone.
TEST_F(FastsaveTest, AKilledPerFrameRunLeavesNoTemporaryFileAndLosesNoWrittenFrame)
{
    std::mt19937 random(20261226);
    for (int round = 0; round < 10; ++round) {
        const int delayMs = int(random() % 400);
        SCOPED_TRACE(QString("round %1, killed %2 ms after the first file").arg(round).arg(delayMs).toStdString());
        const QString folder = dir + QString("/frames-%1").arg(round);
        QDir().mkpath(folder);
        const KilledRun killed = killAfter(0, folder + "/k.csv", TornPixels, delayMs);
        ASSERT_GT(killed.acknowledged, 0);

        Fastsave next;
        next.setAcquisitionAxes(axis(2, 1, 1), {}, {});
        // The one-file layout puts this run's output directly into the folder as next.csv, where
        // it is easily told from the killed run's files in their dated folders.
        next.setLayout(1);
        next.setBasePath(folder + "/next.csv");
        runFrames(next, {{1, 2}});

        QSet<int> frames;
        for (const QString &name : filesBelow(folder)) {
            if (name == "next.csv")
                continue;
            ASSERT_FALSE(name.contains(".tmp-")) << qPrintable(name);
            ASSERT_FALSE(name.contains(".fastsave-")) << qPrintable(name);
            ASSERT_TRUE(name.endsWith(".csv")) << qPrintable(name);
            // The folder part is dropped first, so the underscore in a dated folder name cannot be
            // mistaken for the one before the number: 2024-05-01_10-02-03/k_17.csv gives 17.
            const int frame = QFileInfo(name).completeBaseName().section('_', 1).toInt();
            const QStringList lines = readText(folder + "/" + name).split('\n');
            ASSERT_EQ(lines.size(), TornPixels + 2) << qPrintable(name);
            EXPECT_EQ(lines[0], "Wavelength,Count");
            for (int k = 0; k < TornPixels; k += 511)
                ASSERT_EQ(lines[k + 1], QString("%1,%2").arg(k + 1).arg(killValue(frame, k))) << qPrintable(name);
            frames.insert(frame);
        }
        // Files are numbered in queue order from 1, so the acknowledged count names the frames
        // that must be present. Later ones may exist as well.
        for (int f = 1; f <= killed.acknowledged; ++f)
            ASSERT_TRUE(frames.contains(f)) << "frame " << f << " of " << killed.acknowledged << " written";
    }
}

// The marker of a live process, or of this one, is left alone: only a run whose process is gone
// is mended.
TEST_F(FastsaveTest, OnlyTheRemainsOfAProcessThatIsGoneAreMended)
{
    const QString folder = dir + "/live";
    QDir().mkpath(folder + "/2026-12-25_10-00-00");
    // Lays out the same three remains for a process id: a one-file run with a torn last row, a
    // half-written temporary frame file, and the marker that leads to both.
    auto plant = [&](qint64 pid) {
        const QString file = folder + QString("/run-%1.csv").arg(pid);
        const QString frames = folder + "/2026-12-25_10-00-00";
        QFile torn(file);
        EXPECT_TRUE(torn.open(QIODevice::WriteOnly));
        torn.write("Wavelength,1,\n10:00:00_1,5,\n10:00:01_2,");
        torn.close();
        QFile temporary(frames + QString("/k_7.csv.tmp-%1-3").arg(pid));
        EXPECT_TRUE(temporary.open(QIODevice::WriteOnly));
        temporary.write("Wavelength,Count\n1,");
        temporary.close();
        QFile marker(folder + "/" + FastsaveRecovery::markerName(pid));
        EXPECT_TRUE(marker.open(QIODevice::WriteOnly));
        // The marker lists one path per line, first the data file and then the folder of frame
        // files, encoded as file names are on this system.
        marker.write(QFile::encodeName(file) + "\n" + QFile::encodeName(frames) + "\n");
    };
    // A process that has certainly ended: a child that was started, killed and waited for.
    QProcess ended;
    ended.start("/bin/sleep", {"60"});
    ASSERT_TRUE(ended.waitForStarted(TestSupport::waitCeilingMs));
    const qint64 gone = ended.processId();
    ended.kill();
    // Waiting matters as much as the kill: a child that has ended but was not waited for still
    // occupies its process id and could pass for a live one.
    ASSERT_TRUE(ended.waitForFinished(TestSupport::waitCeilingMs));
    ASSERT_GT(gone, 0);
    const qint64 self = QCoreApplication::applicationPid();
    const qint64 live = 1; // init: always there
    for (qint64 pid : {gone, self, live})
        plant(pid);
    // Called directly, without a writer, so that the outcome's numbers can be checked. Of the
    // three planted runs just the ended one may be counted.
    const FastsaveRecovery::Outcome outcome = FastsaveRecovery::recoverFolder(folder);
    EXPECT_EQ(outcome.runs, 1);
    EXPECT_EQ(outcome.temporariesRemoved, 1);
    EXPECT_EQ(outcome.filesTrimmed, 1);
    {
        EXPECT_EQ(readText(folder + QString("/run-%1.csv").arg(gone)), "Wavelength,1,\n10:00:00_1,5,\n");
        EXPECT_FALSE(QFileInfo::exists(folder + QString("/2026-12-25_10-00-00/k_7.csv.tmp-%1-3").arg(gone)));
        EXPECT_FALSE(QFileInfo::exists(folder + "/" + FastsaveRecovery::markerName(gone)));
    }
    // These two had the same torn row and temporary file as the ended run, so finding them
    // unchanged shows that the process, not the state of the files, decides. Trimming a live
    // writer's file would destroy a row still being written.
    for (qint64 pid : {self, live}) {
        EXPECT_EQ(readText(folder + QString("/run-%1.csv").arg(pid)), "Wavelength,1,\n10:00:00_1,5,\n10:00:01_2,");
        EXPECT_TRUE(QFileInfo::exists(folder + QString("/2026-12-25_10-00-00/k_7.csv.tmp-%1-3").arg(pid)));
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + FastsaveRecovery::markerName(pid)));
    }
}

#include "FastsaveTest.moc"
