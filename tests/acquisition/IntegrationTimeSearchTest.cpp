/*
 * Runs the integration-time search against scripted devices and checks which times it tries, where
 * it stops and which outcome it reports. A test takes a start state, either from startState or
 * filled in by hand, and passes it to run with a target and a measuring callback. The callback
 * answers from a simple rule instead of hardware, so the expected trials can be worked out
 * beforehand and compared with the ones recorded.
 */
#include "acquisition/IntegrationTimeSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using Search = IntegrationTimeSearch;

// A device whose maximum is a known function of the integration time, with a
// record of every trial.
struct ScriptedDevice
{
    std::function<double(int us)> response;
    std::vector<int> times;
    std::vector<double> maxima;

    // The callback holds a pointer to this device, so the device must stay in place and outlive
    // the search. Both vectors grow once per trial, which keeps times[i] and maxima[i] a pair.
    Search::Measure measure()
    {
        return [this](int us) {
            times.push_back(us);
            const double max = response(us);
            maxima.push_back(max);
            return Search::Trial { true, max };
        };
    }
};

struct LinearCase
{
    const char *name;
    double k;        // counts per microsecond
    double b;        // counts at no integration
    uint64_t stored; // stored integration time
    double target;
    double saturation;  // 0: none
};

class LinearSearch : public ::testing::TestWithParam<LinearCase>
{
};

} // namespace

