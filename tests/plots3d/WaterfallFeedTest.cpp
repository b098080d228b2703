// The waterfall's queues and worker without a window: what a tick hands over, when a build
// starts, and how the built lines land in a plot's data.
#include "TestSupport.h"
#include "plots3d/Update3DVisualizePanelThread.h"
#include "plots3d/WaterfallFeed.h"
#include "plots3d/WaterfallLines.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>

#include <memory>

namespace {

// Spectrum number k: 5 points at 400..404 nm, every intensity k.
QVector<double> xOf(int) { return {400, 401, 402, 403, 404}; }
QVector<double> yOf(int k) { return QVector<double>(5, double(k)); }
QString timeOf(int k) { return QString("10:%1:00").arg(k % 60, 2, 10, QChar('0')); }

// A feed whose builds are adopted by a plot's data in this thread, as the window does.
class WaterfallFeedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(feed.worker(), &Update3DVisualizePanelThread::linesBuilt, &feed,
                         [this](const WaterfallBatch &batch) {
                             plot.adopt(batch);
                             ++adopted;
                         },
                         Qt::QueuedConnection);
    }
    void TearDown() override
    {
        // A test that held a build open lets it go before the feed is stopped.
        gate.release(1000);
        feed.stop();
    }

    void push(int from, int to)
    {
        for (int k = from; k <= to; ++k)
            feed.push(xOf(k), yOf(k), timeOf(k));
    }
    bool waitAdopted(int n)
    {
        return TestSupport::waitFor([&] { return adopted >= n && !feed.worker()->isRunning(); });
    }
    // Builds wait at the gate until the test opens it.
    void holdBuilds()
    {
        feed.worker()->setRunGate([this] {
            entered.release();
            gate.acquire();
        });
    }

    WaterfallFeed feed;
    WaterfallModel plot;
    int adopted = 0;
    QSemaphore entered;
    QSemaphore gate;
};

TEST_F(WaterfallFeedTest, TheSixtyFifthSpectrumPushesOutTheOldestAndTheNewestIsLineZeroInBlue)
{
    push(1, 65);
    ASSERT_EQ(feed.xQueue().size(), 64);
    ASSERT_EQ(feed.yQueue().size(), 64);
    ASSERT_EQ(feed.timeQueue().size(), 64);
    EXPECT_EQ(feed.yQueue().first(), yOf(2));
    EXPECT_EQ(feed.yQueue().last(), yOf(65));
    EXPECT_EQ(feed.timeQueue().first(), timeOf(2));
    EXPECT_TRUE(feed.pendingUpdate());

    ASSERT_TRUE(feed.tick());
    EXPECT_FALSE(feed.pendingUpdate());
    ASSERT_TRUE(waitAdopted(1));
    EXPECT_EQ(feed.worker()->runs(), 1);
    // Line k holds spectrum 65 - k: the newest in front, spectrum 1 nowhere.
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(plot.lines().at(k).y, yOf(65 - k)) << k;
        EXPECT_EQ(plot.lines().at(k).label, timeOf(65 - k)) << k;
    }
    EXPECT_NEAR(plot.colours().at(0).hueF() * 360.0, 240.0, 0.01);
    EXPECT_DOUBLE_EQ(plot.ranges().intensityMin, 2);
    EXPECT_DOUBLE_EQ(plot.ranges().intensityMax, 65);
    EXPECT_DOUBLE_EQ(plot.ranges().spectralMin, 400);
    EXPECT_DOUBLE_EQ(plot.ranges().spectralMax, 404);
    EXPECT_EQ(plot.timeTickLabel(1), timeOf(64));
}

TEST_F(WaterfallFeedTest, ABurstBetweenTwoTicksCostsOneBuild)
{
    push(1, 10);
    ASSERT_TRUE(feed.tick());
    ASSERT_TRUE(waitAdopted(1));
    EXPECT_FALSE(feed.tick());
    EXPECT_EQ(feed.worker()->runs(), 1);
    EXPECT_EQ(adopted, 1);
    EXPECT_EQ(plot.lines().at(0).y, yOf(10));
    EXPECT_EQ(plot.lines().at(9).y, yOf(1));
    EXPECT_TRUE(plot.lines().at(10).x.isEmpty());
}

TEST_F(WaterfallFeedTest, NoBuildStartsWithoutANewSpectrum)
{
    EXPECT_FALSE(feed.tick());
    push(1, 1);
    ASSERT_TRUE(feed.tick());
    ASSERT_TRUE(waitAdopted(1));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(feed.tick());
    QCoreApplication::processEvents();
    EXPECT_EQ(feed.worker()->runs(), 1);
    EXPECT_EQ(adopted, 1);
}

TEST_F(WaterfallFeedTest, ASpectrumDuringABuildIsDrawnAtALaterTick)
{
    holdBuilds();
    push(1, 3);
    ASSERT_TRUE(feed.tick());
    entered.acquire(); // the build runs and waits at the gate
    push(4, 4);
    // Ticks while it runs start nothing; the new spectrum stays pending.
    EXPECT_FALSE(feed.tick());
    EXPECT_FALSE(feed.tick());
    EXPECT_TRUE(feed.pendingUpdate());
    gate.release();
    ASSERT_TRUE(waitAdopted(1));
    EXPECT_EQ(plot.lines().at(0).y, yOf(3)); // the copy taken at the first tick
    ASSERT_TRUE(feed.tick());
    entered.acquire();
    gate.release();
    ASSERT_TRUE(waitAdopted(2));
    EXPECT_EQ(feed.worker()->runs(), 2);
    EXPECT_EQ(plot.lines().at(0).y, yOf(4));
    EXPECT_EQ(plot.lines().at(3).y, yOf(1));
}

TEST_F(WaterfallFeedTest, StoppingDuringABuildWaitsForItAndStartsNoOther)
{
    holdBuilds();
    push(1, 2);
    ASSERT_TRUE(feed.tick());
    entered.acquire();
    push(3, 3);
    // Let the build go only once the stop is waiting on it.
    std::unique_ptr<QThread> opener(QThread::create([this] {
        QThread::msleep(50);
        gate.release();
    }));
    opener->start();
    feed.stop();
    EXPECT_FALSE(feed.worker()->isRunning());
    EXPECT_EQ(feed.worker()->runs(), 1);
    opener->wait();
    EXPECT_TRUE(feed.stopped());
    EXPECT_FALSE(feed.tick());
    EXPECT_EQ(feed.worker()->runs(), 1);
}

TEST(WaterfallBuild, TheWorkerLeavesOutLinesAboveTheCountAndMeasuresTheRanges)
{
    QList<QVector<double>> xs;
    QList<QVector<double>> ys;
    QStringList labels;
    for (int k = 1; k <= 5; ++k) {
        xs << QVector<double>{100.0 * k, 100.0 * k + 50};
        ys << QVector<double>{double(k), 10.0 * k};
        labels << timeOf(k);
    }
    const WaterfallBatch batch = Update3DVisualizePanelThread::build(xs, ys, labels, 3);
    ASSERT_EQ(batch.lines.size(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(batch.lines.at(k).index, k);
        EXPECT_EQ(batch.lines.at(k).x, xs.at(4 - k));
    }
    // Spectra 5, 4 and 3: 300..550, intensities 3..50.
    EXPECT_DOUBLE_EQ(batch.ranges.spectralMin, 300);
    EXPECT_DOUBLE_EQ(batch.ranges.spectralMax, 550);
    EXPECT_DOUBLE_EQ(batch.ranges.intensityMin, 3);
    EXPECT_DOUBLE_EQ(batch.ranges.intensityMax, 50);
}

} // namespace
