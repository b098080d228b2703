/*
 * Runs the super-speed task of CollectThread against a simulated device and checks the slots it
 * fills, the calls it makes to the panels, the frame it emits at the end and the state it leaves
 * behind. A test first calls prepare, or opens the device and starts the store itself, and then
 * calls runServing, which returns after the thread has ended and its queued events are delivered.
 * To step into a run halfway, a test sets store.onIndex beforehand; the hook gets the number of
 * the frame about to be read, counted from 1. The fixture's sdk, store, receiver and priority
 * objects record what happened.
 */
#include "ContinuousFixture.h"
#include "CollectThreadProbe.h"

#include "QueuedWait.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>

namespace {

// Bounds the wait for the thread, so that a run that hangs fails its test instead of blocking the
// program.
constexpr int Ceiling = 60000;

class SuperSpeedTest : public ContinuousFixture
{
protected:
    // A USB device of `pixels` values read by the super-speed task into a fresh
    // store of `slotCount` slots of the same width.
    void prepare(int slotCount, int pixels = 8, int frames = 0)
    {
        openDevice(pixels);
        // With frames left at 0 nothing is queued and the device still answers each read, which is
        // how 1600 slots can be filled. Tests that compare spectra queue numbered frames, so that
        // each slot has a known content.
        if (frames > 0)
            sdk->queueFrames(0, numberedFrames(frames, pixels));
        store.startStore(slotCount, pixels);
    }

