// The Raman external-trigger sequence: one laser-off/laser-on pair per device
// trigger, a pair of zeros when none is pending, a dark on request, and stops.
#include "OneShotFixture.h"
#include "CollectThreadProbe.h"

#include <QPair>

#include <algorithm>

// Each test queues the SDK's answers before the sequence runs: triggers answer the polls, and
// frames answer the device reads, laser-off first. A trigger makes two waits, index 0 after
// switching off and index 1 after switching on for the first one, so an onWait hook at index 1
// acts between the two reads of the first pair.
class RamanTriggerTest : public OneShotFixture
{
protected:
    void SetUp() override
    {
        OneShotFixture::SetUp();
        config->setLaser(1);  // the USB laser library's fake records its light
    }

    std::unique_ptr<CollectThread> makeSequenceThread()
    {
        auto thread = makeOneShotThread();
        CollectThreadProbe::laserPower(*thread).store(300);
        return thread;
    }

    // Whether the USB laser was emitting when each device read began.
    QVector<bool> lightAtReads() const
    {
        // Matches two separate records by time stamp: the state at a read is that of the last
        // level stamped before it. With off at 10, on at 60 and reads at 50 and 70, the result is
        // false, true. A read before the first level counts as dark.
        const QVector<LaserCallLog::Level> levels = usbLaser.log.levels();
        QVector<bool> out;
        for (qint64 t : readTimes()) {
            bool emitting = false;
            for (const LaserCallLog::Level &level : levels)
                if (level.ns < t)
                    emitting = level.emission;
            out << emitting;
        }
        return out;
    }

    QVector<QVector<double>> pairFrames(int pairs)
    {
        // Pair p sits at indexes 2p and 2p+1. The values differ for each frame, for example 1200
        // and 5200 for p = 2, so a frame that lands in the wrong pair or the wrong half fails the
        // comparison.
        QVector<QVector<double>> frames;
        for (int p = 0; p < pairs; ++p) {
            frames << ramp(Pixels, 1000.0 + 100.0 * p, 1.0);   // laser off
            frames << ramp(Pixels, 5000.0 + 100.0 * p, 10.0);  // laser on
        }
        return frames;
    }
};

TEST_F(RamanTriggerTest, NoTriggerAtTheFirstPollEmitsOnePairOfZeros)
{
    // No trigger is queued, so the first poll already finds none. The zero pair is then made
    // without reading the device or opening the laser, yet it still carries the real axis.
    auto thread = makeSequenceThread();
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskRamanTriggerSequence);

    ASSERT_EQ(receiver.emissions.size(), 1);
    const Emission &e = receiver.emissions[0];
    // The emission must be delivered in the test's thread, not in the acquisition thread that
    // emits it.
    EXPECT_EQ(e.receivedIn, QThread::currentThread());
    EXPECT_EQ(e.x, axis16());
    EXPECT_EQ(e.dark, QVector<double>(Pixels, 0.0));
    EXPECT_EQ(e.spectrum, QVector<double>(Pixels, 0.0));
    EXPECT_EQ(e.code, 21);
    EXPECT_EQ(readCount(), 0);
    EXPECT_TRUE(usbLaser.log.calls().isEmpty());
}

TEST_F(RamanTriggerTest, ThreeTriggersGiveThreeLaserPairsThenTheZeroPair)
{
    // The fourth poll finds the queue empty and ends the sequence, so three triggers give four
    // emissions, the last one all zeros.
    sdk->queueExternalTriggers(0, { 1, 1, 1 });
    sdk->queueFrames(0, pairFrames(3));
    auto thread = makeSequenceThread();
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskRamanTriggerSequence);

    ASSERT_EQ(receiver.emissions.size(), 4);
    const QVector<QVector<double>> frames = pairFrames(3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(receiver.emissions[p].dark, frames[2 * p]) << p;
        EXPECT_EQ(receiver.emissions[p].spectrum, frames[2 * p + 1]) << p;
        EXPECT_EQ(receiver.emissions[p].code, 21) << p;
    }
    EXPECT_EQ(receiver.emissions[3].dark, QVector<double>(Pixels, 0.0));
    EXPECT_EQ(receiver.emissions[3].spectrum, QVector<double>(Pixels, 0.0));
    EXPECT_EQ(receiver.emissions[3].code, 21);

    EXPECT_EQ(lightAtReads(), (QVector<bool> { false, true, false, true, false, true }));
    // Opened and closed once per trigger, emission off at the end.
    const QStringList calls = usbLaser.log.calls();
    EXPECT_EQ(calls.count("openDevice(0)"), 3);
    EXPECT_EQ(calls.count("closeDevice(0,true)"), 3);
    // One full cycle: open, force the light off, switch on at the requested power, force it off
    // again, close. The dark read falls between the fourth call and the one before it, the second
    // read after setPower(0,300). Enable precedes power in each step.
    EXPECT_EQ(calls.mid(0, 8),
              (QStringList { "openDevice(0)", "setEnable(0,false)", "setPower(0,0)", "setEnable(0,true)",
                             "setPower(0,300)", "setEnable(0,false)", "setPower(0,0)", "closeDevice(0,true)" }));
    EXPECT_FALSE(usbLaser.log.emitting());
    EXPECT_FALSE(usbLaser.open.load());
    // Per trigger: 50 ms after switching off, then the switch-on delay.
    EXPECT_EQ(waits(), (QVector<int> { 50, 50, 50, 50, 50, 50 }));
}

