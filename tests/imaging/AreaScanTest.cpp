// The area sensor's readout over the simulated spectrometer (area-mode request and answer,
// settings, 64 column reads, mode off whatever happened) and the vertical binning of its
// columns, checked against numpy.
#include "imaging/binning/AreascanThread.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"
#include "imaging/binning/VerticalBinning.h"

#include <QFile>
#include <QTextStream>

#include <vector>

namespace {
constexpr uint8_t kOut = 1;
constexpr uint8_t kIn = 0x81;
// The length is given because the bytes contain zeros: taken as a C string, each command would end
// after its first byte.
const QByteArray kModeOn("\x6C\x00\x0C\x01", 4);
const QByteArray kModeOff("\x6C\x00\x0C\x00", 4);

// What one readout delivered.
struct Readout
{
    QVector<uint> columnNumbers;
    QVector<QVector<double>> columns;
    QVector<double> wavelengths;
    QStringList errors;
};
}

class AreaScanTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first, since the lines below use the sdk and the settings it
        // prepares.
        SimulatedSdkFixture::SetUp();
        ZelSimDeviceScript s;
        s.channels = { { "AREA", "AR~0001" } };
        s.pixelCount = 16;
        key = openUsb(0, s);
        // Drops the calls made while opening, so that the tests count only those of the readout.
        sdk->clearCallLog();
    }

    // Each value tells its column and pixel: column 0 starts at 100, column 1 at 200 + 1 = 201,
    // and pixels rise by 0.5. A swapped or repeated column therefore shows, and the values are
    // exact in binary, so the tests can compare them with ==.
    QVector<QVector<double>> knownColumns(int count) const
    {
        QVector<QVector<double>> frames;
        for (int c = 0; c < count; ++c) {
            QVector<double> f;
            for (int i = 0; i < 16; ++i)
                f << 100.0 * (c + 1) + i * 0.5 + (c % 3);
            frames << f;
        }
        return frames;
    }

    // Runs one readout; when shortAfter > 0 the column read after that column comes back empty.
    Readout read(int shortAfter = 0)
    {
        Readout out;
        AreascanThread thread(*SpectrometerManager::getInstance(), key, 20000, 3, 2);
        // The direct connection runs the lambda on the emitting worker thread. A queued call would
        // wait for this thread's event loop, which does not run during wait(), and the empty read
        // has to be queued before the worker asks for its next column.
        QObject::connect(&thread, &AreascanThread::frame, &thread,
                         [&](uint c, QVector<double> wl, QVector<double> values) {
                             out.columnNumbers << c;
                             out.columns << values;
                             out.wavelengths = wl;
                             if (shortAfter > 0 && int(c) == shortAfter)
                                 sdk->queueZeroReads(0, 1);
                         },
                         Qt::DirectConnection);
        QObject::connect(&thread, &AreascanThread::CollectError, &thread,
                         [&](QString text) { out.errors << text; }, Qt::DirectConnection);
        thread.start();
        // The worker's lambdas write to out without a lock, so it is read only after the thread
        // has ended.
        EXPECT_TRUE(thread.wait(600000));
        return out;
    }

    QString key;
};

TEST_F(AreaScanTest, SupportedDeviceGivesSixtyFourColumnsAndSwitchesTheModeOff)
{
    // The device's answer to the mode request has to be queued before the readout starts: 0x01
    // accepts, 0x00 in the next test refuses.
    sdk->queueRawInput(0, kIn, QByteArray("\x01", 1));
    sdk->queueFrames(0, knownColumns(64));
    const Readout r = read();
    EXPECT_TRUE(r.errors.isEmpty());
    ASSERT_EQ(r.columns.size(), 64);
    for (int c = 0; c < 64; ++c)
        EXPECT_EQ(r.columnNumbers[c], uint(c + 1));
    EXPECT_EQ(r.columns, knownColumns(64));
    EXPECT_EQ(r.wavelengths.size(), 16);
    EXPECT_EQ(sdk->rawOutput(0, kOut), (QVector<QByteArray> { kModeOn, kModeOff }));
    EXPECT_EQ(sdk->callCount("getColumnSpectrum", 0), 64);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 20000u);
}

