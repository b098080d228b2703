// The area-sensor window over the simulated spectrometer: its refusals, a full readout binned
// into lines on the real 3-D plot, a failing readout, and the line count changed afterwards.
#include "imaging/binning/AreaScanHost.h"
#include "TestSpectrometers.h"
#include "ui/imaging/BinningWidget.h"
#include "ScriptedPrompter.h"
#include "SimulatedSdkFixture.h"
#include "ui/plots3d/WT3DPlotBase.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {
// A workbench whose answers the test sets, recording the locks of its controls.
class ScriptedAreaScanHost : public AreaScanHost
{
public:
    bool isCollecting() const override { return collecting; }
    bool hasSpectrometer() const override { return spectrometer; }
    AreaScanSettings acquisitionSettings() const override { return settings; }
    void setCollectControlsEnabled(bool enabled) override { locks << enabled; }

    bool collecting = false;
    bool spectrometer = true;
    AreaScanSettings settings;
    QList<bool> locks;
};

QVector<QVector<double>> columnFrames()
{
    QVector<QVector<double>> frames;
    for (int c = 0; c < 64; ++c) {
        QVector<double> f;
        for (int i = 0; i < 8; ++i)
            f << 10.0 * (c + 1) + i;
        frames << f;
    }
    return frames;
}
}

class BinningWidgetTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        Prompter::setInstance(&prompter);
        ZelSimDeviceScript s;
        s.channels = { { "AREA", "AR~0002" } };
        s.pixelCount = 8;
        host.settings.deviceKey = openUsb(0, s);
        host.settings.integrationTimeUs = 1500000;
        host.settings.averageCount = 2;
        host.settings.boxcarWidth = 1;
    }
    void TearDown() override
    {
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
    }
    // A full-size sensor as the readout's device: 2048 pixels from 340 nm at a dark level of
    // 30000 counts, so the sums of 2 .. 64 columns lie far above what the 3-D view's spectra reach.
    void openFullSizeSensor()
    {
        ZelSimDeviceScript s;
        s.channels = { { "AREA", "AR~0003" } };
        s.pixelCount = 2048;
        s.wavelengthPolynomial = { 340.0, 0.31 };
        s.darkLevel = 30000;
        host.settings.deviceKey = openUsb(1, s);
    }

    ScriptedPrompter prompter;
    ScriptedAreaScanHost host;
};

TEST_F(BinningWidgetTest, RefusesWhileCollectingOrWithoutSpectrometer)
{
    BinningWidget window(testSpectrometers(), host);
    host.collecting = true;
    window.onCollectBinningClicked();
    host.collecting = false;
    host.spectrometer = false;
    window.onCollectBinningClicked();
    EXPECT_EQ(prompter.titles(), (QStringList { "警告", "警告" }));
    EXPECT_EQ(prompter.texts(), (QStringList { "请先停止采集。", "未检测到光谱仪。" }));
    EXPECT_TRUE(host.locks.isEmpty());
    EXPECT_EQ(sdk->rawOutput(0, 1).size(), 0);
}