TEST_F(RamanTriggerTest, ADarkRequestMakesTheNextLaserOnFrameTheDark)
{
    sdk->queueExternalTriggers(0, { 1, 1 });
    sdk->queueFrames(0, pairFrames(2));
    auto thread = makeSequenceThread();
    CollectThread *raw = thread.get();
    // The operator asks for a dark while the first trigger's laser warms up.
    onWait = [raw](int index, int) {
        // The laser-off frame of the first pair has been read by now, so the request catches the
        // laser-on read that follows this wait.
        if (index == 1)
            raw->setTask(CollectThread::TaskDarkNextFrame);
    };
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskRamanTriggerSequence);

    const QVector<QVector<double>> frames = pairFrames(2);
    ASSERT_EQ(receiver.emissions.size(), 3);
    // frames[1] replaces the dark already taken, frames[0], and is sent as both dark and spectrum.
    EXPECT_EQ(receiver.emissions[0].dark, frames[1]);
    EXPECT_EQ(receiver.emissions[0].spectrum, frames[1]);
    EXPECT_EQ(receiver.emissions[0].code, 21);
    // The request lasts for one frame: the second pair uses its own laser-off frame again, while
    // getDarkSpectrum() still returns the requested one.
    EXPECT_EQ(receiver.emissions[1].dark, frames[2]);
    EXPECT_EQ(receiver.emissions[1].spectrum, frames[3]);
    EXPECT_EQ(receiver.emissions[1].code, 21);
    EXPECT_EQ(thread->getDarkSpectrum(), frames[1]);
    // The task code is back at the sequence's own value after the dark request; otherwise the
    // second trigger would not have been served.
    EXPECT_EQ(CollectThreadProbe::taskType(*thread).load(), 21);
}

TEST_F(RamanTriggerTest, AStopEndsTheSequenceAtTheNextLoopTest)
{
    // More triggers are queued than will be used, so an early end can come only from the changed
    // task and not from an empty queue.
    sdk->queueExternalTriggers(0, { 1, 1, 1, 1 });
    sdk->queueFrames(0, pairFrames(4));
    auto thread = makeSequenceThread();
    CollectThread *raw = thread.get();
    onWait = [raw](int index, int) {
        if (index == 1)
            raw->setTask(CollectThread::TaskScan);
    };
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskRamanTriggerSequence);

    ASSERT_EQ(receiver.emissions.size(), 1) << "the pair in hand, no zero pair";
    EXPECT_EQ(receiver.emissions[0].dark, pairFrames(1)[0]);
    // The task is tested before the next poll, so the second trigger is never asked for.
    EXPECT_EQ(sdk->callCount("getRamanExternalTriggerSignal"), 1);
    EXPECT_FALSE(usbLaser.log.emitting());
    EXPECT_FALSE(usbLaser.open.load());
}

TEST_F(RamanTriggerTest, AnAxisOfAnotherLengthThanThePixelCountEndsWithoutASignal)
{
    sdk->queueExternalTriggers(0, { 1 });
    auto thread = makeSequenceThread();
    // The simulated spectrometer's axis (550 points) against the device's 16 pixels.
    CollectThreadProbe::sourceKind(*thread).store(CollectThread::SourceSimulated);
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskRamanTriggerSequence);
    EXPECT_TRUE(receiver.emissions.isEmpty());
    EXPECT_EQ(receiver.noSpectrometer, 0);
    // The lengths are compared before the first poll: the queued trigger stays unused, and the
    // mismatch is not reported as a missing spectrometer.
    EXPECT_EQ(sdk->callCount("getRamanExternalTriggerSignal"), 0);
}

