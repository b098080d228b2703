#pragma once

#include <mutex>

// The requests the window hands to the temperature stage's worker thread. Each
// request is published as a pair (value, then its pending flag) under one lock,
// so the worker never sees a flag without its value. A request the worker has
// taken is no longer pending; one made while the worker talks to the stage waits
// for the next cycle.
class StageRequests
{
public:
    // The stage's settable range in degrees Celsius (the window's target field uses it too).
    static constexpr double kLowestTarget = 0.0;
    static constexpr double kHighestTarget = 110.0;
    // Finite and within the settable range.
    static bool isAcceptedTarget(double celsius);

    // Asks for a new target; false, and nothing is asked, when the value is refused.
    bool requestTarget(double celsius);
    void requestSwitch(bool on);
    void requestStop();

    // Worker side: true and the value when a request waits; the request is then taken.
    bool takeTarget(double *celsius);
    bool takeSwitch(bool *on);
    bool isStopRequested() const;

private:
    mutable std::mutex mutex;
    double targetValue = 0.0;
    bool targetPending = false;
    bool switchOn = false;
    bool switchPending = false;
    bool stopRequested = false;
};