TEST_F(BinningWidgetTest, FullReadoutIsBinnedAndRebinnedOnTheLineCount)
{
    BinningWidget window(testSpectrometers(), host);
    EXPECT_EQ(window.windowTitle(), QString("面阵Binning"));
    const int replotsBefore = window.plot()->replotCount();
    window.findChild<QComboBox *>()->setCurrentIndex(2);  // x8 before any data: nothing drawn
    EXPECT_EQ(window.plot()->replotCount(), replotsBefore);

    sdk->queueRawInput(0, 0x81, QByteArray("\x01", 1));
    sdk->queueFrames(0, columnFrames());
    window.findChild<QPushButton *>("startButton")->click();

    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(host.locks, (QList<bool> { false, true }));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(window.startButtonText(), QString("面阵采集"));
    EXPECT_EQ(window.progressValue(), 100);
    const QStringList log = window.logText().split('\n');
    ASSERT_GE(log.size(), 4 + 64 + 2);
    EXPECT_EQ(log[0], "光谱仪:" + host.settings.deviceKey);
    EXPECT_EQ(log[1], QString("积分时间:1s500ms"));
    EXPECT_EQ(log[2], QString("硬件平均:2"));
    EXPECT_EQ(log[3], QString("像素平滑:1"));
    EXPECT_EQ(log[4], QString("数据:1/64"));
    EXPECT_EQ(log[67], QString("数据:64/64"));
    EXPECT_EQ(log[68], QString("生成图像中.."));
    EXPECT_EQ(log[69], QString("采集完成"));

    // x8: line l holds columns 8l+1 .. 8l+8, value i of column c being 10c + i.
    const WaterfallModel &model = window.plot()->model();
    ASSERT_EQ(model.lineCount(), 8);
    ASSERT_EQ(model.lines().size(), 8);
    for (int l = 0; l < 8; ++l) {
        double columnSum = 0;
        for (int c = 8 * l + 1; c <= 8 * l + 8; ++c)
            columnSum += 10.0 * c;
        ASSERT_EQ(model.lines()[l].y.size(), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_DOUBLE_EQ(model.lines()[l].y[i], columnSum + 8 * i) << l << " " << i;
    }

    window.findChild<QComboBox *>()->setCurrentIndex(5);  // x64 keeps the columns
    ASSERT_EQ(model.lineCount(), 64);
    for (int c = 0; c < 64; ++c)
        EXPECT_EQ(model.lines()[c].y, columnFrames()[c]) << c;
}

TEST_F(BinningWidgetTest, FailingReadoutKeepsTheColumnsAndFreesTheWindow)
{
    BinningWidget window(testSpectrometers(), host);
    sdk->queueRawInput(0, 0x81, QByteArray("\x01", 1));
    sdk->queueFrames(0, columnFrames());
    window.onCollectBinningClicked();
    ASSERT_EQ(window.columnSpectra()[0], columnFrames()[0]);

    // The next readout's first column comes back without values.
    sdk->queueRawInput(0, 0x81, QByteArray("\x01", 1));
    sdk->queueZeroReads(0, 1);
    window.onCollectBinningClicked();
    EXPECT_EQ(prompter.titles(), QStringList { "警告" });
    EXPECT_EQ(prompter.texts(), QStringList { "数据传输出错" });
    const QStringList log = window.logText().split('\n');
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList { "数据传输出错", "采集失败" }));
    EXPECT_EQ(window.startButtonText(), QString("面阵采集"));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(host.locks, (QList<bool> { false, true, false, true }));
    const QByteArray off("\x6C\x00\x0C\x00", 4);
    const QVector<QByteArray> sent = sdk->rawOutput(0, 1);
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[3], off);
    EXPECT_EQ(window.columnSpectra()[63], columnFrames()[63]);
}

TEST_F(BinningWidgetTest, UnsupportedDeviceIsToldAndNoColumnIsRead)
{
    BinningWidget window(testSpectrometers(), host);
    sdk->queueRawInput(0, 0x81, QByteArray("\x00", 1));
    window.onCollectBinningClicked();
    EXPECT_EQ(prompter.texts(), QStringList { "当前光谱仪不支持面阵读取" });
    EXPECT_TRUE(window.logText().endsWith("采集失败"));
    EXPECT_EQ(sdk->callCount("getColumnSpectrum", 0), 0);
    EXPECT_EQ(window.progressValue(), 0);
}

