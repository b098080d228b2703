/*
 * Converts integration times between microseconds and a value with its unit, and derives progress
 * and remaining time from them. The conversions share unitFactor, and displayIn falls back on
 * displayOf when the requested unit does not fit. No state is kept between calls.
 */
#include "measurement/IntegrationTime.h"

#include <algorithm>
#include <limits>

namespace IntegrationTime {

quint64 unitFactor(int unit)
{
    switch (unit) {
    case Microseconds:
        return 1;
    case Milliseconds:
        return 1000;
    case Seconds:
        return 1000000;
    case Minutes:
        return 60000000ULL;
    case Hours:
        return 3600000000ULL;
    default:
        return 1;
    }
}

quint64 toMicroseconds(qint64 value, int unit)
{
    // The sign is tested before the cast, as a negative value would wrap to a huge unsigned one.
    return value > 0 ? quint64(value) * unitFactor(unit) : 0;
}

// For example, 90,000,000 µs passes 90,000 ms and stops at 90 s, because 90 is not a multiple of
// 60.
Shown displayOf(quint64 us)
{
    if (us < 1000 || us % 1000 != 0)
        return {qint64(us), Microseconds};
    const quint64 ms = us / 1000;
    if (ms < 1000 || ms % 1000 != 0)
        return {qint64(ms), Milliseconds};
    const quint64 s = ms / 1000;
    if (s < 60 || s % 60 != 0)
        return {qint64(s), Seconds};
    const quint64 min = s / 60;
    if (min < 60 || min % 60 != 0)
        return {qint64(min), Minutes};
    return {qint64(min / 60), Hours};
}

Shown displayIn(quint64 us, int unit)
{
    if (unit < Microseconds || unit > Hours)
        return displayOf(us);
    const quint64 factor = unitFactor(unit);
    const quint64 value = us / factor;
    // 1500 µs asked for in ms leaves a remainder of 500, so it is shown as 1500 µs.
    if (us % factor != 0 || value < 1 || value > quint64(std::numeric_limits<int>::max()))
        return displayOf(us);
    return {qint64(value), unit};
}

bool stepUp(qint64 value, int unit, Shown &out)
{
    // Hours have no unit above them; on false, out is left untouched.
    if (unit < Microseconds || unit > Minutes)
        return false;
    const qint64 factor = unit <= Milliseconds ? 1000 : 60;
    if (value < factor || value % factor != 0)
        return false;
    out = {value / factor, unit + 1};
    return true;
}

int progressPercent(int elapsedMs, quint64 integrationUs, bool halved)
{
    const qint64 expected = qint64(double(integrationUs / 1000) * 1.02);
    if (expected < 1)
        return -1;
    double ratio = double(elapsedMs) / double(expected);
    if (halved)
        ratio *= 0.5;
    // With 100 ms expected becomes 102, so 51 ms elapsed gives 55, or 32 when halved.
    return int(std::min(99.0, ratio * 90.0 + 10.0));
}

int secondsLeft(int elapsedMs, quint64 integrationUs, int reads)
{
    const quint64 totalMs = integrationUs / 1000 * quint64(std::max(1, reads));
    const quint64 elapsed = quint64(std::max(0, elapsedMs));
    // Returning here keeps the unsigned subtraction below from wrapping.
    if (elapsed >= totalMs)
        return 0;
    // With 2500 ms left, 3499 / 1000 gives 3 seconds.
    const quint64 seconds = (totalMs - elapsed + 999) / 1000;
    return int(std::min<quint64>(seconds, quint64(std::numeric_limits<int>::max())));
}

} // namespace IntegrationTime
