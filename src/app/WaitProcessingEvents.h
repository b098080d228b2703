#pragma once

// Pauses the calling thread for ms milliseconds (on a monotonic clock) while it
// keeps processing its own events in passes of at most 50 ms, so its slots and
// timers run during the wait. ms <= 0 returns at once without processing events.
// Between passes with nothing to do the thread sleeps briefly rather than spin.
void waitProcessingEvents(int ms);
