/*
 * Checks that WorkbenchState announces real changes once, keeps a chosen mode apart from the
 * running one, and holds together when two threads use it. Signals are counted with spies on one
 * thread. In the threaded tests a worker writes or reads while the main thread does its own part,
 * and final values are checked after the join. Connection type matters there: a direct connection
 * counts on the emitting thread, an automatic one has to queue over to the receiver's thread.
 */
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <thread>

TEST(WorkbenchState, EachChangeIsSignalledOnceAndARepeatNotAtAll)
{
    // The spies have to be connected before the first setter, since a spy records only what is
    // emitted after it exists.
    WorkbenchState state;
    QSignalSpy collect(&state, &WorkbenchState::collectStateChanged);
    QSignalSpy mode(&state, &WorkbenchState::runningModeChanged);
    QSignalSpy display(&state, &WorkbenchState::displayModeChanged);
    QSignalSpy trigger(&state, &WorkbenchState::triggerModeChanged);
    QSignalSpy device(&state, &WorkbenchState::selectedSpectrometerChanged);
    QSignalSpy periodic(&state, &WorkbenchState::periodicRunChanged);
    QSignalSpy remote(&state, &WorkbenchState::remoteRunChanged);

    EXPECT_TRUE(state.isIdle());
    state.setCollectState(COLLECT_CONTINUOUS);
    state.setCollectState(COLLECT_CONTINUOUS);
    state.setRunningMode(RUNNING_MODE_RAMAN);
    state.setRunningMode(RUNNING_MODE_RAMAN);
    state.setDisplayMode(DISPLAY_RAW); // the value it starts with
    state.setDisplayMode(3);
    state.setTriggerMode(TriggerNormalFlash);
    state.setSelectedSpectrometer("SIM-0001");
    state.setSelectedSpectrometer("SIM-0001");
    state.setPeriodicRunActive(true);
    state.setPeriodicRunActive(true);
    state.setRemoteRunActive(false); // already off

    // Asserted rather than expected, because reading the first entry of an empty spy would be out
    // of range.
    ASSERT_EQ(collect.count(), 1);
    EXPECT_EQ(collect.at(0).at(0).toInt(), int(COLLECT_CONTINUOUS));
    ASSERT_EQ(mode.count(), 1);
    EXPECT_EQ(mode.at(0).at(0).toInt(), int(RUNNING_MODE_RAMAN));
    ASSERT_EQ(display.count(), 1);
    EXPECT_EQ(display.at(0).at(0).toInt(), 3);
    EXPECT_EQ(trigger.count(), 1);
    ASSERT_EQ(device.count(), 1);
    EXPECT_EQ(device.at(0).at(0).toString(), "SIM-0001");
    EXPECT_EQ(periodic.count(), 1);
    EXPECT_EQ(remote.count(), 0);
    EXPECT_FALSE(state.isIdle());
    EXPECT_EQ(state.selectedSpectrometer(), "SIM-0001");
    EXPECT_TRUE(state.periodicRunActive());
}

TEST(WorkbenchState, AReferenceSubCodeBelongsToItsMode)
{
    // Codes 12 to 14 belong to 11, and later groups work the same way, but 15, 63 and 64 are modes
    // of their own and no rule on tens alone would do. The unknown code -1 comes back unchanged.
    const struct { int code; int base; } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, // the plain and Raman modes have no reference slots
        {11, 11}, {12, 11}, {13, 11}, {14, 11}, {15, 15},
        {22, 21}, {24, 21}, {32, 31}, {34, 31}, {42, 41}, {44, 41},
        {52, 51}, {53, 51}, {54, 51},
        {61, 61}, {62, 61}, {63, 63}, {64, 64}, // the laser gauge has only its dark
        {-1, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WorkbenchState::baseModeOf(c.code), c.base) << c.code;

    WorkbenchState state;
    state.setRunningMode(RUNNING_MODE_TRANSMISSION);
    EXPECT_FALSE(state.referencePending());
    // The white reference of mode 11 is code 13: the running mode reads 13 while its base stays
    // 11, and the reference counts as pending.
    state.setRunningMode(referenceSubCode(RUNNING_MODE_TRANSMISSION, REFERENCE_WHITE));
    EXPECT_TRUE(state.referencePending());
    EXPECT_EQ(state.runningMode(), 13);
    EXPECT_EQ(state.baseRunningMode(), int(RUNNING_MODE_TRANSMISSION));
}

// The acquisition thread ends a run while the window starts one: whichever comes last holds,
// and every change the other side sees was signalled.
TEST(WorkbenchState, ChangesFromTwoThreadsAreEachSignalled)
{
    WorkbenchState state;
    std::atomic<int> signalled{0};
    // A direct connection runs the lambda on the worker thread, so the counter is atomic. A queued
    // one would still be undelivered at the check, as no event loop runs here.
    QObject::connect(&state, &WorkbenchState::collectStateChanged, &state, [&](int) { ++signalled; },
                     Qt::DirectConnection);
    std::thread worker([&] {
        // The state starts idle and odd steps set single, so each of the 2000 calls is a real
        // change; the last, even one ends in idle.
        for (int i = 1; i <= 2000; ++i)
            state.setCollectState(i % 2 ? COLLECT_SINGLE : COLLECT_IDLE);
    });
    for (int i = 1; i <= 2000; ++i)
        state.setSelectedSpectrometer(i % 2 ? "A" : "B");
    worker.join();
    EXPECT_EQ(state.collectState(), int(COLLECT_IDLE));
    EXPECT_EQ(signalled.load(), 2000);
    EXPECT_EQ(state.selectedSpectrometer(), "B");
}

