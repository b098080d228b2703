/*
 * Gives tests references to the acquisition thread's own members, for staging a run beforehand or
 * reading its state afterwards. Writing through one changes just that member: nothing is sent to a
 * device and no related member is adjusted, so the test must set every value its run depends on.
 * No lock is taken here either.
 */
#pragma once

#include "acquisition/CollectThread.h"

// What a test reads and sets inside an acquisition thread that the program reaches only through
// the thread's own calls: the shared state the run reads, set directly so a test can stage a run
// without the device calls the setters also make.
struct CollectThreadProbe
{
    // Assign to the call's result directly, or bind it with auto &. A plain auto makes a copy, and
    // writes to that copy never reach the thread.
    template <typename Thread>
    static auto &taskType(Thread &t) { return t.taskType; }
    template <typename Thread>
    static auto &multiSpectrumCount(Thread &t) { return t.multiSpectrumCount; }
    template <typename Thread>
    static auto &displayEveryNFrames(Thread &t) { return t.displayEveryNFrames; }
    // While the run is active, touching a member that is neither atomic nor guarded by a lock the
    // test also holds is a data race. Such members should be set before the thread starts and read
    // after it has finished.
    template <typename Thread>
    static auto &superSpeedFinished(Thread &t) { return t.superSpeedFinished; }
    template <typename Thread>
    static auto &frameNumbers(Thread &t) { return t.frameNumbers; }
    template <typename Thread>
    static auto &deviceIndex(Thread &t) { return t.deviceIndex; }
    template <typename Thread>
    static auto &linearityCorrectionEnabled(Thread &t) { return t.linearityCorrectionEnabled; }
    template <typename Thread>
    static auto &deviceCount(Thread &t) { return t.deviceCount; }
    template <typename Thread>
    static auto &softAverageCount(Thread &t) { return t.softAverageCount; }
    template <typename Thread>
    static auto &triggerDelay(Thread &t) { return t.triggerDelay; }
    template <typename Thread>
    static auto &ccdDelay(Thread &t) { return t.ccdDelay; }
    template <typename Thread>
    static auto &lastReadTimeMs(Thread &t) { return t.lastReadTimeMs; }
    template <typename Thread>
    static auto &sourceKind(Thread &t) { return t.sourceKind; }
    template <typename Thread>
    static auto &shutterInterface(Thread &t) { return t.shutterInterface; }
    template <typename Thread>
    static auto &laserMode(Thread &t) { return t.laserMode; }
    template <typename Thread>
    static auto &laserPower(Thread &t) { return t.laserPower; }
    template <typename Thread>
    static auto &laserWavelength(Thread &t) { return t.laserWavelength; }
    template <typename Thread>
    static auto &appendsFrameNumbers(Thread &t) { return t.appendsFrameNumbers; }
    template <typename Thread>
    static auto &frameIntervalMs(Thread &t) { return t.frameIntervalMs; }
    template <typename Thread>
    static auto &syncMode(Thread &t) { return t.syncMode; }
    template <typename Thread>
    static auto &jointControlEnabled(Thread &t) { return t.jointControlEnabled; }
    template <typename Thread>
    static auto &autoIntegrationEnabled(Thread &t) { return t.autoIntegrationEnabled; }
    template <typename Thread>
    static auto &autoIntegrationTarget(Thread &t) { return t.autoIntegrationTarget; }
    // The reference shows the member's current value at each read, so a test can look again later
    // without calling the probe a second time.
    template <typename Thread>
    static auto &leavingRun(Thread &t) { return t.leavingRun; }
};
