/*
 * Builds a panorama from numbered tile files in two ways that share their reading, content test,
 * features, pair matching and blending. The preparation fills one record of tiles, the matching
 * turns its features into measured offsets between neighbours, and a placement turns those offsets
 * into the corner positions the blender needs. One placement solves for the positions of a
 * connected group of tiles; the other averages the offsets and lays out every tile, those without
 * content included. Both clear the panorama first and turn OpenCV exceptions into a false result.
 */
#include "imaging/algorithms/StitchingRun.h"

#include "imaging/algorithms/StitchingSteps.h"

#include <QDebug>
#include <QImage>
#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/core/ocl.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/stitching/detail/blenders.hpp>

#include <iostream>
#include <map>
#include <set>
#include <vector>

namespace StitchingRun {
namespace {

// A tile file as 8-bit BGR, as OpenCV's reader gives colour images (alpha dropped,
// grey repeated); empty when it cannot be read. Read by Qt: OpenCV's image reader
// would link its codecs (GDAL, GDCM and theirs) into the program, whose start-up
// then pays for loading and binding them.
cv::Mat readTile(const std::string &path)
{
    // Converting a null image gives a null image, so the one test below covers both a missing file
    // and one that cannot be decoded.
    const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB888);
    if (image.isNull())
        return cv::Mat();
    // This matrix borrows the QImage's pixels. The stride must be passed because QImage pads rows
    // to four bytes: a row 5 pixels wide holds 15 bytes of colour but takes 16. The conversion
    // below writes into a buffer of its own, so the result outlives the QImage.
    const cv::Mat rgb(image.height(), image.width(), CV_8UC3, const_cast<uchar *>(image.constBits()),
                      size_t(image.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// The working data of one run. Its vectors are indexed by tile number minus one, row by row, so
// the same index reaches a tile's image, content flag and features.
struct Tiles
{
    std::vector<cv::Mat> images;
    std::vector<unsigned char> content;
    int contentCount = 0;
    std::vector<std::vector<cv::KeyPoint>> keypoints; // per tile (empty for no content)
    std::vector<cv::Mat> descriptors;
};

// Steps shared by both placements: read, test for content, compute features.
bool prepare(const std::string &prefix, int rows, int cols, const StitchingReport &report, bool noteEachTile,
             Tiles &tiles)
{
    if (rows <= 0 || cols <= 0) {
        qDebug() << "stitching: no tiles in a grid of" << rows << "x" << cols;
        return false;
    }
    const int count = rows * cols;
    // All tiles are read before the first is tested, so an unreadable last file ends the run
    // before any report is made.
    for (int n = 1; n <= count; ++n) {
        cv::Mat image = readTile(StitchingSteps::tileName(prefix, n));
        if (image.empty()) {
            qDebug() << "stitching: tile" << n << "cannot be read";
            return false;
        }
        tiles.images.push_back(image);
    }
    // The matrix only serves the printout; later steps read tiles.content. With 3 columns, n = 4
    // lands in row 1, column 1.
    cv::Mat mask(rows, cols, CV_8U, cv::Scalar(0));
    for (int n = 0; n < count; ++n) {
        const bool content = StitchingSteps::isContentTile(tiles.images[std::size_t(n)]);
        tiles.content.push_back(content ? 255 : 0);
        mask.at<uchar>(n / cols, n % cols) = content ? 255 : 0;
        tiles.contentCount += content ? 1 : 0;
    }
    std::cout << mask << std::endl;
    // Reported even when the count is 0, ahead of the failure return.
    if (report.contentCounted)
        report.contentCounted(tiles.contentCount);
    if (tiles.contentCount == 0) {
        qDebug() << "stitching: no tile shows sample";
        return false;
    }
    // Sized for the whole grid, so tiles without content keep empty entries and the indexes stay
    // aligned.
    tiles.keypoints.resize(std::size_t(count));
    tiles.descriptors.resize(std::size_t(count));
    int done = 0;
    for (int n = 0; n < count; ++n) {
        if (!tiles.content[std::size_t(n)])
            continue;
        if (noteEachTile)
            qDebug() << n + 1 << "计算特征点";
        if (!StitchingSteps::tileFeatures(tiles.images[std::size_t(n)], tiles.keypoints[std::size_t(n)],
                                          tiles.descriptors[std::size_t(n)])) {
            qDebug() << "stitching: no features for tile" << n + 1;
            return false;
        }
        // Counts finished content tiles, not tile numbers: content in tiles 2 and 5 reports 1,
        // then 2.
        if (report.progress)
            report.progress(++done);
    }
    return true;
}

// Matches the candidate pairs; vertical ones first. `afterVertical` and `afterHorizontal` run
// once each group is done.
std::vector<StitchingSteps::TilePair> matchPairs(const Tiles &tiles, int rows, int cols,
                                                 const std::function<void()> &afterVertical,
                                                 const std::function<void()> &afterHorizontal,
                                                 std::vector<bool> *vertical)
{
    std::vector<StitchingSteps::TilePair> matched;
    const std::vector<StitchingSteps::TilePair> candidates = StitchingSteps::candidatePairs(tiles.content, rows, cols);
    bool verticalDone = false;
    for (StitchingSteps::TilePair pair : candidates) {
        // Tile numbers differ by cols in a vertical pair and by 1 in a horizontal one. The two
        // differences coincide only in a grid one column wide, which has no horizontal pairs.
        const bool isVertical = pair.second - pair.first == cols && (cols > 1 || rows > 1);
        // The candidates come with the vertical pairs first, so the first horizontal one marks the
        // end of the vertical group. Another order would make this callback run too early.
        if (!isVertical && !verticalDone) {
            verticalDone = true;
            if (afterVertical)
                afterVertical();
        }
        const std::size_t a = std::size_t(pair.first - 1), b = std::size_t(pair.second - 1);
        cv::Point2d offset;
        // A pair without a usable offset is left out, and its direction flag with it, so the flags
        // stay parallel to the returned pairs.
        if (StitchingSteps::findOffset(offset, tiles.descriptors[a], tiles.descriptors[b], tiles.keypoints[a],
                                       tiles.keypoints[b])) {
            pair.x = offset.x;
            pair.y = offset.y;
            matched.push_back(pair);
            if (vertical)
                vertical->push_back(isVertical);
        }
    }
    // Without a horizontal candidate the loop never crosses the boundary; calling here keeps
    // afterVertical to exactly one call, ahead of afterHorizontal.
    if (!verticalDone && afterVertical)
        afterVertical();
    if (afterHorizontal)
        afterHorizontal();
    return matched;
}

// Images and corners must be parallel. Corners may be negative, because the blender derives the
// panorama's area from the extent of all tiles together.
bool blend(const std::vector<cv::Mat> &images, const std::vector<cv::Point> &corners, cv::Mat &panorama)
{
    std::vector<cv::Size> sizes;
    for (const cv::Mat &image : images)
        sizes.push_back(image.size());
    cv::Ptr<cv::detail::Blender> blender = cv::detail::Blender::createDefault(cv::detail::Blender::MULTI_BAND, false);
    blender->prepare(corners, sizes);
    for (std::size_t i = 0; i < images.size(); ++i) {
        // A full mask lets every pixel of the tile take part, the overlaps included.
        const cv::Mat mask(images[i].size(), CV_8U, cv::Scalar(255));
        blender->feed(images[i], mask, corners[i]);
    }
    cv::Mat result, resultMask;
    blender->blend(result, resultMask);
    // The blender returns signed 16-bit values; the conversion clips them to 0 .. 255.
    result.convertTo(panorama, CV_8UC3, 1, 0);
    return !panorama.empty();
}

} // namespace

bool leastSquares(const std::string &prefix, int rows, int cols, const StitchingReport &report, cv::Mat &panorama)
{
    panorama.release();
    try {
        Tiles tiles;
        if (!prepare(prefix, rows, cols, report, false, tiles))
            return false;
        const int k = tiles.contentCount;
        // A successful preparation guarantees at least one content tile, so this search stops
        // inside the vector.
        int anchor = 0;
        while (!tiles.content[std::size_t(anchor)])
            ++anchor;
        const std::vector<StitchingSteps::TilePair> pairs = matchPairs(
            tiles, rows, cols, [&] { if (report.progress) report.progress(k + 5); },
            [&] { if (report.progress) report.progress(k + 10); }, nullptr);
        if (pairs.empty()) {
            qDebug() << "stitching: no pair of tiles matched";
            return false;
        }
        // The group of matched tiles joined to the first one, row by row.
        std::set<int> matchedTiles;
        for (const StitchingSteps::TilePair &p : pairs) {
            matchedTiles.insert(p.first);
            matchedTiles.insert(p.second);
        }
        // The set is ordered, so the group grows from the lowest matched tile number.
        std::set<int> group{*matchedTiles.begin()};
        // One pass may not be enough. With pairs 2-5 and 1-2 in that order and the group starting
        // at 1, the first pass adds only 2 and the second adds 5. The loop ends after a pass that
        // adds nothing.
        for (bool grew = true; grew;) {
            grew = false;
            for (const StitchingSteps::TilePair &p : pairs) {
                // The counts differ exactly when one end of the pair is already inside the group.
                if (group.count(p.first) != group.count(p.second)) {
                    group.insert(p.first);
                    group.insert(p.second);
                    grew = true;
                }
            }
        }
        if (group.size() < matchedTiles.size())
            qDebug() << "stitching: tiles apart from the first group dropped:" << int(matchedTiles.size() - group.size());
        // Renumbers the group without gaps, as the solver expects: tiles 2, 3 and 5 become 0, 1
        // and 2. Index 0 is the tile whose position the solver holds at zero.
        std::map<int, int> indexOf;
        for (int tile : group)
            indexOf.emplace(tile, int(indexOf.size()));
        std::vector<int> first, second;
        std::vector<double> xs, ys;
        for (const StitchingSteps::TilePair &p : pairs) {
            // Once growth has stopped, a pair lies wholly inside or wholly outside the group, so
            // testing one end is enough.
            if (!group.count(p.first))
                continue;
            first.push_back(indexOf[p.first]);
            second.push_back(indexOf[p.second]);
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        std::vector<double> px, py;
        // The axes are solved separately over the same pairs, so each position list has one entry
        // fewer than the group has tiles.
        if (!StitchingSteps::leastSquaresPositions(first, second, xs, int(group.size()), px) ||
            !StitchingSteps::leastSquaresPositions(first, second, ys, int(group.size()), py)) {
            qDebug() << "stitching: the tile positions cannot be solved";
            return false;
        }
        const int r0 = anchor / cols, c0 = anchor % cols;
        // A starting point taken from the anchor's grid place and added to every corner alike; the
        // spacing between tiles comes from the solution. Row 1, column 2 gives x0 = 285 + 30 = 315
        // and y0 = 430 - 20 = 410.
        const double x0 = double(int(285.0 * r0 + 15.0 * c0)), y0 = double(int(215.0 * c0 - 20.0 * r0));
        std::vector<cv::Point> corners;
        std::vector<cv::Mat> images;
        // Index 0 has no entry in px and py, hence the shift by one: index 2 reads element 1.
        // Corners and images are appended together to stay parallel.
        for (const auto &entry : indexOf) {
            const int j = entry.second;
            corners.emplace_back(j == 0 ? int(x0) : int(x0 + px[std::size_t(j - 1)]),
                                 j == 0 ? int(y0) : int(y0 + py[std::size_t(j - 1)]));
            images.push_back(tiles.images[std::size_t(entry.first - 1)]);
        }
        return blend(images, corners, panorama);
    } catch (const cv::Exception &e) {
        qDebug() << "stitching failed:" << e.what();
        // Drops whatever had been written before the exception, so a failed run leaves no partial
        // picture.
        panorama.release();
        return false;
    }
}

bool meanGrid(const std::string &prefix, int rows, int cols, const StitchingReport &report, cv::Mat &panorama)
{
    panorama.release();
    try {
        Tiles tiles;
        if (!prepare(prefix, rows, cols, report, true, tiles))
            return false;
        std::vector<bool> vertical;
        // With both callbacks empty, the progress values of this run end with the last content
        // tile's features.
        const std::vector<StitchingSteps::TilePair> pairs = matchPairs(tiles, rows, cols, {}, {}, &vertical);
        double hx = 0, hy = 0, vx = 0, vy = 0;
        int h = 0, v = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            // Offsets are averaged per direction, since a step along a row and a step down a
            // column each have their own x and y part.
            if (vertical[i]) {
                vx += pairs[i].x;
                vy += pairs[i].y;
                ++v;
            } else {
                hx += pairs[i].x;
                hy += pairs[i].y;
                ++h;
            }
        }
        // A grid direction without one matched pair has no spacing (except a grid one tile wide in it).
        if ((h == 0 && cols > 1) || (v == 0 && rows > 1)) {
            qDebug() << "stitching: no matched pair in one direction";
            return false;
        }
        // A direction without pairs gets this far only when the grid is one tile wide in it. Its
        // spacing of 0 is then multiplied by an index that is also 0, and the test avoids dividing
        // by zero.
        hx = h ? hx / h : 0;
        hy = h ? hy / h : 0;
        vx = v ? vx / v : 0;
        vy = v ? vy / v : 0;
        qDebug() << hx << hy << vx << vy;
        std::vector<cv::Point> corners;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                // With hx 200, hy 4, vx -3 and vy 150, row 2, column 1 lands at (194, 304).
                // Truncating once per corner, not once per step, keeps rounding errors from adding
                // up across the grid.
                const cv::Point corner(int(c * hx + r * vx), int(c * hy + r * vy));
                std::cout << "[" << corner.x << ", " << corner.y << "]" << std::endl;
                corners.push_back(corner);
            }
        }
        // Off for the whole process from here on.
        cv::ocl::setUseOpenCL(false);
        // The corners were built row by row for the whole grid, the same order in which the images
        // were read.
        return blend(tiles.images, corners, panorama);
    } catch (const cv::Exception &e) {
        qDebug() << "stitching failed:" << e.what();
        panorama.release();
        return false;
    }
}

} // namespace StitchingRun
