// The network spectrometer's high-speed measurement: continuous collection in blocks and the
// super-speed filling of the frame store, on the simulated SDK's buffered frames.
#include "ContinuousFixture.h"
#include "CollectThreadProbe.h"

#include "QueuedWait.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "platform/zelsdk/ZelSimDevice.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>

namespace {

// The limit handed to waitQueued for one run; a thread that has not finished by then fails the
// test instead of hanging it.
constexpr int Ceiling = 60000;

// The tests that run the thread first open the device, then script block sizes, frame values and
// failures, prepare the store or trigger, and only then call runServing. Everything checked
// afterwards is read from the receiver, the store, the probe and the SDK's call log once the
// thread has finished.
class HighSpeedTest : public ContinuousFixture
{
protected:
    // A network device of `pixels` values, read by the thread.
    void openNetworkDevice(int pixels = 8)
    {
        sdk->attachNetworkDevice("10.20.30.40", 8888, script("LX8840", "NET~NET0001", 400.0, pixels));
        manager->addTCPIPv4Device("LX8840", "10.20.30.40", 8888);
        QStringList keys;
        manager->openAllSpectrometers(keys);
        // The key is looked up by device kind in the manager's own list, so the tests do not
        // depend on how a key is put together.
        for (const QString &k : manager->getDeviceKeys())
            if (manager->getDeviceInfo(k).kind == SpectrometerKindNetwork)
                key = k;
        ASSERT_FALSE(key.isEmpty());
        index = manager->getDeviceInfo(key).deviceIndex;
        ASSERT_GT(index, 0);
        thread->setDeviceKey(key);
        // The count is set by hand because the thread reports a missing device when it is 0, as
        // SuperSpeedWithoutASpectrometerReportsNone shows.
        CollectThreadProbe::deviceCount(*thread).store(1);
        // Drops the calls made while opening, so the counts in the tests cover the measurement
        // alone.
        sdk->clearCallLog();
    }

