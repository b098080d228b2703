/*
 * Passes requests from other threads to the worker through one slot per kind, not a queue. Taking
 * a target or switch clears its flag, so it is handed over once, while a stop stays set for good.
 */
#include "accessories/StageRequests.h"

#include <cmath>

bool StageRequests::isAcceptedTarget(double celsius)
{
    return std::isfinite(celsius) && celsius >= kLowestTarget && celsius <= kHighestTarget;
}

bool StageRequests::requestTarget(double celsius)
{
    if (!isAcceptedTarget(celsius))
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    // Overwrites a target still waiting: after 20 and then 30 within one cycle, the worker gets
    // only 30.
    targetValue = celsius;
    targetPending = true;
    return true;
}

void StageRequests::requestSwitch(bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    switchOn = on;
    switchPending = true;
}

void StageRequests::requestStop()
{
    std::lock_guard<std::mutex> lock(mutex);
    stopRequested = true;
}

bool StageRequests::takeTarget(double *celsius)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!targetPending)
        return false;
    targetPending = false;
    *celsius = targetValue;
    return true;
}

bool StageRequests::takeSwitch(bool *on)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!switchPending)
        return false;
    switchPending = false;
    *on = switchOn;
    return true;
}

bool StageRequests::isStopRequested() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return stopRequested;
}
