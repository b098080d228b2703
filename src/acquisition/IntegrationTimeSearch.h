#pragma once

#include <QVector>

#include <cstdint>
#include <functional>

// Finds the integration time at which the highest count of a spectrum crosses a
// target intensity. Starts at 1.5 times the stored time, moves by half the
// current time, and at each crossing reverses and halves the relative step down
// to 1/16; short times finish with single-microsecond steps. The device is
// reached only through the measure callback, so the search runs without one.
class IntegrationTimeSearch
{
public:
    // The smallest start time, the limit no search goes beyond, and the step
    // rules.
    static constexpr int MinStartUs = 20;
    static constexpr int LimitUs = 5000000;
    static constexpr float StartRatio = 0.5f;
    static constexpr float RatioFloor = 0.0625f;
    static constexpr float SmallestRatioStepUs = 10.0f;
    static constexpr int MaxFloorHits = 5;
    static constexpr int MaxUnitSteps = 10;

    // One trial: the device set to us microseconds, settled, read; ok false when
    // the read gave no values (then maximum means nothing).
    struct Trial
    {
        bool ok = false;
        double maximum = 0.0;
    };
    using Measure = std::function<Trial(int us)>;

    struct State
    {
        int us = MinStartUs;
        float ratio = StartRatio;
        bool directionUp = true;
        bool unitMode = false;
        uint16_t floorHits = 0;
        float unitSteps = 0.0f;
        double maxCount = 0.0;
    };

    enum class Outcome {
        Found,    // us is the time to hand to the device
        Failed,   // the limit was reached, or a read gave nothing
        Stopped,  // the stop was asked for; nothing is reported
    };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        int us = 0;
        int trials = 0;
    };

    // The start state for a stored time (raised to MinStartUs when smaller).
    static State startState(uint64_t storedUs);
    // Searches from start; `stop` is asked after every pass that measured.
    static Result run(const State &start, double target, const Measure &measure,
                      const std::function<bool()> &stop = {});
    // The largest value of a spectrum; ok false for an empty one.
    static Trial maximumOf(const QVector<double> &spectrum);
};