    // Runs the task while this thread serves the hand-overs to the panels.
    void runServing(int task)
    {
        CollectThread *t = thread.get();
        t->setTask(task);
        // The thread is started from within the wait, so even a run that ends at once cannot emit
        // finished before waitQueued has been entered.
        ASSERT_TRUE(waitQueued(t, &QThread::finished, Ceiling, [t] { t->start(); })) << "the run did not end";
        // Frames posted to this thread may still be pending when the run ends; without draining
        // them the receiver could lack the last ones.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Counts stops for this device only, since openNetworkDevice cleared the log.
    int stops() const { return sdk->callCount("stopHighSpeedMeasure", index); }

    int index = -1;
};

} // namespace

// ---- the stand-in's measurement ------------------------------------------------------------------

TEST_F(HighSpeedTest, TheDeviceHandsOverTheFramesMadeSinceTheLastFetch)
{
    openNetworkDevice(4);
    int err = 0;
    zelsdk::tag_HIGH_SPEED_MEASURE_DATA block;
    sdk->getHighSpeedMeasureSpectrum(index, &err, &block);
    EXPECT_EQ(err, int(ZelSDKWrapper::ErrNotOpen)) << "no measurement started";
    EXPECT_EQ(block.frameCount, 0u);

    // At 1000 µs of integration the 30 ms sleep below makes about 30 frames. The lower bound of 25
    // leaves some slack, and the upper bound is only the block's capacity, because a sleep may
    // last longer than asked.
    sdk->setIntegrationTimeMicrosec(index, &err, 1000);
    sdk->startHighSpeedMeasure(index, &err, nullptr);
    ASSERT_EQ(err, 0);
    QThread::msleep(30);
    sdk->getHighSpeedMeasureSpectrum(index, &err, &block);
    ASSERT_EQ(err, 0);
    // One frame per millisecond of integration.
    EXPECT_GE(block.frameCount, 25u);
    EXPECT_LE(block.frameCount, uint32_t(ZelSimDevice::MaxBlockFrames));
    for (uint32_t k = 1; k < block.frameCount; ++k) {
        // The cast keeps the comparison right when the 16-bit counter wraps: after 65535 comes 0,
        // while the plain int sum would be 65536.
        EXPECT_EQ(block.frames[k].firstFrameNumber, uint16_t(block.frames[k - 1].firstFrameNumber + 1));
        EXPECT_EQ(block.frames[k].secondFrameNumber, uint16_t(block.frames[k].firstFrameNumber + 1));
        EXPECT_EQ(block.frames[k].timeStamp - block.frames[k - 1].timeStamp, 1000) << "µs apart";
        ASSERT_NE(block.frames[k].spectrum, nullptr);
    }

    // Scripted sizes, then a failed fetch that still hands over a frame.
    sdk->queueHighSpeedBlocks(index, {7, 0});
    sdk->getHighSpeedMeasureSpectrum(index, &err, &block);
    EXPECT_EQ(block.frameCount, 7u);
    sdk->getHighSpeedMeasureSpectrum(index, &err, &block);
    EXPECT_EQ(block.frameCount, 0u);
    sdk->failNext(index, "getHighSpeedMeasureSpectrum", ZelSDKWrapper::ErrTimeout);
    // Even with a scripted size of 0 the failing fetch returns one frame, so a reader must look at
    // the error before it trusts frameCount.
    sdk->queueHighSpeedBlocks(index, {0});
    sdk->getHighSpeedMeasureSpectrum(index, &err, &block);
    EXPECT_EQ(err, int(ZelSDKWrapper::ErrTimeout));
    EXPECT_EQ(block.frameCount, 1u);

    sdk->stopHighSpeedMeasure(index, &err);
    EXPECT_EQ(stops(), 1);
    // After the stop a fetch gives the same error as before the start.
    sdk->getHighSpeedMeasureSpectrum(index, &err, &block);
    EXPECT_EQ(err, int(ZelSDKWrapper::ErrNotOpen));
}

// ---- super speed over the network ---------------------------------------------------------------

TEST_F(HighSpeedTest, SuperSpeedStoresBlocksUntilTheStoreIsFull)
{
    openNetworkDevice(8);
    // Three blocks of 7 make 21 frames for 20 slots. The store holds 7, then 14, and takes only
    // six of the last block, so frame 21 is dropped and the final spectrum is frame 20,
    // frames[19].
    sdk->queueFrames(index, numberedFrames(21, 8));
    sdk->queueHighSpeedBlocks(index, {7, 7, 7});
    store.startStore(20, 8);
    runServing(CollectThread::TaskSuperSpeed);

    const QVector<QVector<double>> frames = numberedFrames(20, 8);
    for (int slot = 0; slot < 20; ++slot)
        EXPECT_EQ(store.frameSlots[slot], frames[slot]) << "slot " << slot;
    EXPECT_EQ(store.nextSlot.load(), 20);
    // Consecutive numbers across slots 6 to 7 and 13 to 14 show that no frame is lost or doubled
    // where two blocks meet.
    for (int slot = 1; slot < 20; ++slot) {
        EXPECT_EQ(store.slotNumbers[slot].first, uint16_t(store.slotNumbers[slot - 1].first + 1));
        EXPECT_EQ(store.slotNumbers[slot].second, uint16_t(store.slotNumbers[slot].first + 1));
    }
    EXPECT_EQ(sdk->callCount("startHighSpeedMeasure", index), 1);
    EXPECT_EQ(stops(), 1);
    EXPECT_EQ(store.panelCallCount("start"), 1);
    EXPECT_EQ(store.panelCallCount("finish"), 1);
    ASSERT_EQ(receiver.frames.size(), 1);
    EXPECT_EQ(receiver.frames[0].code, SpectrumCodeFinal);
    EXPECT_EQ(receiver.frames[0].spectrum, frames[19]);
    EXPECT_EQ(receiver.frames[0].dark, QVector<double>(8, 0.0));
    EXPECT_EQ(receiver.frames[0].x.size(), 8);
    EXPECT_DOUBLE_EQ(receiver.frames[0].x[0], 400.0);
    EXPECT_TRUE(CollectThreadProbe::superSpeedFinished(*thread).load());
    // The finished run leaves the task and the store's state at single, so neither still says
    // super speed.
    EXPECT_EQ(CollectThreadProbe::taskType(*thread).load(), int(CollectThread::TaskSingle));
    EXPECT_EQ(store.state.load(), int(COLLECT_SINGLE));
    EXPECT_EQ(priority.raises.load(), 1);
    EXPECT_EQ(priority.restores.load(), 1);
}

TEST_F(HighSpeedTest, SuperSpeedShowsEveryTwoThousandthFrameAndHandsReadTimesPerBlock)
{
    openNetworkDevice(8);
    // The stored totals after each block are 499, 999, 2000, 3000 and 4000. The third lands
    // exactly on 2000, which triggers the display, and the first two end on place 499 of a group
    // of 500, which hands over the read times.
    sdk->queueHighSpeedBlocks(index, {499, 500, 1001, 1000, 1000});
    store.startStore(4000, 8);
    store.efficiencyIndex.store(1);
    runServing(CollectThread::TaskSuperSpeed);

    EXPECT_EQ(store.nextSlot.load(), 4000);
    // 2000 stored frames after the third block: shown; the full store ends the run.
    QVector<int> codes;
    for (const FrameReceiver::Frame &f : receiver.frames)
        codes << f.code;
    EXPECT_EQ(codes, (QVector<int> {SpectrumCodeFrame, SpectrumCodeFinal}));
    QVector<int> handedAt;
    for (const ContinuousHost::Call &c : store.panelCalls()) {
        if (c.what != "times")
            continue;
        handedAt << c.indexAtCall;
        ASSERT_EQ(c.times.size(), 500);
        EXPECT_GT(c.times[499], 0.0) << "the block's bus time";
    }
    // One bus time per block: only blocks ending at 499 or 999 (mod 500) fill the last place.
    EXPECT_EQ(handedAt, (QVector<int> {499, 999}));
}

TEST_F(HighSpeedTest, SuperSpeedThatCannotStartFinishesThePanelsRun)
{
    openNetworkDevice(8);
    // The failure is armed after openNetworkDevice, so it meets the start made by the run.
    sdk->failNext(index, "startHighSpeedMeasure", ZelSDKWrapper::ErrTimeout);
    store.startStore(20, 8);
    runServing(CollectThread::TaskSuperSpeed);

    EXPECT_EQ(sdk->callCount("getHighSpeedMeasureSpectrum", index), 0);
    EXPECT_EQ(store.panelCallCount("start"), 0);
    // The panel gets its finish although it never got a start, so a caller waiting for the end of
    // the run is not left waiting.
    EXPECT_EQ(store.panelCallCount("finish"), 1);
    EXPECT_EQ(store.tips(), QStringList {QString::fromUtf8("无法访问光谱仪[%1],请尝试重新连接。/300").arg(key)});
    EXPECT_TRUE(CollectThreadProbe::superSpeedFinished(*thread).load());
    EXPECT_EQ(receiver.noDevice, 1);
    EXPECT_TRUE(receiver.frames.isEmpty());
    // Comparing the two counts, not fixed numbers, accepts a failure before or after the priority
    // is raised, as long as the two balance.
    EXPECT_EQ(priority.raises.load(), priority.restores.load());
    EXPECT_FALSE(priority.raised.load());
}

TEST_F(HighSpeedTest, SuperSpeedOnAFailedBlockKeepsWhatWasStored)
{
    openNetworkDevice(8);
    sdk->queueFrames(index, numberedFrames(10, 8));
    sdk->queueHighSpeedBlocks(index, {5, 5});
    // Local copies, because the lambda captures by value and cannot name the fixture's members
    // without capturing this.
    ZelSDKWrapper *s = sdk;
    const int i = index;
    // Arming the failure once five frames are stored lets the first fetch succeed and hits the
    // second. Armed before the run, it would hit the first block and leave nothing stored.
    store.onIndex = [s, i](int stored) {
        if (stored == 5)
            s->failNext(i, "getHighSpeedMeasureSpectrum", ZelSDKWrapper::ErrTimeout);
    };
    store.startStore(20, 8);
    runServing(CollectThread::TaskSuperSpeed);

    const QVector<QVector<double>> frames = numberedFrames(5, 8);
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(store.frameSlots[slot], frames[slot]);
    EXPECT_EQ(store.frameSlots[5], QVector<double>(8, 0.0)) << "the failed block is not stored";
    EXPECT_EQ(store.nextSlot.load(), 5);
    EXPECT_EQ(store.panelCallCount("finish"), 1);
    // Unlike a read error in continuous collection, a failed block here still stops the
    // measurement.
    EXPECT_EQ(stops(), 1);
    EXPECT_EQ(store.tips(), QStringList {QString::fromUtf8("获取光谱失败:11/500")});
    ASSERT_EQ(receiver.frames.size(), 1);
    // The final frame repeats the last one stored, frame 5, not anything from the failed block.
    EXPECT_EQ(receiver.frames[0].spectrum, frames[4]);
    EXPECT_TRUE(CollectThreadProbe::superSpeedFinished(*thread).load());
    EXPECT_FALSE(priority.raised.load());
}

TEST_F(HighSpeedTest, SuperSpeedEndedByATaskChangeStopsTheMeasurementWithoutFinish)
{
    openNetworkDevice(8);
    sdk->queueHighSpeedBlocks(index, {3, 3, 3});
    CollectThread *t = thread.get();
    // Two blocks of 3 bring the store to 6, where the task is cleared; the third scripted block
    // must not reach the store.
    store.onIndex = [t](int stored) {
        if (stored == 6)
            t->setTask(0);
    };
    store.startStore(20, 8);
    runServing(CollectThread::TaskSuperSpeed);

    EXPECT_EQ(store.nextSlot.load(), 6);
    // Finish belongs to a full store or a failure; a run ended by a task change stops the device
    // but does not report finish to the panel.
    EXPECT_EQ(store.panelCallCount("finish"), 0);
    EXPECT_EQ(stops(), 1);
    ASSERT_EQ(receiver.frames.size(), 1);
    EXPECT_EQ(receiver.frames[0].code, SpectrumCodeFinal);
    EXPECT_EQ(receiver.frames[0].spectrum, QVector<double>(8, 0.0));
    EXPECT_TRUE(CollectThreadProbe::superSpeedFinished(*thread).load());
}

TEST_F(HighSpeedTest, SuperSpeedWithoutASpectrometerReportsNone)
{
    openNetworkDevice(8);
    // Overrides the count of 1 set by openNetworkDevice; the run must then end before any
    // measurement is started.
    CollectThreadProbe::deviceCount(*thread).store(0);
    store.startStore(5, 8);
    runServing(CollectThread::TaskSuperSpeed);
    EXPECT_EQ(receiver.noDevice, 1);
    EXPECT_TRUE(receiver.frames.isEmpty());
    EXPECT_EQ(sdk->callCount("startHighSpeedMeasure"), 0);
}

// ---- high-speed continuous collection -----------------------------------------------------------

TEST_F(HighSpeedTest, FreeRunShowsEachBlocksLastFrameAndQueuesEveryFrame)
{
    openNetworkDevice(4);
    sdk->queueFrames(index, numberedFrames(9, 4));
    sdk->queueHighSpeedBlocks(index, {3, 3, 3});
    store.trigger.store(TriggerHighSpeed);
    store.saving.store(true);
    stopAfterFrames(3);
    runServing(CollectThread::TaskContinuous);

    // Code 2 marks the frames shown during the run and code 1 the one at its end, which repeats
    // the last shown value, 9.
    EXPECT_EQ(receiver.firstValues(2), (QVector<double> {3, 6, 9}));
    EXPECT_EQ(receiver.firstValues(1), (QVector<double> {9}));
    const QList<QVector<double>> queued = store.queuedSpectra();
    const QList<qint64> stamps = store.queuedStamps();
    ASSERT_EQ(queued.size(), 9);
    ASSERT_EQ(stamps.size(), 9);
    // Display takes one frame per block, but with saving on all nine are queued. Strictly rising
    // stamps rule out one shared stamp for the three frames of a block.
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(queued[k], numberedFrames(1, 4, k + 1).first());
        if (k > 0) {
            EXPECT_GT(stamps[k], stamps[k - 1]) << "the device's own stamps, in order";
        }
    }
    EXPECT_EQ(sdk->callCount("startHighSpeedMeasure", index), 1);
    EXPECT_EQ(stops(), 1);
    EXPECT_EQ(CollectThreadProbe::frameNumbers(*thread)[1].load(), uint16_t(CollectThreadProbe::frameNumbers(*thread)[0].load() + 1));
    // Super speed raises and restores the priority once; continuous collection leaves it alone.
    EXPECT_EQ(priority.raises.load(), 0) << "no priority change";
}

