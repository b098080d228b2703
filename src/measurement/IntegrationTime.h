#pragma once

#include <QtGlobal>

// The integration time as the device panel shows it (a value and a unit row: "us", "ms", "s",
// "min.", "h") and the acquisition progress it gives. Times are microseconds in 64 bits.
namespace IntegrationTime {

enum Unit { Microseconds = 0, Milliseconds = 1, Seconds = 2, Minutes = 3, Hours = 4 };

// 1, 1000, 1,000,000, 60,000,000 or 3,600,000,000; 1 for a row outside 0 to 4.
quint64 unitFactor(int unit);
// value times the factor of the unit, in 64 bits (negative values count as 0).
quint64 toMicroseconds(qint64 value, int unit);

struct Shown
{
    qint64 value = 0;
    int unit = Microseconds;
};

// The largest unit in which the time is a whole number, moving up only while the value is at
// least the step to the next unit.
Shown displayOf(quint64 us);

// The time in the given unit row when it is a whole number of it (at least 1, within an int);
// otherwise as displayOf shows it. A row outside 0 to 4 gives displayOf.
Shown displayIn(quint64 us, int unit);

// The automatic step-up: one unit up when the value is a whole multiple of the step (1000 from
// "us" and "ms", 60 from "s" and "min.") and at least that step; false when it stays.
bool stepUp(qint64 value, int unit, Shown &out);

// The progress bar of a running acquisition after elapsedMs: min(99, 90 ratio + 10) with
// ratio = elapsed / (integration in ms × 1.02), halved on request; -1 when the expected time is
// below 1 ms (the counter then does not advance).
int progressPercent(int elapsedMs, quint64 integrationUs, bool halved);

// Whole seconds, rounded up, that `reads` reads of the integration time still take after
// elapsedMs; 0 once they are due.
int secondsLeft(int elapsedMs, quint64 integrationUs, int reads);

} // namespace IntegrationTime