TEST_F(BinningWidgetTest, BinnedLinesFillTheFrameAtEveryLineCount)
{
    openFullSizeSensor();
    BinningWidget window(testSpectrometers(), host);
    window.resize(1100, 760);
    window.show();
    sdk->queueRawInput(1, 0x81, QByteArray("\x01", 1));
    window.onCollectBinningClicked();
    ASSERT_EQ(window.plot()->model().lineCount(), 64);

    const struct
    {
        int comboIndex;
        int lines;
    } cases[] = { { 0, 2 }, { 2, 8 }, { 5, 64 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("x%1").arg(c.lines).toStdString());
        window.findChild<QComboBox *>()->setCurrentIndex(c.comboIndex);
        WT3DPlotBase *plot = window.plot();
        ASSERT_EQ(plot->model().lineCount(), c.lines);
        // The heights of the box from the columns themselves: each line sums 64 / n columns.
        const QVector<QVector<double>> &columns = window.columnSpectra();
        double low = std::numeric_limits<double>::max();
        double high = std::numeric_limits<double>::lowest();
        for (int l = 0; l < c.lines; ++l) {
            for (int i = 0; i < columns[0].size(); ++i) {
                double sum = 0;
                for (int k = 0; k < 64 / c.lines; ++k)
                    sum += columns[l * (64 / c.lines) + k][i];
                low = std::min(low, sum);
                high = std::max(high, sum);
            }
        }
        const WaterfallFrame &frame = plot->shownFrame();
        // 5 % of the span free on either side; the simulated columns are flat: 5 % of their level.
        const double margin = high > low ? 0.05 * (high - low) : std::max(0.05 * std::abs(high), 1.0);
        EXPECT_NEAR(frame.heightFrom, low - margin, 1e-9 * std::abs(low));
        EXPECT_NEAR(frame.heightTo, high + margin, 1e-9 * std::abs(high));
        // The drawn box is that frame, not the part of it the grid function reaches.
        const Qwt3D::ParallelEpiped hull = plot->hull();
        EXPECT_DOUBLE_EQ(hull.minVertex.x, 0);
        EXPECT_DOUBLE_EQ(hull.maxVertex.x, c.lines);
        EXPECT_DOUBLE_EQ(hull.minVertex.y, frame.spectralFrom);
        EXPECT_DOUBLE_EQ(hull.maxVertex.y, frame.spectralTo);
        EXPECT_DOUBLE_EQ(hull.minVertex.z, frame.heightFrom);
        EXPECT_DOUBLE_EQ(hull.maxVertex.z, frame.heightTo);

        // The lines lie inside the picture and fill a good part of it: neither a speck in a
        // corner nor zoomed past its edges. A line pixel has its line's colour (the labels'
        // smoothed text has coloured fringes too).
        const QImage image = plot->frameImage();
        const QVector<QColor> &colours = plot->model().colours();
        auto isLine = [&](const QColor &p) {
            for (const QColor &l : colours)
                if (std::abs(p.red() - l.red()) <= 2 && std::abs(p.green() - l.green()) <= 2 &&
                    std::abs(p.blue() - l.blue()) <= 2)
                    return true;
            return false;
        };
        int coloured = 0;
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (!isLine(image.pixelColor(x, y)))
                    continue;
                ++coloured;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        EXPECT_GT(coloured, 50);
        EXPECT_GT(left, 0);
        EXPECT_LT(right, image.width() - 1);
        EXPECT_GT(top, 0);
        EXPECT_LT(bottom, image.height() - 1);
        EXPECT_GT(right - left, image.width() / 3) << left << ".." << right << " of " << image.width();
        EXPECT_GT(bottom - top, image.height() / 10) << top << ".." << bottom << " of " << image.height();
    }
}

TEST_F(BinningWidgetTest, DrawnLinesReachTheFrameBuffer)
{
    // Eight columns of counts summed per line.
    openFullSizeSensor();
    BinningWidget window(testSpectrometers(), host);
    window.resize(1100, 760);
    window.show();
    sdk->queueRawInput(1, 0x81, QByteArray("\x01", 1));
    window.onCollectBinningClicked();
    // The simulated spectrometer's 64 columns summed by eight: the box spans their wavelengths.
    EXPECT_EQ(window.plot()->shownFrame().spectralFrom, window.plot()->model().lines()[0].x.first());
    const QImage image = window.plot()->frameImage();
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.saturation() > 100)
                ++coloured;
        }
    EXPECT_GT(coloured, 50);
}
