#pragma once

// Peak finding on the ridge lines of a continuous wavelet transform. Pure functions, safe on any thread.

#include "processing/CwtPeakList.h"
#include "processing/RidgeLine.h"

#include <Eigen/Core>

#include <vector>

// One entry per ridge that yields a peak, four parallel lists.
struct RidgePeakLists
{
    std::vector<int> rightBounds;
    std::vector<int> leftBounds;
    std::vector<RidgeLine> ridges;
    std::vector<int> peaks;

    int size() const { return static_cast<int>(peaks.size()); }
};

// Valley mask: 1 where the transform is negative, at strict relative minima along a row, and in
// the first and last columns, so a search along a row always meets a valley.
Eigen::MatrixXi valleyMask(const Eigen::MatrixXd &transform);

// Turns each ridge into a peak between two valleys: around the most frequent column of the ridge's
// positive points (smallest on a tie), the largest sample between the valleys on the row of that
// column's first point; bounds from the valleys on the row of the ridge's largest coefficient.
// A ridge without positive points searches its narrow half's columns widened by 3 and 4 instead.
// Entries sharing a peak keep the longest ridge; a peak is kept only at 3 <= u < n-2 and strictly
// above its two neighbours on each side. Ridges with points outside the transform are skipped.
RidgePeakLists locatePeaksOnRidges(const Eigen::VectorXd &data, const std::vector<RidgeLine> &ridges,
                                   const Eigen::MatrixXd &transform);

// The largest transform coefficient along each entry's ridge.
Eigen::VectorXd computeRidgeStrength(const Eigen::MatrixXd &transform, const RidgePeakLists &lists);

// Peaks whose largest ridge coefficient is at least minRidgeStrength (NaN rejects). Each bound is
// first moved out to a local minimum within 9 points, then to the valley bottom wherever the
// values rise again when read outwards from the peak.
CwtPeakList findPeaksCwt(const Eigen::VectorXd &data, const Eigen::VectorXi &widths, double minRidgeStrength);
