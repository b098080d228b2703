#pragma once

#include <string>
#include <vector>

namespace cv {
class KeyPoint;
class Mat;
template <typename T>
class Point_;
using Point2d = Point_<double>;
}

// The steps of the panorama stitching that stand on their own: tile names, the content test,
// the pair order, the offset of two matched tiles and the least-squares placement.
namespace StitchingSteps {

// One measured neighbour pair: 1-based tile numbers (the upper or left one first) and the
// position of the second tile's origin in the first tile's pixels.
struct TilePair
{
    int first = 0;
    int second = 0;
    double x = 0;
    double y = 0;
};

// Tile n (1-based, row by row) of a set: prefix + n + ".png", the prefix used unchanged.
std::string tileName(const std::string &prefix, int n);
// More than 8 % of the tile's pixels have a BT.601 grey value of at most 170.
bool isContentTile(const cv::Mat &tile);
// SIFT keypoints and descriptors of the tile's grey image (at most 2000 features, 3 octave layers,
// contrast threshold 0.04, edge threshold 10, sigma 1.6, no mask); false for an unusable tile.
bool tileFeatures(const cv::Mat &tile, std::vector<cv::KeyPoint> &keypoints, cv::Mat &descriptors);
// The neighbour pairs to match over a rows x cols content mask (row by row, non-zero = content):
// every vertical pair, row by row, then every horizontal pair; offsets left 0.
std::vector<TilePair> candidatePairs(const std::vector<unsigned char> &content, int rows, int cols);
// The offset of tile 2 against tile 1: FLANN (4 k-d trees, 32 checks) best matches of each
// descriptor of tile 1, those strictly under half the largest distance kept, at least 5 of them,
// then the translation of the RANSAC homography (3 px, 2000 iterations, 0.995) mapping tile 2's
// points onto tile 1's. False, offset unchanged, when too few matches remain, no model is found
// or the offset is not finite.
bool findOffset(cv::Point2d &offset, const cv::Mat &descriptors1, const cv::Mat &descriptors2,
                const std::vector<cv::KeyPoint> &keypoints1, const std::vector<cv::KeyPoint> &keypoints2);
// Positions of tiles 1 .. n - 1 relative to tile 0 along one axis from the pairs' offsets along it
// (pair k joins indices first[k] and second[k], 0-based among the placed tiles): the normal
// equations (A^T A) p = A^T b solved by LU. False when they are singular.
bool leastSquaresPositions(const std::vector<int> &first, const std::vector<int> &second,
                           const std::vector<double> &offsets, int tiles, std::vector<double> &positions);

} // namespace StitchingSteps