TEST_F(HighSpeedTest, ExternalTriggerModeThinsTheDisplay)
{
    openNetworkDevice(4);
    // Only the high-speed modes reach this loop; of them the external one thins the display.
    for (int mode : {int(TriggerHighSpeedExternal)}) {
        SCOPED_TRACE(mode);
        receiver.frames.clear();
        store.clearQueue();
        sdk->queueFrames(index, numberedFrames(12, 4));
        sdk->queueHighSpeedBlocks(index, {4, 4, 4});
        store.trigger.store(mode);
        store.saving.store(true);
        CollectThreadProbe::displayEveryNFrames(*thread).store(5);
        CollectThread *t = thread.get();
        // Only one frame is displayed before the end, so the run is ended by the number of queued
        // frames: 12 means all three blocks were saved.
        store.onQueued = [t](int n) {
            if (n == 12)
                t->setTask(0);
        };
        runServing(CollectThread::TaskContinuous);
        store.onQueued = nullptr;
        // The count grows by frame: 8 > 5 after the second block shows it, then it starts again.
        EXPECT_EQ(receiver.firstValues(2), (QVector<double> {8}));
        // The third block brings the restarted count to 4, not above 5, so frame 12 is not
        // displayed; it still comes as the final frame, and thinning does not touch the queue.
        EXPECT_EQ(receiver.firstValues(1), (QVector<double> {12}));
        EXPECT_EQ(store.queuedSpectra().size(), 12);
    }
}

