#pragma once

#include <deque>

// One ridge line of a wavelet transform: its points ordered by increasing row (width position),
// consecutive points in consecutive rows with columns at most 1 apart. Both ends grow while tracing.
struct RidgeLine
{
    std::deque<int> columns; // spectrum index of each point
    std::deque<int> rows;    // width position of each point

    int size() const { return static_cast<int>(rows.size()); }
};
