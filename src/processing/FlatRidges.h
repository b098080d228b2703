#pragma once

#include <vector>

// Ridge lines of a wavelet transform held in two flat arrays rather than a pair of deques each, so
// that a peak search reuses one thread's storage from call to call. Ridge k's points are
// rows[starts[k] .. starts[k+1]) with the same range of columns, ordered as in a RidgeLine.
struct FlatRidges
{
    std::vector<int> rows;
    std::vector<int> columns;
    std::vector<int> starts = {0};

    int count() const { return static_cast<int>(starts.size()) - 1; }
    int length(int k) const { return starts[k + 1] - starts[k]; }
    const int *rowsOf(int k) const { return rows.data() + starts[k]; }
    const int *columnsOf(int k) const { return columns.data() + starts[k]; }

    void clear()
    {
        rows.clear();
        columns.clear();
        starts.assign(1, 0);
    }
    // Closes the ridge whose points were appended since the last one closed.
    void close() { starts.push_back(static_cast<int>(rows.size())); }
};
