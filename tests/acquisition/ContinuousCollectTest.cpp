// The plain continuous loop, with joint control, and the loop whose light
// source fires through the trigger mode, on a real thread over the simulated SDK.
#include "ContinuousFixture.h"
#include "CollectThreadProbe.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

#include <thread>

namespace {
// The clock stamps are in nanoseconds and the intervals in milliseconds: 250 becomes 250 * 1000000
// before the two are compared.
constexpr qint64 Ms = 1000000;
const QStringList ReadMethods { "getFormattedSpectrum" };
} // namespace

// Gives these tests a suite of their own. Each test starts with a fresh fixture, but the runs
// inside one test share its thread, store and receiver, so the loops below reset what the previous
// run left.
class ContinuousCollectTest : public ContinuousFixture
{
};

TEST_F(ContinuousCollectTest, PacingKeepsTheIntervalFromTheEndOfOneReadToTheStartOfTheNext)
{
    openDevice();
    // With 0 the check only asks that the reads do not go backwards in time; with 250 each read
    // must start at least 250 ms after the one before it.
    for (unsigned int interval : { 0u, 250u }) {
        SCOPED_TRACE(interval);
        receiver.frames.clear();
        sdk->clearCallLog();
        sdk->queueFrames(0, numberedFrames(6, 8));
        // Taken before the thread starts. The first read must carry exactly this fake time, so a
        // wait placed before the first read would fail the test.
        const qint64 start = timing.nowNs();
        CollectThreadProbe::frameIntervalMs(*thread).store(interval);
        stopAfterFrames(6);
        runToEnd();
        // Removes the slot of stopAfterFrames, whose count has already reached 6 and would end the
        // next run at its first frame. Only slots with the thread as context go; the receiver's
        // own connection stays.
        QObject::disconnect(thread.get(), &CollectThread::singleSpecFinished, thread.get(), nullptr);

        QVector<qint64> stamps;
        const QStringList reads = sdkCalls(ReadMethods, &stamps);
        ASSERT_EQ(reads.size(), 6);
        // Reads take no time on the fake clock: each starts where the previous ended.
        qint64 previous = -1;
        for (qint64 stamp : stamps) {
            const qint64 at = timing.fakeAt(stamp);
            if (previous < 0)
                EXPECT_EQ(at, start) << "the first frame is read at once";
            else
                EXPECT_GE(at - previous, qint64(interval) * Ms);
            previous = at;
        }
        // Six frames go out with code 2, and the last one goes out once more with code 1 when the
        // loop ends.
        ASSERT_EQ(receiver.frames.size(), 7);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(receiver.frames[i].code, 2);
        EXPECT_EQ(receiver.frames.last().code, 1) << "the last frame is the result";
        for (const FrameReceiver::Frame &frame : receiver.frames)
            EXPECT_EQ(frame.thread, QThread::currentThread()) << "queued to the receiver's thread";
        // A raise without its restore would leave the thread at the higher priority. The totals
        // run on over both intervals, which is why the check after the loop expects 2.
        EXPECT_EQ(priority.raises.load(), priority.restores.load());
        EXPECT_FALSE(priority.raised.load());
    }
    EXPECT_EQ(priority.raises.load(), 2);
}

