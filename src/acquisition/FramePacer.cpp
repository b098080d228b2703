/*
 * Spaces frames by a deadline counted from the last mark, so time the loop spends between mark and
 * awaitNext is part of the interval.
 */
#include "acquisition/FramePacer.h"

#include "acquisition/LoopTiming.h"

#include <utility>

FramePacer::FramePacer(LoopTiming *timing, std::function<bool()> stopped)
    : timing(timing), stopped(std::move(stopped))
{
}

bool FramePacer::awaitNext(unsigned int intervalMs)
{
    if (first) {
        first = false;
        return true;
    }
    // Widened before multiplying: 5000 ms is 5,000,000,000 ns, beyond 32 bits.
    const qint64 pause = qint64(intervalMs) * 1'000'000;
    if (pause <= 0)
        return true;
    timing->sleepUntil(markNs + pause, stopped);
    return !stopped();
}

void FramePacer::mark()
{
    markNs = timing->nowNs();
}
