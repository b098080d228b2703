#include "WaveletPeaks.h"

#include "VectorToolbox.h"
#include "WaveletTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

struct Bounds
{
    int left = 0;  // one past the left valley
    int right = 0; // the right valley
};

// Valleys around column p on one row: the first valley left of p (from p-1 down) and the first at
// or right of p.
Bounds valleyBounds(const Eigen::MatrixXi &valleys, int row, int p)
{
    const auto n = static_cast<int>(valleys.cols());
    Bounds bounds;
    int left = p - 1;
    while (left >= 0 && valleys(row, left) != 1)
        --left;
    int right = p;
    while (right < n && valleys(row, right) != 1)
        ++right;
    bounds.left = left + 1;
    bounds.right = std::min(right, n - 1);
    return bounds;
}

// First position of the largest value among data[from .. to-1].
int firstArgMax(const Eigen::VectorXd &data, int from, int to)
{
    int best = from;
    for (int i = from + 1; i < to; ++i) {
        if (data[i] > data[best])
            best = i;
    }
    return best;
}

// Whether data[q] equals the smallest value of data[from .. to] (both included); NaN never does.
bool isWindowMinimum(const Eigen::VectorXd &data, int q, int from, int to)
{
    double smallest = std::numeric_limits<double>::infinity();
    bool any = false;
    for (int i = from; i <= to; ++i) {
        if (!std::isnan(data[i]) && (!any || data[i] < smallest)) {
            smallest = data[i];
            any = true;
        }
    }
    return any && data[q] == smallest;
}

bool insideTransform(const RidgeLine &ridge, const Eigen::MatrixXd &transform)
{
    if (ridge.rows.empty() || ridge.rows.size() != ridge.columns.size())
        return false;
    for (int k = 0; k < ridge.size(); ++k) {
        if (ridge.rows[k] < 0 || ridge.rows[k] >= transform.rows() || ridge.columns[k] < 0 || ridge.columns[k] >= transform.cols())
            return false;
    }
    return true;
}

int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(value));
}

// Step 5 of the finder: the bound moves to a local minimum within 9 points of the ridge's valley.
int refineLeftBound(const Eigen::VectorXd &data, int s)
{
    for (int i = 1; i <= 9; ++i) {
        const int q = s - i;
        if (q >= 1 && isWindowMinimum(data, q, q - 1, s - 1))
            return q;
    }
    if (s - 9 >= 0 && isWindowMinimum(data, s - 9, s - 9, s - 1))
        return s - 9;
    return s;
}

int refineRightBound(const Eigen::VectorXd &data, int e)
{
    const auto n = static_cast<int>(data.size());
    for (int i = 1; i <= 9; ++i) {
        const int q = e + i;
        if (q + 1 <= n - 1 && isWindowMinimum(data, q, e, q + 1))
            return q;
    }
    if (e + 9 <= n - 1 && isWindowMinimum(data, e + 9, e, e + 9))
        return e + 9;
    return e;
}

// Step 6: walking outwards from the peak, the bound is the last point before the values rise again.
int descendLeft(const Eigen::VectorXd &data, int peak, int refined)
{
    double previous = data[peak];
    for (int c = peak; c >= 0; --c) {
        if (data[c] > previous)
            return c + 1;
        previous = data[c];
    }
    return refined;
}

int descendRight(const Eigen::VectorXd &data, int peak, int refined)
{
    const auto n = static_cast<int>(data.size());
    double previous = data[peak];
    for (int c = peak; c < n; ++c) {
        if (data[c] > previous)
            return c - 1;
        previous = data[c];
    }
    return refined;
}

} // namespace

Eigen::MatrixXi valleyMask(const Eigen::MatrixXd &transform)
{
    Eigen::MatrixXi valleys = relativeMinimaMask(transform, 1);
    const Eigen::Index n = transform.cols();
    for (Eigen::Index c = 0; c < n; ++c) {
        for (Eigen::Index r = 0; r < transform.rows(); ++r) {
            if (transform(r, c) < 0.0 || c == 0 || c == n - 1)
                valleys(r, c) = 1;
        }
    }
    return valleys;
}