TEST_F(ContinuousCollectTest, ExternalTriggerShowsEveryFrameAfterTheSetCountOrElevenSeconds)
{
    struct Case
    {
        int every;
        unsigned int intervalMs;
        int frames;
        QVector<double> shown;
    };
    // A count of 200 skips 200 frames and shows the next: 201, then 402, while 603 lies beyond the
    // 450 read. With 65535 the count is not reached in 25 frames; frame 1 is read at 0 s, so 11 s
    // are over at frame 12 and again at frame 23.
    const Case cases[] = {
        { 0, 0, 5, { 1, 2, 3, 4, 5 } },
        { 200, 0, 450, { 201, 402 } },
        // 1 s per frame on the fake clock: the 11-second rule alone shows frames.
        { 65535, 1000, 25, { 12, 23 } },
    };
    openDevice(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.every);
        receiver.frames.clear();
        // Also restarts the count of appends, so that n below starts at 1 again and the stop comes
        // at this case's own last frame.
        store.clearQueue();
        sdk->queueFrames(0, numberedFrames(c.frames, 4));
        store.trigger.store(2);
        store.saving.store(true);
        CollectThreadProbe::displayEveryNFrames(*thread).store(uint16_t(c.every));
        CollectThreadProbe::frameIntervalMs(*thread).store(c.intervalMs);
        CollectThread *t = thread.get();
        const int stopAt = c.frames;
        // The run is stopped by the number of frames queued. stopAfterFrames would not do here, as
        // it counts the frames shown, and those are just a few of the frames read.
        store.onQueued = [t, stopAt](int n) {
            if (n == stopAt)
                t->setTask(0);
        };
        // The queue's stamps are wall-clock milliseconds, even where the pacing runs on the fake
        // clock, so they are bounded by real times taken before and after the run.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        runToEnd();
        store.onQueued = nullptr;

        EXPECT_EQ(receiver.firstValues(2), c.shown);
        ASSERT_EQ(receiver.firstValues(1).size(), 1);
        EXPECT_EQ(receiver.firstValues(1).first(), double(c.frames)) << "the last frame read is the result";
        const QList<QVector<double>> queued = store.queuedSpectra();
        const QList<qint64> stamps = store.queuedStamps();
        ASSERT_EQ(queued.size(), c.frames) << "every frame is queued";
        ASSERT_EQ(stamps.size(), c.frames);
        for (int k = 0; k < queued.size(); ++k) {
            // Index k holds frame k + 1, because the numbering of the frames starts at 1.
            EXPECT_EQ(queued[k], numberedFrames(1, 4, k + 1).first());
            EXPECT_GE(stamps[k], before);
            EXPECT_LE(stamps[k], QDateTime::currentMSecsSinceEpoch());
        }
    }
}

TEST_F(ContinuousCollectTest, TriggerModesWithoutAnOutsideTriggerQueueNothing)
{
    openDevice(4);
    store.saving.store(true);
    // Saving is on for both modes, so the mode alone keeps the queue empty. The queue is not
    // cleared between the runs: a frame queued in the first would still be seen in the second.
    for (int mode : { 0, 4 }) {
        SCOPED_TRACE(mode);
        receiver.frames.clear();
        store.trigger.store(mode);
        sdk->queueFrames(0, numberedFrames(3, 4));
        stopAfterFrames(3);
        runToEnd();
        QObject::disconnect(thread.get(), &CollectThread::singleSpecFinished, thread.get(), nullptr);
        EXPECT_EQ(receiver.firstValues(2), (QVector<double> { 1, 2, 3 })) << "free run shows every frame";
        EXPECT_TRUE(store.queuedSpectra().isEmpty());
        EXPECT_TRUE(store.queuedStamps().isEmpty());
    }
}