    // Runs the task while this thread keeps serving the hand-overs to the panels.
    void runServing()
    {
        CollectThread *t = thread.get();
        // The task has to be chosen before the thread starts, since the run works on the task it
        // finds.
        t->setTask(CollectThread::TaskSuperSpeed);
        // The start is passed as a callable so that the wait can begin listening for finished
        // first; a short run could otherwise end unnoticed. ASSERT_TRUE also needs this helper to
        // return void.
        ASSERT_TRUE(waitQueued(t, &QThread::finished, Ceiling, [t] { t->start(); })) << "the run did not end";
        // Calls and signals the thread posted just before it ended may still lie in this thread's
        // queue. They must be delivered before a test looks at the receiver or the panel calls.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // A run uses one of two read calls, depending on whether frame numbers are appended, so the
    // sum counts the reads in both modes.
    int reads() const
    {
        return sdk->callCount("getFormattedSpectrum") + sdk->callCount("getFormattedAppendFrameNumberSpectrum");
    }

    // Holds for a run however it ends: full store, panel stop, task change or failed read. The
    // priority is raised once and given back once; a way out that skipped the restore would leave
    // raised set.
    void expectPriorityBack()
    {
        EXPECT_EQ(priority.raises.load(), 1);
        EXPECT_EQ(priority.restores.load(), 1);
        EXPECT_FALSE(priority.raised.load());
    }
};

} // namespace

TEST_F(SuperSpeedTest, FillsEverySlotOfTheStoreAndEndsTheRun)
{
    // Twelve frames are queued for ten slots, so the ten reads expected below show that the full
    // store ends the run and not an empty queue.
    prepare(10, 8, 12);
    runServing();

    EXPECT_EQ(reads(), 10);
    const QVector<QVector<double>> frames = numberedFrames(10, 8);
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(store.frameSlots[slot], frames[slot]) << "slot " << slot;
    EXPECT_EQ(store.nextSlot.load(), 10);
    EXPECT_EQ(store.panelCallCount("start"), 1);
    EXPECT_EQ(store.panelCallCount("finish"), 1);
    EXPECT_EQ(store.panelCallCount("times"), 0);
    for (const ContinuousHost::Call &c : store.panelCalls())
        EXPECT_EQ(c.thread, QCoreApplication::instance()->thread()) << c.what.toStdString();
    // The run emits a single frame however many it stored: the last one, frames[9], with a dark of
    // zeros.
    ASSERT_EQ(receiver.frames.size(), 1);
    EXPECT_EQ(receiver.frames[0].code, SpectrumCodeFinal);
    EXPECT_EQ(receiver.frames[0].spectrum, frames[9]);
    EXPECT_EQ(receiver.frames[0].dark, QVector<double>(8, 0.0));
    EXPECT_EQ(receiver.frames[0].x.size(), 8);
    EXPECT_TRUE(CollectThreadProbe::superSpeedFinished(*thread).load());
    // After the run the thread and the store are both back in the single state.
    EXPECT_EQ(CollectThreadProbe::taskType(*thread).load(), int(CollectThread::TaskSingle));
    EXPECT_EQ(store.state.load(), int(COLLECT_SINGLE));
    expectPriorityBack();
}

TEST_F(SuperSpeedTest, HandsEveryFiveHundredReadTimesToTheEfficiencyPlot)
{
    prepare(1600, 8);
    store.efficiencyIndex.store(1);
    runServing();

    EXPECT_EQ(store.nextSlot.load(), 1600);
    QVector<int> handedAt;
    for (const ContinuousHost::Call &c : store.panelCalls()) {
        if (c.what != "times")
            continue;
        // The index the store had when the block arrived: the number of the frame just read.
        handedAt << c.indexAtCall;
        // Fatal, because the loop below indexes 500 places.
        ASSERT_EQ(c.times.size(), 500);
        // The stand-in's bus time of an 8-value read: 2 µs + 0.05 µs a value. Frame f
        // writes place f mod 500, so place 0 of the first block has no frame yet.
        for (int k = 0; k < 500; ++k) {
            const double expected = (handedAt.size() == 1 && k == 0) ? 0.0 : (2.0 + 0.05 * 8) / 1000.0;
            EXPECT_DOUBLE_EQ(c.times[k], expected) << "block " << handedAt.size() << " place " << k;
        }
        EXPECT_EQ(c.thread, QCoreApplication::instance()->thread());
    }
    // Frames 1 to 499 make the first block, 500 to 999 the second and 1000 to 1499 the third. The
    // frames from 1500 to 1600 do not complete a block and are not handed over.
    EXPECT_EQ(handedAt, (QVector<int> { 499, 999, 1499 }));
    expectPriorityBack();
}

TEST_F(SuperSpeedTest, APanelStopStoresTheFrameInHandAndEmitsIt)
{
    prepare(10, 8, 10);
    ContinuousHost *host = &store;
    // The stop arrives when frame 4 is announced, before it is read. That frame is still read and
    // stored, which gives four reads, slots 0 to 3 filled and nextSlot at 4.
    store.onIndex = [host](int index) {
        if (index == 4)
            host->storeState.store(2);
    };
    runServing();

    const QVector<QVector<double>> frames = numberedFrames(4, 8);
    EXPECT_EQ(reads(), 4);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(store.frameSlots[slot], frames[slot]);
    EXPECT_EQ(store.frameSlots[4], QVector<double>(8, 0.0));
    EXPECT_EQ(store.nextSlot.load(), 4);
    EXPECT_EQ(store.panelCallCount("finish"), 1);
    ASSERT_EQ(receiver.frames.size(), 1);
    EXPECT_EQ(receiver.frames[0].spectrum, frames[3]);
    expectPriorityBack();
}

TEST_F(SuperSpeedTest, ATaskChangeEndsWithZerosAndNoFinish)
{
    prepare(10, 8, 10);
    CollectThread *t = thread.get();
    store.onIndex = [t](int index) {
        if (index == 5)
            t->setTask(0);
    };
    runServing();

    EXPECT_EQ(store.panelCallCount("start"), 1);
    // Unlike a panel stop, a task change does not call finish, and the emitted spectrum is zeros
    // although frames had been read by then.
    EXPECT_EQ(store.panelCallCount("finish"), 0);
    ASSERT_EQ(receiver.frames.size(), 1);
    EXPECT_EQ(receiver.frames[0].code, SpectrumCodeFinal);
    EXPECT_EQ(receiver.frames[0].spectrum, QVector<double>(8, 0.0));
    EXPECT_TRUE(CollectThreadProbe::superSpeedFinished(*thread).load());
    expectPriorityBack();
}

TEST_F(SuperSpeedTest, AppendedFrameNumbersGoWithTheirSlots)
{
    prepare(6, 8);
    CollectThreadProbe::appendsFrameNumbers(*thread).store(true);
    runServing();

    EXPECT_EQ(sdk->callCount("getFormattedAppendFrameNumberSpectrum"), 6);
    EXPECT_EQ(sdk->callCount("getFormattedSpectrum"), 0);
    // The number the device starts with is not fixed, so the later slots are compared with what
    // slot 0 got.
    const uint16_t first = store.slotNumbers[0].first;
    for (int slot = 0; slot < 6; ++slot) {
        // The sum is computed as int, so the cast is needed for numbers that wrap: with first at
        // 65535, slot 1 must hold 0. The second number of a slot equals the first number of the
        // next.
        EXPECT_EQ(store.slotNumbers[slot].first, uint16_t(first + slot)) << slot;
        EXPECT_EQ(store.slotNumbers[slot].second, uint16_t(first + slot + 1)) << slot;
    }
}

TEST_F(SuperSpeedTest, AFailedReadEndsTheRunWithTheFramesStoredSoFar)
{
    prepare(10, 8, 10);
    ZelSDKWrapper *s = sdk;
    // The failure is armed when frame 4 is announced, so the fourth read fails and slots 0 to 2
    // hold the frames before it.
    store.onIndex = [s](int index) {
        if (index == 4)
            s->failNext(0, "getFormattedSpectrum", ZelSDKWrapper::ErrTimeout);
    };
    runServing();

    const QVector<QVector<double>> frames = numberedFrames(3, 8);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(store.frameSlots[slot], frames[slot]);
    // The failed frame is not stored.
    EXPECT_EQ(store.frameSlots[3], QVector<double>(8, 0.0));
    // The index counts the failed frame too, so it is one above the three frames stored.
    EXPECT_EQ(store.nextSlot.load(), 4);
    EXPECT_EQ(store.panelCallCount("finish"), 1);
    EXPECT_EQ(store.tips(), QStringList { "获取光谱失败:11/500" });
    ASSERT_EQ(receiver.frames.size(), 1);
    EXPECT_EQ(receiver.frames[0].code, SpectrumCodeFinal);
    EXPECT_EQ(receiver.frames[0].spectrum, frames[2]);
    EXPECT_TRUE(CollectThreadProbe::superSpeedFinished(*thread).load());
    EXPECT_EQ(CollectThreadProbe::taskType(*thread).load(), int(CollectThread::TaskSingle));
    expectPriorityBack();
}

TEST_F(SuperSpeedTest, ReadsTheDeviceOfTheSelectedRecordWhateverThePanelsListPosition)
{
    openUsb(3, script("SIM2048", "SIB~USB0003", 500.0, 8));
    prepare(3, 8);
    // value(0) gives an empty string when no key matches, which the next line turns into a
    // failure.
    const QString other = manager->getDeviceKeys().filter("USB0003").value(0);
    ASSERT_FALSE(other.isEmpty());
    thread->setDeviceKey(other);
    // The key names device 3 while the list position says 0, so the reads show which of the two
    // the run follows.
    CollectThreadProbe::deviceIndex(*thread).store(0);
    // Forgets the calls made while the devices were opened, so the counts below belong to the run
    // alone.
    sdk->clearCallLog();
    runServing();

    EXPECT_EQ(sdk->callCount("getFormattedSpectrum", 3), 3);
    EXPECT_EQ(sdk->callCount("getFormattedSpectrum", 0), 0);
}

TEST_F(SuperSpeedTest, FramesOfAnotherLengthKeepTheSlotWidth)
{
    struct Case
    {
        int width;
        int pixels;
        QVector<double> expected;
    };
    // Frame 1 of 8 values: 1, 1.5, ... 4.5.
    const QVector<Case> cases = { { 5, 8, { 1.0, 1.5, 2.0, 2.5, 3.0 } },
                                  { 10, 8, { 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 0.0, 0.0 } },
                                  { 8, 8, { 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5 } } };
    openDevice(8);
    // The same thread is started again for each case. Each round gets a new one-slot store and one
    // queued frame, so no frame is left over for the next; longer frames are cut and shorter ones
    // filled up with zeros.
    for (const Case &c : cases) {
        store.startStore(1, c.width);
        sdk->queueFrames(0, numberedFrames(1, c.pixels));
        runServing();
        EXPECT_EQ(store.frameSlots[0], c.expected) << "width " << c.width;
    }
}

TEST_F(SuperSpeedTest, NoSpectrometerIsReportedAndNothingRuns)
{
    openDevice(8);
    // The device stays open and just the thread's count says there is none. The run must end
    // before it raises the priority, which is why expectPriorityBack is not used here.
    CollectThreadProbe::deviceCount(*thread).store(0);
    store.startStore(3, 8);
    runServing();
    EXPECT_EQ(receiver.noDevice, 1);
    EXPECT_TRUE(receiver.frames.isEmpty());
    EXPECT_EQ(reads(), 0);
    EXPECT_EQ(store.panelCallCount("start"), 0);
    EXPECT_EQ(priority.raises.load(), 0);
}
