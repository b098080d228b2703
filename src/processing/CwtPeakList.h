#pragma once

#include <Eigen/Core>

// The peaks found by findPeaksCwt: four vectors of equal length, one entry per peak, positions
// ascending; all empty when nothing was found.
struct CwtPeakList
{
    Eigen::VectorXi heights;     // data[position] truncated toward zero
    Eigen::VectorXi rightBounds; // index of the valley bottom right of the peak
    Eigen::VectorXi positions;   // index of the peak
    Eigen::VectorXi leftBounds;  // index of the valley bottom left of the peak

    int size() const { return static_cast<int>(positions.size()); }
};
