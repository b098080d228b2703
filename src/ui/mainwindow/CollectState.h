#pragma once

// What the workbench is collecting; written by the acquisition thread too, so
// the window keeps it in an atomic.
enum CollectState {
    COLLECT_IDLE = 0,
    COLLECT_SINGLE = 1,
    COLLECT_CONTINUOUS = 2,
    COLLECT_REFERENCE = 3,
    COLLECT_PERIODIC = 9,
    COLLECT_INTENSITY_SERIES = 10,
    COLLECT_PEAK_SERIES = 11,
    COLLECT_SCAN_POINT = 12,
};