TEST_F(ContinuousCollectTest, DarkRequestTakesTheNextFrameWithTheShutterClosed)
{
    openDevice(8);
    CollectThreadProbe::shutterInterface(*thread).store(1);
    // Five values do not fit the eight pixels, so the frames before the request must carry eight
    // zeros as their dark instead of these sevens.
    thread->setDarkSpectrum(QVector<double>(5, 7.0));  // another length: a zero dark
    sdk->queueFrames(0, numberedFrames(6, 8));
    CollectThread *t = thread.get();
    // Stays -1 if frame 4 never goes out. It is shared with the slot, which remains connected
    // after the test body has ended and its locals are gone.
    auto taskAfterDark = std::make_shared<int>(-1);
    // The slot runs in the loop's thread during the emission. The request made while frame 2 goes
    // out still lets read 3 pass with the shutter open, so frame 4 is the dark. By the time frame
    // 4 is emitted the task must already be continuous again.
    onEmission([t, taskAfterDark](int code, double first) {
        if (code == 2 && first == 2.0)
            t->setTask(CollectThread::TaskDarkNextFrame);
        if (code == 2 && first == 4.0)
            *taskAfterDark = CollectThreadProbe::taskType(*t).load();
    });
    stopAfterFrames(6);
    runToEnd();

    const QVector<double> frame4 = numberedFrames(1, 8, 4).first();
    EXPECT_EQ(receiver.firstValues(2), (QVector<double> { 1, 2, 3, 4, 5, 6 }));
    ASSERT_EQ(receiver.frames.size(), 7);
    // Index i holds frame i + 1. Frames 1 to 3 precede the dark; from index 3 on each emission
    // carries it, including the final one at index 6, which repeats frame 6.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(receiver.frames[i].dark, QVector<double>(8, 0.0)) << "frame " << i + 1;
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ(receiver.frames[i].dark, frame4) << "frame " << i + 1;
    EXPECT_EQ(receiver.frames[3].spectrum, frame4) << "the dark frame is shown against itself";
    EXPECT_EQ(thread->getDarkSpectrum(), frame4);
    EXPECT_EQ(*taskAfterDark, int(CollectThread::TaskContinuous));

    QStringList calls = sdkCalls({ "getFormattedSpectrum", "setGPIOX" });
    // The arguments of the reads do not matter here. Reducing each to one word leaves the order of
    // reads and pin changes to compare: level 1 just before the dark read, level 0 just after it.
    calls.replaceInStrings(QRegularExpression("^getFormattedSpectrum.*"), "read");
    EXPECT_EQ(calls, (QStringList { "read", "read", "read", "setGPIOX pin=1 level=1", "read",
                                    "setGPIOX pin=1 level=0", "read", "read" }));
    // One wait for each of the two pin changes. Both go through the fake clock, so the test itself
    // does not sleep.
    ASSERT_EQ(timing.waits().size(), 2);
    EXPECT_EQ(timing.waits()[0].ms, 200) << "the shutter moves";
}

TEST_F(ContinuousCollectTest, FramesArrivingWhileTheDevicePanelIsBusyAreDroppedButSaved)
{
    openDevice(4);
    store.trigger.store(2);
    store.saving.store(true);
    sdk->queueFrames(0, numberedFrames(8, 4));
    CollectThread *t = thread.get();
    ContinuousHost *host = &store;
    // The frame is queued before the loop looks at the busy flag. Setting the flag at append 3
    // therefore already drops frame 3 from the display, with 4 and 5 after it, and clearing it at
    // append 6 lets frame 6 through. Frame 8 is still shown although the stop is stored during its
    // append.
    store.onQueued = [t, host](int n) {
        if (n == 3)
            host->busy.store(true);
        if (n == 6)
            host->busy.store(false);
        if (n == 8)
            t->setTask(0);
    };
    runToEnd();
    EXPECT_EQ(receiver.firstValues(2), (QVector<double> { 1, 2, 6, 7, 8 }));
    EXPECT_EQ(receiver.firstValues(1), (QVector<double> { 8 }));
    EXPECT_EQ(store.queuedSpectra().size(), 8);
}