TEST_P(LinearSearch, EndsWithinOneFinalStepOfTheAnalyticTimeOnTheSideOfTheLastCrossing)
{
    const LinearCase c = GetParam();
    ScriptedDevice device;
    device.response = [c](int us) {
        // The first trial of the saturating case is at 75000 µs, where the line gives 1.3 * 75000
        // + 2500 = 100000 and the device answers 65535. The search then learns only that it is
        // above the target, not by how much.
        const double v = c.k * us + c.b;
        return c.saturation > 0 ? std::min(v, c.saturation) : v;
    };
    const Search::Result result = Search::run(Search::startState(c.stored), c.target, device.measure());

    ASSERT_EQ(result.outcome, Search::Outcome::Found) << c.name;
    // Solves k * us + b = target; the first case gives (30000 - 1000) / 2 = 14500 µs. A new case
    // must not let a trial land exactly on the target, because the strict comparisons at the end
    // would then fail.
    const double exact = (c.target - c.b) / c.k;
    // One sixteenth of the time is the smallest proportional step; the extra microsecond leaves
    // room for whole-number times.
    EXPECT_LE(std::fabs(result.us - exact), result.us / 16.0 + 1.0) << c.name << " exact " << exact;
    // Fatal on purpose: with fewer than two trials the index size() - 2 below would wrap around.
    ASSERT_GE(device.times.size(), 2u);
    EXPECT_EQ(device.times.back(), result.us);
    EXPECT_EQ(int(device.times.size()), result.trials);
    // The last trial crossed: it lies on the other side of the target than the
    // one before, and the time found lies on that side of the analytic time.
    const double last = device.maxima.back();
    const double before = device.maxima[device.maxima.size() - 2];
    EXPECT_NE(last > c.target, before > c.target) << c.name;
    if (last > c.target)
        EXPECT_GT(result.us, exact) << c.name;
    else
        EXPECT_LT(result.us, exact) << c.name;
    EXPECT_LT(result.us, Search::LimitUs);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, LinearSearch,
    ::testing::Values(LinearCase { "rising from below", 2.0, 1000.0, 1000, 30000.0, 0.0 },
                      LinearCase { "starting above", 2.0, 1000.0, 50000, 30000.0, 0.0 },
                      LinearCase { "saturating at 65535", 1.3, 2500.0, 50000, 60000.0, 65535.0 },
                      LinearCase { "long times", 0.004, 900.0, 100000, 8900.0, 65535.0 },
                      LinearCase { "short times in single steps", 300.0, 0.0, 100, 30100.0, 65535.0 }),
    [](const ::testing::TestParamInfo<LinearCase> &info) {
        // Test names may not hold spaces, so "starting above" becomes "starting_above". Other
        // punctuation in a case name would still be refused.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(IntegrationTimeSearch, StoredThousandMicrosecondsGivesAFirstTrialAtFifteenHundred)
{
    ScriptedDevice device;
    device.response = [](int us) { return 10.0 * us; };
    Search::run(Search::startState(1000), 30000.0, device.measure());
    ASSERT_FALSE(device.times.empty());
    // The first step is half the start time, 1000 + 500, and is chosen before anything has been
    // measured.
    EXPECT_EQ(device.times.front(), 1500);
}

TEST(IntegrationTimeSearch, TenMicrosecondsStartsAtTwentyAndTakesTheTenMicrosecondStep)
{
    EXPECT_EQ(Search::startState(10).us, 20);
    // Stored times of 0 and 10 both start at 20. Half of 20 is exactly 10, which is not yet below
    // the single-step threshold, so the first trial is 30 and not 21.
    EXPECT_EQ(Search::startState(0).us, 20);
    ScriptedDevice device;
    device.response = [](int us) { return 10.0 * us; };
    Search::run(Search::startState(10), 30000.0, device.measure());
    ASSERT_FALSE(device.times.empty());
    EXPECT_EQ(device.times.front(), 30);
}

TEST(IntegrationTimeSearch, AStepBelowTenMicrosecondsSwitchesToSingleStepsWithoutATrial)
{
    for (const bool up : { true, false }) {
        Search::State state;
        state.us = 150;
        state.ratio = Search::RatioFloor;  // 150 / 16 = 9.375 µs
        state.directionUp = up;
        ScriptedDevice device;
        // Never crosses: ten single steps and the search ends.
        device.response = [up](int) { return up ? 0.0 : 60000.0; };
        const Search::Result result = Search::run(state, 30000.0, device.measure());
        std::vector<int> expected;
        for (int i = 1; i <= Search::MaxUnitSteps; ++i)
            expected.push_back(up ? 150 + i : 150 - i);
        // Going up the trials are 151 to 160, going down 149 to 140. A trial at 159, the truncated
        // 150 + 9.375, would show that the short step had been measured before the switch.
        EXPECT_EQ(device.times, expected) << "up " << up;
        // Kept as the program always did: ten single steps count as found.
        EXPECT_EQ(result.outcome, Search::Outcome::Found);
        EXPECT_EQ(result.us, expected.back());
    }
}

TEST(IntegrationTimeSearch, SingleStepsStopAtTheFirstCrossingAndNeverGoBelowOneMicrosecond)
{
    Search::State state;
    state.us = 2;
    state.unitMode = true;
    state.directionUp = false;
    ScriptedDevice device;
    // Even the shortest time reads 40000, above the target, so only the step count can end this
    // search.
    device.response = [](int us) { return us <= 1 ? 40000.0 : 50000.0; };
    const Search::Result result = Search::run(state, 30000.0, device.measure());
    // 1, then 1 again (never 0); no crossing down ever: ten steps.
    ASSERT_EQ(device.times.size(), size_t(Search::MaxUnitSteps));
    for (int us : device.times)
        EXPECT_EQ(us, 1);
    EXPECT_EQ(result.us, 1);

    Search::State rising;
    rising.us = 95;
    rising.unitMode = true;
    ScriptedDevice linear;
    // At 100 µs the maximum is exactly 30000, which does not count as crossed; 101 µs gives 30300
    // and ends the search. The direction is left at its default, which is up.
    linear.response = [](int us) { return 300.0 * us; };
    const Search::Result crossed = Search::run(rising, 30000.0, linear.measure());
    EXPECT_EQ(linear.times, (std::vector<int> { 96, 97, 98, 99, 100, 101 }));
    EXPECT_EQ(crossed.outcome, Search::Outcome::Found);
    EXPECT_EQ(crossed.us, 101);
}

TEST(IntegrationTimeSearch, AMaximumEqualToTheTargetIsNoCrossing)
{
    ScriptedDevice device;
    device.response = [](int) { return 30000.0; };
    const Search::Result result = Search::run(Search::startState(1000), 30000.0, device.measure());
    // Never crossed: the search only ever went up, to the limit.
    for (size_t i = 1; i < device.times.size(); ++i)
        EXPECT_GT(device.times[i], device.times[i - 1]);
    EXPECT_EQ(result.outcome, Search::Outcome::Failed);
}

TEST(IntegrationTimeSearch, AFlatDeviceReachesTheLimitAndFails)
{
    ScriptedDevice device;
    device.response = [](int) { return 1000.0; };
    const Search::Result result = Search::run(Search::startState(50000), 30000.0, device.measure());
    EXPECT_EQ(result.outcome, Search::Outcome::Failed);
    // The limit ends the search but does not clamp the time, so the last trial may lie beyond it.
    EXPECT_GE(result.us, Search::LimitUs);
    // 1.5 times each trial from 75000 µs; the last one is the first at or past the limit.
    int us = 50000;
    std::vector<int> expected;
    while (us < Search::LimitUs) {
        // Uses single precision and truncation so that the times match to the microsecond: 253125
        // * 1.5 = 379687.5 becomes 379687.
        us = int(float(us) + float(us) * 0.5f);
        expected.push_back(us);
    }
    EXPECT_EQ(device.times, expected);
}

TEST(IntegrationTimeSearch, AnEmptyReadEndsTheSearchAsAFailureWithoutReadingAgain)
{
    int calls = 0;
    const Search::Measure measure = [&calls](int us) {
        ++calls;
        if (calls == 3)
            return Search::Trial {};
        // The first two trials, 1500 and 2250 µs, read 7500 and 11250. Both are below the target,
        // so nothing but the empty third read can end the search. That read still counts as a
        // trial.
        return Search::Trial { true, 5.0 * us };
    };
    const Search::Result result = Search::run(Search::startState(1000), 30000.0, measure);
    EXPECT_EQ(result.outcome, Search::Outcome::Failed);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(result.trials, 3);
}

TEST(IntegrationTimeSearch, AStopEndsTheSearchAfterTheTrialInHand)
{
    ScriptedDevice device;
    device.response = [](int us) { return 2.0 * us; };
    // The maxima at 1500 and 2250 µs are 3000 and 4500, far from a crossing, so the stop request
    // alone ends the search before a third trial.
    const Search::Result result = Search::run(Search::startState(1000), 30000.0, device.measure(),
                                              [&device] { return device.times.size() >= 2; });
    EXPECT_EQ(result.outcome, Search::Outcome::Stopped);
    EXPECT_EQ(device.times.size(), 2u);
}

TEST(IntegrationTimeSearch, TheMaximumOfASpectrum)
{
    // An empty spectrum has no maximum and must be reported as not ok, not as a maximum of 0.
    EXPECT_FALSE(Search::maximumOf({}).ok);
    const Search::Trial t = Search::maximumOf({ 3.0, -1.0, 65535.0, 7.0 });
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.maximum, 65535.0);
}