TEST_F(HighSpeedTest, AStartFailureReportsAndEmitsZeros)
{
    openNetworkDevice(4);
    sdk->failNext(index, "startHighSpeedMeasure", ZelSDKWrapper::ErrTimeout);
    store.trigger.store(TriggerHighSpeed);
    runServing(CollectThread::TaskContinuous);
    EXPECT_EQ(store.tips(), QStringList {QString::fromUtf8("无法访问光谱仪[%1],请尝试重新连接。/300").arg(key)});
    EXPECT_EQ(receiver.noDevice, 1);
    // A failed start in super speed emits no frame at all; here one final frame of zeros, as long
    // as the device's 4 pixels, is expected.
    ASSERT_EQ(receiver.frames.size(), 1);
    EXPECT_EQ(receiver.frames[0].code, SpectrumCodeFinal);
    EXPECT_EQ(receiver.frames[0].spectrum, QVector<double>(4, 0.0));
    EXPECT_EQ(sdk->callCount("getHighSpeedMeasureSpectrum", index), 0);
}

TEST_F(HighSpeedTest, AReadErrorEndsWithoutAFinalFrame)
{
    openNetworkDevice(4);
    sdk->queueFrames(index, numberedFrames(6, 4));
    sdk->queueHighSpeedBlocks(index, {3, 3});
    store.trigger.store(TriggerHighSpeed);
    ZelSDKWrapper *s = sdk;
    const int i = index;
    // Block 1's shown frame has the first value 3, so its emission arms the failure for the second
    // fetch, and frame 6 is never shown.
    onEmission([s, i](int code, double first) {
        if (code == 2 && first == 3.0)
            s->failNext(i, "getHighSpeedMeasureSpectrum", ZelSDKWrapper::ErrTimeout);
    });
    runServing(CollectThread::TaskContinuous);
    EXPECT_EQ(receiver.firstValues(2), (QVector<double> {3}));
    EXPECT_TRUE(receiver.firstValues(1).isEmpty());
    EXPECT_EQ(receiver.noDevice, 1);
    EXPECT_EQ(store.tips(), QStringList {QString::fromUtf8("获取光谱失败:11/500")});
    EXPECT_EQ(stops(), 0) << "the measurement is left as it is";
}