TEST_F(ContinuousCollectTest, FrameStoreFillsItsSlotsInOrderAndEndsTheRun)
{
    openDevice(4);
    store.startStore(1000, 4);
    // Trigger 2 with saving on would fill the fast-save queue in a run without a store; the last
    // check relies on both being set.
    store.trigger.store(2);
    store.saving.store(true);
    store.state.store(2);
    // One frame more than there are slots: read 1001 finds the index at 1000, is not stored and
    // ends the run. No stop is requested by the test, so a loop that missed the full store would
    // not end this way.
    sdk->queueFrames(0, numberedFrames(1001, 4));
    runToEnd();

    // Slot s holds frame s + 1. The assertion leaves the test at the first wrong slot instead of
    // reporting up to a thousand.
    for (int slot = 0; slot < 1000; ++slot)
        ASSERT_EQ(store.frameSlots[slot], numberedFrames(1, 4, slot + 1).first()) << "slot " << slot;
    EXPECT_EQ(store.nextSlot.load(), 1000);
    // While the store fills, one frame in 200 is shown, which gives 1000 / 200 = 5 frames.
    EXPECT_EQ(receiver.firstValues(2), (QVector<double> { 200, 400, 600, 800, 1000 }));
    EXPECT_EQ(receiver.firstValues(1), (QVector<double> { 1001 })) << "the 1001st read ends the run";
    EXPECT_EQ(CollectThreadProbe::taskType(*thread).load(), int(CollectThread::TaskSingle));
    EXPECT_EQ(store.state.load(), 1);
    EXPECT_EQ(priority.raises.load(), 1);
    EXPECT_EQ(priority.restores.load(), 1);
    EXPECT_TRUE(store.queuedSpectra().isEmpty()) << "the store replaces the fast-save queue";
}

TEST_F(ContinuousCollectTest, FrameStoreSubtractsAFittingDarkOnlyOutsideRawDisplay)
{
    const QVector<double> dark { 0.5, 1.0, 1.5, 2.0 };
    struct Case
    {
        int display;
        QVector<double> stored;
        bool subtracted;
    };
    // Display 1 keeps the frames as read even with a fitting dark. Display 2 subtracts the dark,
    // but only if its length matches: three values against four pixels leave the frame unchanged.
    const Case cases[] = { { 1, dark, false }, { 2, dark, true }, { 2, QVector<double>(3, 1.0), false } };
    openDevice(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.display);
        store.display.store(c.display);
        thread->setDarkSpectrum(c.stored);
        store.startStore(3, 4);
        sdk->queueFrames(0, numberedFrames(4, 4));
        runToEnd();
        for (int slot = 0; slot < 3; ++slot) {
            // With the dark subtracted, slot 0 holds {1, 1.5, 2, 2.5} - {0.5, 1, 1.5, 2}, which is
            // 0.5 at each pixel; slot 1 holds 1.5 throughout.
            QVector<double> expected = numberedFrames(1, 4, slot + 1).first();
            if (c.subtracted)
                for (int i = 0; i < 4; ++i)
                    expected[i] -= dark[i];
            EXPECT_EQ(store.frameSlots[slot], expected) << "slot " << slot;
        }
    }
}

TEST_F(ContinuousCollectTest, FrameStoreSlotsKeepWhatFitsOfAFrameOfAnotherLength)
{
    openDevice(4);
    for (int width : { 3, 6 }) {
        SCOPED_TRACE(width);
        clearLog();
        store.startStore(2, width);
        // startStore leaves zeros in the slots. Overwriting them with -7 proves that the zeros
        // after a short frame were written by the loop and not simply left there.
        for (QVector<double> &slot : store.frameSlots)
            slot.fill(-7.0);
        sdk->queueFrames(0, numberedFrames(3, 4));
        runToEnd();
        for (int slot = 0; slot < 2; ++slot) {
            // Frame 1 is {1, 1.5, 2, 2.5}: a width of 3 keeps {1, 1.5, 2}, and a width of 6 gives
            // {1, 1.5, 2, 2.5, 0, 0}.
            QVector<double> expected = numberedFrames(1, 4, slot + 1).first();
            expected.resize(width);  // cut, or zeros after the frame
            EXPECT_EQ(store.frameSlots[slot], expected);
        }
        // Two frames of the wrong length are stored in each run, yet one line is expected. The log
        // is cleared for each width, so the count covers a single run.
        int reports = 0;
        for (const QString &line : logLines())
            reports += line.startsWith("CollectThread: a frame of 4 values goes into store slots") ? 1 : 0;
        EXPECT_EQ(reports, 1) << "logged once per run";
    }
}