TEST_F(RamanTriggerTest, AShortSwitchOnDelaySettingWaitsFiftyMilliseconds)
{
    auto thread = makeSequenceThread();
    // The setting has a floor of 50 ms: 20 is raised to 50, while 800 is used as it is. Both runs
    // share one thread object, so the setting must be read anew in each run.
    for (const QPair<int, int> &c : { qMakePair(20, 50), qMakePair(800, 800) }) {
        config->setLaserDelayOpen(c.first);
        sdk->queueExternalTriggers(0, { 1 });
        runTask(thread.get(), CollectThread::TaskRamanTriggerSequence);
        const QVector<int> w = waits();
        ASSERT_EQ(w.size() % 2, 0);
        ASSERT_GE(w.size(), 2);
        // Only the last two waits belong to this run, whatever an earlier run has left in the
        // list: the fixed 50 ms after switching off, then the delay under test.
        EXPECT_EQ(w.mid(w.size() - 2), (QVector<int> { 50, c.second })) << c.first;
    }
}

TEST_F(RamanTriggerTest, FramesOfDifferentLengthEndWithoutASignalAndTheLaserOff)
{
    sdk->queueExternalTriggers(0, { 1, 1 });
    auto thread = makeSequenceThread();
    onWait = [this](int index, int) {
        // Binning changes after the laser-off read, so the laser-on frame comes back with another
        // length and the two cannot form a pair.
        if (index == 1)
            manager->setPixelBinningMode(key, 1);
    };
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskRamanTriggerSequence);
    EXPECT_TRUE(receiver.emissions.isEmpty());
    EXPECT_FALSE(usbLaser.log.emitting());
    EXPECT_FALSE(usbLaser.open.load());
    // The early exit must still pass through the switch-off and close, or the laser would stay on
    // with no sequence running.
    EXPECT_EQ(usbLaser.log.calls().last(), "closeDevice(0,true)");
}

TEST_F(RamanTriggerTest, ANegativeAnswerReportsNoSpectrometerOnceAndEnds)
{
    // A negative answer is an error and not "no trigger pending", which would have given a zero
    // pair. The 1 behind it shows that polling stops at once.
    sdk->queueExternalTriggers(0, { -2, 1 });
    auto thread = makeSequenceThread();
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskRamanTriggerSequence);
    EXPECT_EQ(receiver.noSpectrometer, 1);
    EXPECT_TRUE(receiver.emissions.isEmpty());
    EXPECT_EQ(sdk->callCount("getRamanExternalTriggerSignal"), 1);
    EXPECT_TRUE(usbLaser.log.calls().isEmpty());
}

TEST_F(RamanTriggerTest, NoSpectrometerWhileTriggersArriveReportsOnceAndEnds)
{
    sdk->queueExternalTriggers(0, { 1, 1, 1 });
    auto thread = makeSequenceThread();
    // Overrides the count after the thread is built. Three triggers are waiting, yet the report
    // must come once and not once per trigger.
    CollectThreadProbe::deviceCount(*thread).store(0);
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskRamanTriggerSequence);
    EXPECT_EQ(receiver.noSpectrometer, 1);
    EXPECT_TRUE(receiver.emissions.isEmpty());
    EXPECT_EQ(readCount(), 0);
}

TEST_F(RamanTriggerTest, TheOnBoardLaserIsSwitchedAroundTheLaserOnFrame)
{
    config->setLaser(0);
    sdk->queueExternalTriggers(0, { 1 });
    sdk->queueFrames(0, pairFrames(1));
    auto thread = makeSequenceThread();
    EmissionReceiver receiver(thread.get());
    runTask(thread.get(), CollectThread::TaskRamanTriggerSequence);
    // The on-board laser is driven by SDK calls, so switching and reading appear in one log and
    // their order can be checked directly. Switch and power are both written before each read, and
    // once more after the pair to leave the light off.
    EXPECT_EQ(sdkCalls({ "getFormattedSpectrum", "setLaserSwitch", "setLaserPower" }),
              (QStringList { "setLaserSwitch on=0", "setLaserPower power=0", "getFormattedSpectrum n=16",
                             "setLaserSwitch on=1", "setLaserPower power=300", "getFormattedSpectrum n=16",
                             "setLaserSwitch on=0", "setLaserPower power=0" }));
    // One pair for the trigger and the closing pair of zeros.
    ASSERT_EQ(receiver.emissions.size(), 2);
    EXPECT_EQ(sdk->settingValue(0, 0, "LaserSwitch").toInt(), 0);
}
