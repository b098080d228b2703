/*
 * Supplies the stitching steps as functions without shared state, each working on its arguments
 * alone. Tiles are tested for content and described by features, neighbours are listed as pairs,
 * each pair's offset is measured, and the offsets are combined into positions. Tile names and
 * pairs count tiles from 1, whereas the position solver counts from 0, so a caller has to renumber
 * in between. Feature extraction and offset measurement turn OpenCV exceptions into false; the
 * other functions let them through.
 */
#include "imaging/algorithms/StitchingSteps.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace StitchingSteps {

std::string tileName(const std::string &prefix, int n)
{
    return prefix + std::to_string(n) + ".png";
}

bool isContentTile(const cv::Mat &tile)
{
    if (tile.empty() || tile.type() != CV_8UC3)
        return false;
    cv::Mat grey, dark;
    cv::cvtColor(tile, grey, cv::COLOR_BGR2GRAY);
    // The inverted threshold writes 255 for each dark pixel, so the sum divided by 255 counts
    // them. In a tile of 10000 pixels, 900 dark ones give 0.09 and pass, while 700 give 0.07 and
    // do not.
    cv::threshold(grey, dark, 170, 255, cv::THRESH_BINARY_INV);
    const double share = cv::sum(dark)[0] / 255.0 / double(tile.total());
    return share > 0.08;
}

bool tileFeatures(const cv::Mat &tile, std::vector<cv::KeyPoint> &keypoints, cv::Mat &descriptors)
{
    if (tile.empty() || tile.type() != CV_8UC3)
        return false;
    try {
        cv::Mat grey;
        cv::cvtColor(tile, grey, cv::COLOR_BGR2GRAY);
        cv::Ptr<cv::SIFT> sift = cv::SIFT::create(2000, 3, 0.04, 10, 1.6);
        // Finding no keypoint is still a success here; findOffset later rejects the empty
        // descriptors.
        sift->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
        return true;
    } catch (const cv::Exception &) {
        return false;
    }
}

std::vector<TilePair> candidatePairs(const std::vector<unsigned char> &content, int rows, int cols)
{
    std::vector<TilePair> pairs;
    if (rows <= 0 || cols <= 0 || content.size() < std::size_t(rows) * std::size_t(cols))
        return pairs;
    auto at = [&](int r, int c) { return content[std::size_t(r * cols + c)] != 0; };
    // A 2 x 3 grid full of content gives 1-4, 2-5, 3-6, then 1-2, 2-3, 4-5, 5-6.
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (at(r, c) && at(r + 1, c))
                pairs.push_back({r * cols + c + 1, (r + 1) * cols + c + 1, 0, 0});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c)
            if (at(r, c) && at(r, c + 1))
                pairs.push_back({r * cols + c + 1, r * cols + c + 2, 0, 0});
    return pairs;
}

bool findOffset(cv::Point2d &offset, const cv::Mat &descriptors1, const cv::Mat &descriptors2,
                const std::vector<cv::KeyPoint> &keypoints1, const std::vector<cv::KeyPoint> &keypoints2)
{
    // The k-d trees need float descriptors, and both sets must have the same length per row to be
    // compared.
    if (descriptors1.empty() || descriptors2.empty() || descriptors1.type() != CV_32F ||
        descriptors2.type() != CV_32F || descriptors1.cols != descriptors2.cols)
        return false;
    try {
        cv::FlannBasedMatcher matcher(cv::makePtr<cv::flann::KDTreeIndexParams>(4),
                                      cv::makePtr<cv::flann::SearchParams>(32, 0.0f, true));
        std::vector<cv::DMatch> matches;
        matcher.match(descriptors1, descriptors2, matches);
        float largest = 0;
        for (const cv::DMatch &m : matches)
            largest = std::max(largest, m.distance);
        std::vector<cv::Point2f> p1, p2;
        for (const cv::DMatch &m : matches) {
            // The limit is relative to this pair of tiles: a largest distance of 300 keeps matches
            // under 150. When all distances are equal, none is kept and the function returns
            // false.
            if (!(m.distance < 0.5f * largest))
                continue;
            // An index outside the keypoint lists is no match.
            if (m.queryIdx < 0 || std::size_t(m.queryIdx) >= keypoints1.size() || m.trainIdx < 0 ||
                std::size_t(m.trainIdx) >= keypoints2.size())
                continue;
            p1.push_back(keypoints1[std::size_t(m.queryIdx)].pt);
            p2.push_back(keypoints2[std::size_t(m.trainIdx)].pt);
        }
        if (p1.size() < 5)
            return false;
        // Tile 2's points are the source, so the translation column tells where tile 2's origin
        // lands in tile 1. Swapping the arguments would give the opposite mapping.
        const cv::Mat h = cv::findHomography(p2, p1, cv::RANSAC, 3, cv::noArray(), 2000, 0.995);
        if (h.empty())
            return false;
        const cv::Point2d found(h.at<double>(0, 2), h.at<double>(1, 2));
        if (!std::isfinite(found.x) || !std::isfinite(found.y))
            return false;
        // Written only after every check has passed, which keeps the caller's value intact on
        // failure.
        offset = found;
        return true;
    } catch (const cv::Exception &) {
        return false;
    }
}

bool leastSquaresPositions(const std::vector<int> &first, const std::vector<int> &second,
                           const std::vector<double> &offsets, int tiles, std::vector<double> &positions)
{
    const int m = int(offsets.size());
    if (tiles < 2 || m == 0 || first.size() != offsets.size() || second.size() != offsets.size())
        return false;
    // Each row states position[j] - position[i] = offset. Tile 0 has no column because it is fixed
    // at 0; otherwise all tiles could shift together and the equations would have no single
    // solution.
    cv::Mat a = cv::Mat::zeros(m, tiles - 1, CV_64F);
    cv::Mat b(m, 1, CV_64F);
    for (int k = 0; k < m; ++k) {
        const int i = first[std::size_t(k)], j = second[std::size_t(k)];
        // Index 0 is refused as a second tile, since it has no column to receive the 1.
        if (i < 0 || j < 1 || i >= tiles || j >= tiles)
            return false;
        if (i >= 1)
            a.at<double>(k, i - 1) = -1;
        a.at<double>(k, j - 1) = 1;
        b.at<double>(k, 0) = offsets[std::size_t(k)];
    }
    cv::Mat p;
    // Contradictory offsets are evened out: 0 to 1 = 100, 1 to 2 = 100 and 0 to 2 = 206 give
    // positions 102 and 204, spreading the error of 6 equally over the three pairs.
    if (!cv::solve(a.t() * a, a.t() * b, p, cv::DECOMP_LU))
        return false;
    // Already overwritten when the check below fails, so the positions may be used only after a
    // true result.
    positions.assign(p.begin<double>(), p.end<double>());
    for (double v : positions)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace StitchingSteps