TEST_F(ContinuousCollectTest, PeriodPanelStoppingTheStoreEndsTheRun)
{
    openDevice(4);
    store.startStore(100, 4);
    ContinuousHost *host = &store;
    // Index 5 is announced once five frames are stored. Read 6 then finds the store stopped: its
    // frame is the result but goes into no slot, so slot 5 keeps its zeros.
    store.onIndex = [host](int index) {
        if (index == 5)
            host->storeState.store(2);
    };
    sdk->queueFrames(0, numberedFrames(6, 4));
    runToEnd();
    EXPECT_EQ(store.nextSlot.load(), 5);
    EXPECT_EQ(store.frameSlots[5], QVector<double>(4, 0.0));
    EXPECT_EQ(receiver.firstValues(1), (QVector<double> { 6 }));
    EXPECT_EQ(CollectThreadProbe::taskType(*thread).load(), int(CollectThread::TaskSingle));
    EXPECT_EQ(store.state.load(), 1);
    EXPECT_FALSE(priority.raised.load());
}

TEST_F(ContinuousCollectTest, AFailedReadEndsTheLoopAtOnce)
{
    openDevice(4);
    for (bool joint : { false, true }) {
        SCOPED_TRACE(joint);
        receiver.frames.clear();
        receiver.noDevice = 0;
        sdk->clearCallLog();
        CollectThreadProbe::jointControlEnabled(*thread).store(joint);
        thread->onJointCtrlChanged(key, PinControl::GPIO, 3, true, 0.0f);
        // A dark that fits the device keeps the loop from starting with a dark read, which would
        // add pin changes of its own. The failing read is thus the first one, made with the light
        // on.
        thread->setDarkSpectrum(QVector<double>(4, 0.0));
        sdk->queueZeroReads(0, 1);
        runToEnd();
        EXPECT_EQ(receiver.noDevice, 1);
        EXPECT_TRUE(receiver.frames.isEmpty()) << "no final emission";
        EXPECT_FALSE(priority.raised.load());
        // The pin must go back to 0 on the way out after a failure too, or the light would stay on
        // after the loop has ended.
        if (joint) {
            EXPECT_EQ(sdkCalls({ "setGPIOX" }), (QStringList { "setGPIOX pin=3 level=1", "setGPIOX pin=3 level=0" }));
        }
    }
}

TEST_F(ContinuousCollectTest, JointControlSwitchesThePinsWithTheLightPhases)
{
    struct Case
    {
        const char *name;
        bool fittingDark;
        bool darkRequest;
        int storeSlots;  // 0: no store
        int reads;
        QStringList levels;
    };
    const QString on = "setGPIOX pin=3 level=1";
    const QString off = "setGPIOX pin=3 level=0";
    // The light goes on for the normal reads and off for a dark and at the end. Without a fitting
    // dark the first of four reads is that dark, so three are left to show. A request while
    // running adds an off and an on around its dark frame. A store of two slots ends the run on
    // the third read and must still switch the light off.
    const Case cases[] = {
        { "fitting dark", true, false, 0, 3, { on, off } },
        { "dark read first", false, false, 0, 4, { off, on, off } },
        { "dark request", true, true, 0, 3, { on, off, on, off } },
        { "store exit", true, false, 2, 3, { on, off } },
    };
    openDevice(4);
    CollectThreadProbe::jointControlEnabled(*thread).store(true);
    thread->onJointCtrlChanged(key, PinControl::GPIO, 3, true, 0.0f);
    CollectThreadProbe::shutterInterface(*thread).store(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        receiver.frames.clear();
        sdk->clearCallLog();
        thread->setDarkSpectrum(c.fittingDark ? QVector<double>(4, 0.0) : QVector<double>());
        if (c.storeSlots > 0)
            store.startStore(c.storeSlots, 4);
        else
            store.storeState.store(0);
        sdk->queueFrames(0, numberedFrames(c.reads, 4));
        CollectThread *t = thread.get();
        const bool request = c.darkRequest;
        onEmission([t, request](int code, double first) {
            if (request && code == 2 && first == 1.0)
                t->setTask(CollectThread::TaskDarkNextFrame);
        });
        stopAfterFrames(3);
        runToEnd();
        QObject::disconnect(thread.get(), &CollectThread::singleSpecFinished, thread.get(), nullptr);
        // The shutter is moved by setGPIOX calls too, so only those for the joint-control pin are
        // compared.
        EXPECT_EQ(sdkCalls({ "setGPIOX" }).filter("pin=3"), c.levels);
        if (!c.fittingDark) {
            ASSERT_FALSE(receiver.frames.isEmpty());
            EXPECT_EQ(receiver.frames.first().dark, numberedFrames(1, 4, 1).first()) << "the first read is the dark";
            EXPECT_EQ(receiver.frames.first().spectrum, numberedFrames(1, 4, 2).first());
            // A dark the loop reads for itself serves that run alone; the thread's stored dark
            // stays empty.
            EXPECT_TRUE(thread->getDarkSpectrum().isEmpty()) << "not stored";
        }
    }
}