TEST_F(HighSpeedTest, ADarkRequestTakesTheNextBlocksLastFrame)
{
    openNetworkDevice(4);
    sdk->queueFrames(index, numberedFrames(9, 4));
    sdk->queueHighSpeedBlocks(index, {3, 3, 3});
    store.trigger.store(TriggerHighSpeed);
    CollectThread *t = thread.get();
    // The request is made while the continuous run is going on and does not end it: two more
    // blocks are shown afterwards.
    onEmission([t](int code, double first) {
        if (code == 2 && first == 3.0)
            t->setTask(CollectThread::TaskDarkNextFrame);
    });
    stopAfterFrames(3);
    runServing(CollectThread::TaskContinuous);
    // The request arrives with block 1's frame; block 2's frame closes the shutter, block 3's is the dark.
    const QVector<double> frame9 = numberedFrames(1, 4, 9).first();
    EXPECT_EQ(thread->getDarkSpectrum(), frame9);
    // Three shown frames and the final one. Index 1 is block 2, still with the zero dark; index 2
    // is block 3, which carries the new dark and is emitted with its spectrum unchanged, without
    // the dark subtracted.
    ASSERT_EQ(receiver.frames.size(), 4);
    EXPECT_EQ(receiver.frames[1].dark, QVector<double>(4, 0.0));
    EXPECT_EQ(receiver.frames[2].dark, frame9);
    EXPECT_EQ(receiver.frames[2].spectrum, frame9);
}

TEST_F(HighSpeedTest, AFullFrameStoreStopsTheMeasurementBeforeTheFinalFrame)
{
    openNetworkDevice(4);
    sdk->queueFrames(index, numberedFrames(9, 4));
    sdk->queueHighSpeedBlocks(index, {3, 3, 3});
    store.trigger.store(TriggerHighSpeed);
    // Nothing in the test clears the task; the two full slots end the run. They are filled by
    // frames 3 and 6, and the final frame is 9, so a third block is still read after the store is
    // full.
    store.startStore(2, 4);
    runServing(CollectThread::TaskContinuous);
    // One slot per block: the blocks' last frames.
    EXPECT_EQ(store.frameSlots[0], numberedFrames(1, 4, 3).first());
    EXPECT_EQ(store.frameSlots[1], numberedFrames(1, 4, 6).first());
    EXPECT_EQ(stops(), 1);
    EXPECT_EQ(receiver.firstValues(1), (QVector<double> {9}));
}