RidgePeakLists locatePeaksOnRidges(const Eigen::VectorXd &data, const std::vector<RidgeLine> &ridges,
                                   const Eigen::MatrixXd &transform)
{
    const auto n = static_cast<int>(data.size());
    RidgePeakLists found;
    if (n == 0 || transform.cols() != n)
        return found;
    const Eigen::MatrixXi valleys = valleyMask(transform);

    for (const RidgeLine &ridge : ridges) {
        if (!insideTransform(ridge, transform))
            continue;
        const int length = ridge.size();
        std::vector<int> positiveColumns;
        for (int k = 0; k < length; ++k) {
            if (transform(ridge.rows[k], ridge.columns[k]) > 0.0)
                positiveColumns.push_back(ridge.columns[k]);
        }

        if (positiveColumns.empty()) {
            if (length <= 2)
                continue;
            const auto half = ridge.columns.begin() + length / 2;
            const int smallest = *std::min_element(ridge.columns.begin(), half);
            const int largest = *std::max_element(ridge.columns.begin(), half);
            const int lo = std::max(smallest - 3, 0);
            const int hi = std::min(largest + 4, n - 1);
            if (lo >= hi)
                continue;
            found.rightBounds.push_back(hi);
            found.leftBounds.push_back(lo);
            found.ridges.push_back(ridge);
            found.peaks.push_back(firstArgMax(data, lo, hi));
            continue;
        }

        // The most frequent column of the positive points; the map's order makes the smallest win a tie.
        std::map<int, int> frequency;
        for (int column : positiveColumns)
            ++frequency[column];
        int modeColumn = frequency.begin()->first;
        int modeCount = 0;
        for (const auto &entry : frequency) {
            if (entry.second > modeCount) {
                modeColumn = entry.first;
                modeCount = entry.second;
            }
        }
        int firstRowInMode = ridge.rows.front();
        for (int k = 0; k < length; ++k) {
            if (ridge.columns[k] == modeColumn) {
                firstRowInMode = ridge.rows[k];
                break;
            }
        }
        const Bounds search = valleyBounds(valleys, firstRowInMode, modeColumn);
        if (search.left >= search.right)
            continue;
        const int peak = firstArgMax(data, search.left, search.right);

        int rowOfMax = ridge.rows.front();
        double largest = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < length; ++k) {
            const double value = transform(ridge.rows[k], ridge.columns[k]);
            if (value > largest) {
                largest = value;
                rowOfMax = ridge.rows[k];
            }
        }
        const Bounds bounds = valleyBounds(valleys, rowOfMax, modeColumn);
        found.rightBounds.push_back(bounds.right);
        found.leftBounds.push_back(bounds.left);
        found.ridges.push_back(ridge);
        found.peaks.push_back(peak);
    }

    // One entry per peak position: the longest ridge (the earliest on a tie), then the five-point check.
    std::map<int, int> bestEntryByPeak;
    for (int t = 0; t < found.size(); ++t) {
        const auto it = bestEntryByPeak.find(found.peaks[t]);
        if (it == bestEntryByPeak.end())
            bestEntryByPeak.emplace(found.peaks[t], t);
        else if (found.ridges[t].size() > found.ridges[it->second].size())
            it->second = t;
    }
    RidgePeakLists merged;
    for (const auto &entry : bestEntryByPeak) {
        const int u = entry.first;
        const int t = entry.second;
        if (u < 3 || u + 2 >= n)
            continue;
        const double top = data[u];
        if (!(top > data[u - 2] && top > data[u - 1] && top > data[u + 1] && top > data[u + 2]))
            continue;
        merged.rightBounds.push_back(found.rightBounds[t]);
        merged.leftBounds.push_back(found.leftBounds[t]);
        merged.ridges.push_back(found.ridges[t]);
        merged.peaks.push_back(u);
    }
    return merged;
}

Eigen::VectorXd computeRidgeStrength(const Eigen::MatrixXd &transform, const RidgePeakLists &lists)
{
    Eigen::VectorXd strengths(lists.size());
    for (int t = 0; t < lists.size(); ++t) {
        const RidgeLine &ridge = lists.ridges[t];
        double largest = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < ridge.size(); ++k)
            largest = std::max(largest, transform(ridge.rows[k], ridge.columns[k]));
        strengths[t] = largest;
    }
    return strengths;
}

CwtPeakList findPeaksCwt(const Eigen::VectorXd &data, const Eigen::VectorXi &widths, double minRidgeStrength)
{
    CwtPeakList result;
    const Eigen::MatrixXd transform = cwtTransform(data, widths, "haar");
    const std::vector<RidgeLine> ridges = traceRidgeLines(transform);
    if (ridges.empty())
        return result;
    const RidgePeakLists lists = locatePeaksOnRidges(data, ridges, transform);
    const Eigen::VectorXd strengths = computeRidgeStrength(transform, lists);

    std::vector<int> heights, rightBounds, positions, leftBounds;
    for (int t = 0; t < lists.size(); ++t) {
        if (!(strengths[t] >= minRidgeStrength))
            continue;
        const int peak = lists.peaks[t];
        positions.push_back(peak);
        heights.push_back(truncateToInt(data[peak]));
        leftBounds.push_back(lists.leftBounds[t]);
        rightBounds.push_back(lists.rightBounds[t]);
    }
    for (size_t j = 0; j < positions.size(); ++j) {
        leftBounds[j] = refineLeftBound(data, leftBounds[j]);
        rightBounds[j] = refineRightBound(data, rightBounds[j]);
    }
    for (size_t j = 0; j < positions.size(); ++j) {
        leftBounds[j] = descendLeft(data, positions[j], leftBounds[j]);
        rightBounds[j] = descendRight(data, positions[j], rightBounds[j]);
    }
    result.heights = stdVectorToVectorXi(heights);
    result.rightBounds = stdVectorToVectorXi(rightBounds);
    result.positions = stdVectorToVectorXi(positions);
    result.leftBounds = stdVectorToVectorXi(leftBounds);
    return result;
}