TEST_F(ContinuousCollectTest, TriggerFiredLightAveragesItsReads)
{
    openDevice(4);
    ConfigManager::getInstance()->setLaser(6);
    thread->setDarkSpectrum(QVector<double>(4, 0.0));  // fits the axis: no dark read
    CollectThreadProbe::softAverageCount(*thread).store(4);
    // Eight reads at an average of 4 give two emissions. The final emission repeats the second
    // mean and takes no further read, which the count of 8 confirms.
    sdk->queueFrames(0, numberedFrames(8, 4));
    stopAfterFrames(2);
    runToEnd();
    // The mean of frames 1..4 and of 5..8: k̄ + 0.5·i with k̄ = 2.5 and 6.5.
    EXPECT_EQ(receiver.firstValues(2), (QVector<double> { 2.5, 6.5 }));
    ASSERT_EQ(receiver.frames.size(), 3);
    EXPECT_EQ(receiver.frames[1].spectrum, (QVector<double> { 6.5, 7.0, 7.5, 8.0 }));
    EXPECT_EQ(receiver.frames[2].code, 1);
    EXPECT_EQ(receiver.frames[2].spectrum, receiver.frames[1].spectrum);
    EXPECT_EQ(sdkCalls(ReadMethods).size(), 8);
    // The plain loop raises the priority once per run; this loop must leave it alone.
    EXPECT_EQ(priority.raises.load(), 0) << "no priority change";
}

TEST_F(ContinuousCollectTest, TriggerFiredLightReadsItsDarkWithTheTriggerOff)
{
    openDevice(4);
    store.xenonBox.store(true);
    ConfigManager::getInstance()->setLaser(6);
    // No dark is set, so the first of the three frames becomes the dark and two remain to be
    // shown. Trigger mode 0 applies to the dark read only and is followed by mode 1 before the
    // first shown read.
    sdk->queueFrames(0, numberedFrames(3, 4));
    stopAfterFrames(2);
    runToEnd();
    QStringList calls = sdkCalls({ "getFormattedSpectrum", "setTriggerMode" });
    calls.replaceInStrings(QRegularExpression("^getFormattedSpectrum.*"), "read");
    EXPECT_EQ(calls, (QStringList { "setTriggerMode mode=0", "read", "setTriggerMode mode=1", "read", "read" }))
        << "the trigger mode stays 1";
    ASSERT_EQ(receiver.frames.size(), 3);
    EXPECT_EQ(receiver.frames[0].dark, numberedFrames(1, 4, 1).first());
    EXPECT_TRUE(thread->getDarkSpectrum().isEmpty());
}

