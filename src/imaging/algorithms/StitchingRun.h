#pragma once

#include <functional>
#include <string>

namespace cv {
class Mat;
}

// One stitching run over the tiles prefix + 1 .. rows x cols + ".png" (row by row), reported as
// it goes: the number of content tiles once, then the progress values.
struct StitchingReport
{
    std::function<void(int contentTiles)> contentCounted;
    std::function<void(int value)> progress;
};

// The panorama (8-bit, three channels) by least-squares placement of the matched tiles, or by
// the grid of the mean offsets for every tile. False, panorama empty, when a tile cannot be
// read, no tile shows sample, no pair matches (the grid: no pair in one of the two directions)
// or OpenCV fails; one debug line tells which. Only the group of matched tiles joined to the
// first one is placed (the positions of separate groups are not fixed by their pairs).
namespace StitchingRun {
bool leastSquares(const std::string &prefix, int rows, int cols, const StitchingReport &report, cv::Mat &panorama);
bool meanGrid(const std::string &prefix, int rows, int cols, const StitchingReport &report, cv::Mat &panorama);
}
