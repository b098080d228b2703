/*
 * Searches for the integration time at which the measured maximum crosses a target. run steps the
 * time by a fraction of itself and measures; on a crossing it turns round with half the fraction,
 * down to a floor, and once the step gets too small it goes on in single microseconds. The State
 * carries time, direction and ratio from pass to pass, and run works on its own copy of the start.
 */
#include "acquisition/IntegrationTimeSearch.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

IntegrationTimeSearch::State IntegrationTimeSearch::startState(uint64_t storedUs)
{
    State state;
    // Clamped in 64 bits before narrowing, so a huge stored time is cut to twice LimitUs rather
    // than wrapped.
    state.us = int(std::clamp<uint64_t>(storedUs, MinStartUs, uint64_t(LimitUs) * 2));
    return state;
}

IntegrationTimeSearch::Trial IntegrationTimeSearch::maximumOf(const QVector<double> &spectrum)
{
    if (spectrum.isEmpty())
        return {};
    return { true, *std::max_element(spectrum.cbegin(), spectrum.cend()) };
}

IntegrationTimeSearch::Result IntegrationTimeSearch::run(const State &start, double target, const Measure &measure,
                                                         const std::function<bool()> &stop)
{
    State s = start;
    Result result;
    bool readFailed = false;

    // One trial at s.us; true when the maximum crossed the target in the
    // current direction (equality is no crossing).
    auto trial = [&]() -> bool {
        ++result.trials;
        const Trial t = measure(s.us);
        if (!t.ok) {
            readFailed = true;
            return false;
        }
        s.maxCount = t.maximum;
        return s.directionUp ? s.maxCount > target : s.maxCount < target;
    };

    do {
        qDebug().nospace() << "fStepLenRatio:" << s.ratio << " bDirectionAdd:" << s.directionUp
                           << " integrTime_us:" << s.us << " dMaxIntension:" << s.maxCount;
        if (!s.unitMode) {
            float step = float(s.us) * s.ratio;
            if (!s.directionUp)
                step = -step;
            if (std::fabs(step) < SmallestRatioStepUs) {
                // Too small a step for the ratio: single microseconds from the next pass on.
                s.unitMode = true;
                // No trial is made in this pass; continue goes straight to the loop condition,
                // past the stop check.
                continue;
            }
            s.us = int(float(s.us) + step);
            const bool crossed = trial();
            if (readFailed)
                break;
            if (crossed) {
                if (s.floorHits >= MaxFloorHits)
                    break;
                // Going up from 1000 us with ratio 0.5, the trial is at 1500; a crossing there
                // halves the ratio to 0.25 and the next step goes down 375 to 1125, provided
                // RatioFloor is no higher than 0.25.
                s.ratio /= 2.0f;
                if (s.ratio < RatioFloor) {
                    s.ratio = RatioFloor;
                    ++s.floorHits;
                }
                s.directionUp = !s.directionUp;
            }
        } else {
            s.unitSteps += 1.0f;
            s.us = s.directionUp ? s.us + 1 : std::max(s.us - 1, 1);
            const bool crossed = trial();
            if (readFailed || crossed || s.unitSteps >= float(MaxUnitSteps))
                break;
        }
        if (stop && stop())
            break;
    } while (s.us < LimitUs);

    result.us = s.us;
    // A stop takes precedence over whatever the last trial reached; result.us still holds the last
    // time set.
    if (stop && stop())
        result.outcome = Outcome::Stopped;
    else if (!readFailed && s.unitSteps <= float(MaxUnitSteps) && s.us < LimitUs)
        result.outcome = Outcome::Found;
    else
        result.outcome = Outcome::Failed;
    return result;
}