TEST_F(ContinuousCollectTest, TriggerFiredLightEndsSilentlyOnAReadOfAnotherLength)
{
    openDevice(4);
    ConfigManager::getInstance()->setLaser(6);
    thread->setDarkSpectrum(QVector<double>(4, 0.0));
    sdk->queueFrames(0, numberedFrames(1, 4));
    ZelSDKWrapper *device = sdk;
    // Queued only when frame 1 goes out, so the failure cannot hit the first read. No stop is
    // requested: the failed read alone has to end the run.
    onEmission([device](int, double) { device->queueZeroReads(0, 1); });
    runToEnd();
    EXPECT_EQ(receiver.firstValues(2), (QVector<double> { 1 }));
    EXPECT_TRUE(receiver.firstValues(1).isEmpty()) << "no final emission";
    EXPECT_EQ(receiver.noDevice, 1);
}

TEST_F(ContinuousCollectTest, TriggerFiredLightTakesTheCurrentFrameAsDark)
{
    openDevice(4);
    ConfigManager::getInstance()->setLaser(6);
    thread->setDarkSpectrum(QVector<double>(4, 0.0));
    sdk->queueFrames(0, numberedFrames(3, 4));
    CollectThread *t = thread.get();
    // Unlike the plain loop, which reads one more frame first, this loop uses the very next one: a
    // request during frame 1 makes frame 2 the dark, and frame 2 is shown with itself as its dark.
    onEmission([t](int code, double first) {
        if (code == 2 && first == 1.0)
            t->setTask(CollectThread::TaskDarkNextFrame);
    });
    stopAfterFrames(3);
    runToEnd();
    ASSERT_EQ(receiver.frames.size(), 4);
    const QVector<double> frame2 = numberedFrames(1, 4, 2).first();
    EXPECT_EQ(receiver.frames[1].spectrum, frame2);
    EXPECT_EQ(receiver.frames[1].dark, frame2);
    EXPECT_EQ(thread->getDarkSpectrum(), frame2);
}

TEST_F(ContinuousCollectTest, FastSaveStampsAndSpectraPairUpWhileAWorkerDrainsTheQueue)
{
    openDevice(4);
    store.trigger.store(2);
    store.saving.store(true);
    // More than the 2000 frames read, so the count alone does not bring a frame to the display.
    CollectThreadProbe::displayEveryNFrames(*thread).store(65535);
    constexpr int Frames = 2000;
    sdk->queueFrames(0, numberedFrames(Frames, 4));
    CollectThread *t = thread.get();
    // n counts the appends and not the length of the queue, so it reaches 2000 however often the
    // worker empties the queue.
    store.onQueued = [t](int n) {
        if (n == Frames)
            t->setTask(0);
    };
    std::atomic<bool> done { false };
    std::atomic<bool> paired { true };
    QList<qint64> stamps;
    QList<QVector<double>> spectra;
    std::thread worker([&] {
        for (;;) {
            // Read before the queue is drained. Once the flag is seen, the loop has ended and this
            // last pass takes all that is left; reading it after the drain could miss frames
            // appended in between.
            const bool last = done.load();
            {
                std::lock_guard<std::mutex> guard(store.queueMutex);
                // Stamp and spectrum are appended under one lock, so a holder of that lock must
                // find both lists equally long.
                if (store.stamps.size() != store.spectra.size())
                    paired.store(false);
                stamps += store.stamps;
                spectra += store.spectra;
                store.stamps.clear();
                store.spectra.clear();
            }
            if (last)
                return;
            std::this_thread::yield();
        }
    });
    runToEnd();
    done.store(true);
    // Until the join the two local lists belong to the worker; afterwards they can be read without
    // a lock.
    worker.join();
    EXPECT_TRUE(paired.load());
    ASSERT_EQ(stamps.size(), Frames);
    ASSERT_EQ(spectra.size(), Frames);
    for (int k = 0; k < Frames; ++k) {
        ASSERT_EQ(spectra[k].value(0), double(k + 1)) << "in the order read";
        if (k > 0) {
            // Equal stamps are allowed, since several frames can fall into the same millisecond.
            ASSERT_GE(stamps[k], stamps[k - 1]);
        }
    }
}