TEST_F(AreaScanTest, UnsupportedOrSilentDeviceIsRefusedBeforeAnyColumn)
{
    // The first round answers 0x00, the second queues no answer at all; both must end in the same
    // message.
    for (bool silent : { false, true }) {
        // Resets the call counts between the rounds, while the raw output is checked over both of
        // them at the end.
        sdk->clearCallLog();
        if (!silent)
            sdk->queueRawInput(0, kIn, QByteArray("\x00", 1));
        const Readout r = read();
        EXPECT_EQ(r.errors, QStringList { QString::fromUtf8("当前光谱仪不支持面阵读取") }) << silent;
        EXPECT_TRUE(r.columns.isEmpty());
        EXPECT_EQ(sdk->callCount("getColumnSpectrum", 0), 0);
    }
    // Only the two requests to switch the mode on; an unsupported device gets no mode-off.
    EXPECT_EQ(sdk->rawOutput(0, kOut), (QVector<QByteArray> { kModeOn, kModeOn }));
}

TEST_F(AreaScanTest, ShortColumnStopsTheReadoutAndStillSwitchesTheModeOff)
{
    sdk->queueRawInput(0, kIn, QByteArray("\x01", 1));
    sdk->queueFrames(0, knownColumns(64));
    // The handler of column 10 queues one empty read, so the 11th call fails: ten columns
    // delivered, eleven calls made, one error.
    const Readout r = read(10);
    EXPECT_EQ(r.errors, QStringList { QString::fromUtf8("数据传输出错") });
    EXPECT_EQ(r.columns.size(), 10);
    EXPECT_EQ(sdk->callCount("getColumnSpectrum", 0), 11);
    EXPECT_EQ(sdk->rawOutput(0, kOut), (QVector<QByteArray> { kModeOn, kModeOff }));
}

TEST(VerticalBinning, GroupsOfColumnsSumLikeNumpy)
{
    QVector<QVector<double>> columns;
    std::vector<double> flat;
    for (int c = 0; c < 64; ++c) {
        QVector<double> column;
        for (int i = 0; i < 5; ++i) {
            // The remainder term keeps the columns from rising evenly, so a wrong grouping changes
            // the sums. Column 1, pixel 0 is 2 * 1.5 + 0 + 7 % 5 = 5.
            column << (c + 1) * 1.5 + i * 0.25 + (c * 7 % 5);
            flat.push_back(column.last());
        }
        columns << column;
    }
    const QString dir = TestSupport::makeTempDir("binning");
    const QString path = TestSupport::writeNumbers(dir + "/columns.txt", flat);
    // The number is that of the resulting lines, not of the columns in each: 8 lines sum 8 columns
    // each, 2 lines sum 32.
    for (int lines : { 2, 4, 8, 16, 32, 64 }) {
        // Numpy reads the flat list back as 64 rows of 5, sums neighbouring rows within each group
        // and prints line after line, which is why the value for line l and pixel i is at l * 5 +
        // i.
        const std::vector<double> oracle = TestSupport::pythonNumbers(
            "import sys\nimport numpy as np\n"
            "a=np.loadtxt(sys.argv[1]).reshape(64,5)\nf=int(sys.argv[2])\n"
            "print(*a.reshape(f,64//f,5).sum(axis=1).ravel())\n",
            { path, QString::number(lines) });
        const QVector<QVector<double>> binned = binAreaColumns(columns, lines);
        ASSERT_EQ(binned.size(), lines);
        ASSERT_EQ(oracle.size(), size_t(lines * 5));
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR(binned[l][i], oracle[size_t(l * 5 + i)], 1e-9) << lines << " " << l << " " << i;
    }
    // With 64 lines each group is a single column, so the result must equal the input exactly.
    EXPECT_EQ(binAreaColumns(columns, 64), columns);
}

TEST(VerticalBinning, NothingBeforeTheFirstColumn)
{
    // Sixty-four slots that are all still empty count as no data, just like an empty list.
    EXPECT_TRUE(binAreaColumns(QVector<QVector<double>>(64), 8).isEmpty());
    EXPECT_TRUE(binAreaColumns({}, 8).isEmpty());
}

TEST(VerticalBinning, LineCountsAndProgress)
{
    // Index i stands for 2^(i + 1) lines, so 2 gives 8; 6 and -1 lie outside the choices and give
    // 64.
    const struct { int index, lines; } counts[] = { { 0, 2 }, { 2, 8 }, { 5, 64 }, { 6, 64 }, { -1, 64 } };
    for (const auto &c : counts)
        EXPECT_EQ(binningLineCount(c.index), c.lines) << c.index;
    // The values fit column * 100 / 65 rounded down: 13 gives 20, and the last column stops at 98,
    // short of 100.
    const struct { int column, percent; } progress[] = { { 1, 1 }, { 13, 20 }, { 64, 98 } };
    for (const auto &p : progress)
        EXPECT_EQ(areaColumnProgress(p.column), p.percent) << p.column;
}
