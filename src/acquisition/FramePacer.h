#pragma once

#include <QtGlobal>

#include <functional>

class LoopTiming;

// The pacing of a continuous loop: the next frame starts no earlier than the
// interval after the mark the loop set at the end of the previous one. The wait
// sleeps on the loop's clock and ends early on a stop.
class FramePacer
{
public:
    FramePacer(LoopTiming *timing, std::function<bool()> stopped);

    // Before a frame: waits out the interval (ms; 0 none) since the last mark.
    // The first frame never waits. False when a stop came during the wait.
    bool awaitNext(unsigned int intervalMs);
    // Marks where the interval of the next frame starts.
    void mark();

private:
    LoopTiming *const timing;
    const std::function<bool()> stopped;
    bool first = true;
    qint64 markNs = 0;
};
