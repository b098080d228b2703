#include "processing/WaveletPeaks.h"

#include "processing/FlatRidges.h"
#include "processing/WaveletTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Bounds
{
    int left = 0;  // one past the left valley
    int right = 0; // the right valley
};

// Valleys around column p on one row of the valley mask: the first valley left of p (from p-1
// down) and the first at or right of p.
Bounds valleyBounds(const unsigned char *valleys, int n, int p)
{
    Bounds bounds;
    int left = p - 1;
    while (left >= 0 && valleys[left] == 0)
        --left;
    int right = p;
    while (right < n && valleys[right] == 0)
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

bool insideTransform(const int *rows, const int *columns, int length, const TransformRows &transform)
{
    if (length == 0)
        return false;
    for (int k = 0; k < length; ++k) {
        if (rows[k] < 0 || rows[k] >= transform.rows || columns[k] < 0 || columns[k] >= transform.cols)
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

// One ridge that yields a peak: its index among the ridges, the peak, and the valley bounds.
struct RidgePeak
{
    int ridge = 0;
    int peak = 0;
    int left = 0;
    int right = 0;
    int length = 0;
};

// One thread's storage for the peak search, kept between calls.
struct PeakSearchScratch
{
    std::vector<unsigned char> valleys;
    std::vector<int> counts;
    std::vector<RidgePeak> found;
    std::vector<int> order;
};

// 1 where the transform is negative, at strict relative minima along a row, and in the first and last columns.
void valleyRows(const TransformRows &transform, std::vector<unsigned char> &valleys)
{
    relativeExtremaRows(transform, false, valleys);
    const int n = transform.cols;
    for (int r = 0; r < transform.rows; ++r) {
        const double *v = transform.row(r);
        unsigned char *m = valleys.data() + static_cast<size_t>(r) * n;
        for (int c = 0; c < n; ++c)
            m[c] = static_cast<unsigned char>(m[c] | (v[c] < 0.0));
        if (n > 0) {
            m[0] = 1;
            m[n - 1] = 1;
        }
    }
}

// The largest coefficient along a ridge (NaN skipped, -inf when all are NaN) and the row of its
// first point.
double ridgeMaximum(const TransformRows &transform, const int *rows, const int *columns, int length, int *row)
{
    double largest = -std::numeric_limits<double>::infinity();
    *row = rows[0];
    for (int k = 0; k < length; ++k) {
        const double value = transform(rows[k], columns[k]);
        if (value > largest) {
            largest = value;
            *row = rows[k];
        }
    }
    return largest;
}

// The peaks of the ridges (see locatePeaksOnRidges), one per position, in increasing position.
void locateRidgePeaks(const double *data, int n, const TransformRows &transform, const FlatRidges &ridges,
                      PeakSearchScratch &scratch, std::vector<RidgePeak> &peaks)
{
    peaks.clear();
    std::vector<RidgePeak> &found = scratch.found;
    found.clear();
    if (n == 0 || transform.cols != n)
        return;
    const Eigen::Map<const Eigen::VectorXd> values(data, n);
    valleyRows(transform, scratch.valleys);
    const auto valleysOnRow = [&](int row) { return scratch.valleys.data() + static_cast<size_t>(row) * n; };

    for (int k = 0; k < ridges.count(); ++k) {
        const int length = ridges.length(k);
        const int *rows = ridges.rowsOf(k);
        const int *columns = ridges.columnsOf(k);
        if (!insideTransform(rows, columns, length, transform))
            continue;
        int lowest = std::numeric_limits<int>::max();
        int highest = std::numeric_limits<int>::min();
        for (int j = 0; j < length; ++j) {
            if (transform(rows[j], columns[j]) > 0.0) {
                lowest = std::min(lowest, columns[j]);
                highest = std::max(highest, columns[j]);
            }
        }

        if (lowest > highest) { // no positive point
            if (length <= 2)
                continue;
            const int *half = columns + length / 2;
            const int lo = std::max(*std::min_element(columns, half) - 3, 0);
            const int hi = std::min(*std::max_element(columns, half) + 4, n - 1);
            if (lo >= hi)
                continue;
            found.push_back({k, firstArgMax(values, lo, hi), lo, hi, length});
            continue;
        }

        // The most frequent column of the positive points, the smallest on a tie.
        std::vector<int> &counts = scratch.counts;
        counts.assign(static_cast<size_t>(highest - lowest + 1), 0);
        for (int j = 0; j < length; ++j) {
            if (transform(rows[j], columns[j]) > 0.0)
                ++counts[columns[j] - lowest];
        }
        const int modeColumn = lowest + static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
        int firstRowInMode = rows[0];
        for (int j = 0; j < length; ++j) {
            if (columns[j] == modeColumn) {
                firstRowInMode = rows[j];
                break;
            }
        }
        const Bounds search = valleyBounds(valleysOnRow(firstRowInMode), n, modeColumn);
        if (search.left >= search.right)
            continue;
        const int peak = firstArgMax(values, search.left, search.right);
        int rowOfMax = rows[0];
        ridgeMaximum(transform, rows, columns, length, &rowOfMax);
        const Bounds bounds = valleyBounds(valleysOnRow(rowOfMax), n, modeColumn);
        found.push_back({k, peak, bounds.left, bounds.right, length});
    }

    // One entry per peak position: the longest ridge (the earliest on a tie), then the five-point check.
    std::vector<int> &order = scratch.order;
    order.resize(found.size());
    for (size_t t = 0; t < found.size(); ++t)
        order[t] = static_cast<int>(t);
    std::sort(order.begin(), order.end(), [&found](int a, int b) {
        return found[a].peak != found[b].peak ? found[a].peak < found[b].peak : a < b;
    });
    for (size_t i = 0; i < order.size();) {
        const int u = found[order[i]].peak;
        int best = order[i];
        size_t next = i + 1;
        for (; next < order.size() && found[order[next]].peak == u; ++next) {
            if (found[order[next]].length > found[best].length)
                best = order[next];
        }
        i = next;
        if (u < 3 || u + 2 >= n)
            continue;
        const double top = data[u];
        if (!(top > data[u - 2] && top > data[u - 1] && top > data[u + 1] && top > data[u + 2]))
            continue;
        peaks.push_back(found[best]);
    }
}

void copyTransformToRows(const Eigen::MatrixXd &transform, std::vector<double> &rows)
{
    rows.resize(static_cast<size_t>(transform.size()));
    Eigen::Map<Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(rows.data(), transform.rows(),
                                                                                          transform.cols()) = transform;
}

} // namespace

Eigen::MatrixXi valleyMask(const Eigen::MatrixXd &transform)
{
    std::vector<double> rows;
    copyTransformToRows(transform, rows);
    std::vector<unsigned char> valleys;
    valleyRows({rows.data(), static_cast<int>(transform.rows()), static_cast<int>(transform.cols())}, valleys);
    return Eigen::Map<const Eigen::Matrix<unsigned char, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
               valleys.data(), transform.rows(), transform.cols())
        .cast<int>();
}

RidgePeakLists locatePeaksOnRidges(const Eigen::VectorXd &data, const std::vector<RidgeLine> &ridges,
                                   const Eigen::MatrixXd &transform)
{
    RidgePeakLists lists;
    std::vector<double> rows;
    copyTransformToRows(transform, rows);
    // A ridge whose two lists differ in length has no points the search could read.
    FlatRidges flat;
    for (const RidgeLine &ridge : ridges) {
        if (ridge.rows.size() == ridge.columns.size()) {
            flat.rows.insert(flat.rows.end(), ridge.rows.begin(), ridge.rows.end());
            flat.columns.insert(flat.columns.end(), ridge.columns.begin(), ridge.columns.end());
        }
        flat.close();
    }
    PeakSearchScratch scratch;
    std::vector<RidgePeak> peaks;
    locateRidgePeaks(data.data(), static_cast<int>(data.size()),
                     {rows.data(), static_cast<int>(transform.rows()), static_cast<int>(transform.cols())}, flat, scratch,
                     peaks);
    for (const RidgePeak &p : peaks) {
        lists.rightBounds.push_back(p.right);
        lists.leftBounds.push_back(p.left);
        lists.ridges.push_back(ridges[static_cast<size_t>(p.ridge)]);
        lists.peaks.push_back(p.peak);
    }
    return lists;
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
    // Peak marking runs on every redraw: one thread's transform, masks and ridges are kept for its next call.
    struct Storage
    {
        std::vector<double> transform;
        std::vector<unsigned char> maxima;
        FlatRidges ridges;
        PeakSearchScratch scratch;
        std::vector<RidgePeak> peaks;
    };
    thread_local Storage storage;
    const auto n = static_cast<int>(data.size());
    if (!cwtTransformRows(data.data(), n, widths, storage.transform))
        return result;
    const TransformRows transform{storage.transform.data(), static_cast<int>(widths.size()), n};
    traceFlatRidges(transform, storage.maxima, storage.ridges);
    if (storage.ridges.count() == 0)
        return result;
    std::vector<RidgePeak> &peaks = storage.peaks;
    locateRidgePeaks(data.data(), n, transform, storage.ridges, storage.scratch, peaks);

    // Peaks whose largest ridge coefficient reaches the threshold (NaN never does).
    size_t kept = 0;
    for (const RidgePeak &p : peaks) {
        int row = 0;
        const FlatRidges &ridges = storage.ridges;
        const double strength = ridgeMaximum(transform, ridges.rowsOf(p.ridge), ridges.columnsOf(p.ridge), p.length, &row);
        if (strength >= minRidgeStrength)
            peaks[kept++] = p;
    }
    result.heights.resize(static_cast<Eigen::Index>(kept));
    result.rightBounds.resize(static_cast<Eigen::Index>(kept));
    result.positions.resize(static_cast<Eigen::Index>(kept));
    result.leftBounds.resize(static_cast<Eigen::Index>(kept));
    for (size_t j = 0; j < kept; ++j) {
        const RidgePeak &p = peaks[j];
        const auto i = static_cast<Eigen::Index>(j);
        result.positions[i] = p.peak;
        result.heights[i] = truncateToInt(data[p.peak]);
        result.leftBounds[i] = descendLeft(data, p.peak, refineLeftBound(data, p.left));
        result.rightBounds[i] = descendRight(data, p.peak, refineRightBound(data, p.right));
    }
    return result;
}