// The acquisition thread changes the state while widgets follow it: a receiver living on the main
// thread gets each change queued, on its own thread and in the order made.
TEST(WorkbenchState, ChangesFromAnotherThreadReachAMainThreadReceiverQueued)
{
    WorkbenchState state;
    QObject receiver;
    QList<int> seen;
    bool offThread = false;
    // With no connection type given, Qt compares the emitting thread with the receiver's at each
    // emission. The receiver argument is what sends the lambda to the main thread, so the plain
    // list needs no lock.
    QObject::connect(&state, &WorkbenchState::collectStateChanged, &receiver, [&](int collect) {
        offThread = offThread || QThread::currentThread() != receiver.thread();
        seen << collect;
    });
    std::thread worker([&] {
        state.setCollectState(COLLECT_CONTINUOUS);
        state.setCollectState(COLLECT_SINGLE);
        state.setCollectState(COLLECT_IDLE);
    });
    // Joining runs no events, so all three changes are made by now and still wait in the main
    // thread's queue.
    worker.join();
    EXPECT_TRUE(seen.isEmpty()) << "delivered before the main thread's event loop ran";
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, QList<int>({COLLECT_CONTINUOUS, COLLECT_SINGLE, COLLECT_IDLE}));
    EXPECT_FALSE(offThread);
}

// A choice is the running mode too and is signalled each time, also when repeated, so the settings
// store writes every one; a reference sub-code after it changes the running mode, not the choice.
TEST(WorkbenchState, AChoiceIsTheRunningModeAndOutlastsAReferenceSubCode)
{
    WorkbenchState state;
    QSignalSpy chosen(&state, &WorkbenchState::runningModeChosen);
    QSignalSpy running(&state, &WorkbenchState::runningModeChanged);
    EXPECT_EQ(state.chosenRunningMode(), int(RUNNING_MODE_SPECTROMETER));

    // The repeated choice is announced twice as a choice but once as a running mode, because the
    // second call leaves the running mode as it was.
    state.chooseRunningMode(RUNNING_MODE_TRANSMISSION);
    state.chooseRunningMode(RUNNING_MODE_TRANSMISSION);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), int(RUNNING_MODE_TRANSMISSION));
    EXPECT_EQ(running.count(), 1);
    EXPECT_EQ(state.runningMode(), int(RUNNING_MODE_TRANSMISSION));

    state.setRunningMode(referenceSubCode(RUNNING_MODE_TRANSMISSION, REFERENCE_WHITE));
    EXPECT_EQ(state.runningMode(), 13);
    EXPECT_EQ(state.chosenRunningMode(), int(RUNNING_MODE_TRANSMISSION));
    EXPECT_EQ(chosen.count(), 2);
}

TEST(WorkbenchState, TheWindowValuesStartAsAFreshWindowHasThem)
{
    const WorkbenchState state;
    EXPECT_EQ(state.deviceCount(), 0);
    EXPECT_FALSE(state.showDeviceTemperature());
    EXPECT_FALSE(state.timeSeriesTemperatureEnabled());
    EXPECT_EQ(state.plotScaleMode(), 1); // maximum
    EXPECT_TRUE(state.axisRescalePending());
    EXPECT_EQ(state.ramanCalibrationStandard(), 0);
    EXPECT_EQ(state.laserUseSeconds(), 0);
    EXPECT_EQ(state.jointControlPinCount(), 0);
    EXPECT_TRUE(state.lastAcquisitionId().isNull());
    EXPECT_TRUE(state.periodSavePath().isEmpty());
    EXPECT_TRUE(state.lastCommandRefusal().isEmpty());
    const WriterSettings writers = state.writerSettings();
    EXPECT_FALSE(writers.exportXClipEnabled);
    // The clip end holds 4096.0 even while clipping is off, so the value alone does not show that
    // it is on.
    EXPECT_EQ(writers.exportXClipEnd, 4096.0);
    EXPECT_FALSE(writers.exportYRoundingEnabled);
    EXPECT_EQ(state.advancedSetting().op_boxcar, -1);
}

TEST(WorkbenchState, LaserSecondsAddedFromTwoThreadsAreAllCounted)
{
    WorkbenchState state;
    std::thread other([&] {
        // The worker adds 1000 × 2 and the main thread 1000 × 1, giving 3000. An addition done as
        // a separate read and write could lose steps and end lower.
        for (int i = 0; i < 1000; ++i)
            state.addLaserUseSeconds(2);
    });
    for (int i = 0; i < 1000; ++i)
        state.addLaserUseSeconds(1);
    other.join();
    EXPECT_EQ(state.laserUseSeconds(), 3000);
}

TEST(WorkbenchState, APathWrittenWhileAnotherThreadReadsIsReadWhole)
{
    WorkbenchState state;
    // The two paths differ in length and in letter, so a mix of both equals neither.
    const QString first = QString("a").repeated(200), second = QString("b").repeated(300);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            const QString path = state.periodSavePath();
            // Empty is valid until the first write. A failed assertion returns from this lambda
            // only, so the reader ends and can still be joined.
            ASSERT_TRUE(path.isEmpty() || path == first || path == second);
        }
    });
    for (int i = 0; i < 2000; ++i)
        state.setPeriodSavePath(i % 2 ? first : second);
    // Set before the join, which would otherwise wait forever on the reader's loop. The last step,
    // 1999, is odd and leaves the first path.
    done.store(true);
    reader.join();
    EXPECT_EQ(state.periodSavePath(), first);
}
