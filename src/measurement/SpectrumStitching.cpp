/*
 * Joins spectrometer segments end to end, scaling each one after the first so that its start meets
 * the end of the one before. The running factor carries from segment to segment, so a change at
 * one join moves everything after it. One version builds a new vector, the other rewrites a flat
 * array and must therefore read each mean before it overwrites the values.
 */
#include "measurement/SpectrumStitching.h"

#include <algorithm>

namespace {
constexpr int joinWidth = 5;

// Mean of values [begin, end) of v; false when the range is empty.
bool meanOf(const QVector<double> &v, int begin, int end, double *mean)
{
    // An empty range leaves *mean untouched, so callers have to look at the result before using
    // it.
    if (end <= begin)
        return false;
    double sum = 0.0;
    for (int k = begin; k < end; ++k)
        sum += v[k];
    *mean = sum / (end - begin);
    return true;
}
}

QVector<double> stitchSpectrumSegments(const QList<QVector<double>> &segments)
{
    if (segments.isEmpty())
        return {};
    if (segments.size() == 1)
        return segments.first();

    int total = 0;
    for (const QVector<double> &s : segments)
        total += s.size();
    QVector<double> out;
    out.reserve(total);
    out += segments.first();

    double factor = 1.0;
    for (int i = 1; i < segments.size(); ++i) {
        const QVector<double> &prev = segments[i - 1];
        const QVector<double> &cur = segments[i];
        double tail = 0.0, head = 0.0;
        // A segment shorter than joinWidth is averaged whole: with 3 values the range starts at 3
        // - 3 = 0.
        const bool haveTail = meanOf(prev, prev.size() - std::min(joinWidth, int(prev.size())), prev.size(), &tail);
        const bool haveHead = meanOf(cur, 0, std::min(joinWidth, int(cur.size())), &head);
        // Means are of unscaled values, so the old factor has to stay in the product. Tail 10
        // against head 5 gives 2; a next join of 6 against 4 gives 2 * 6 / 4 = 3, and both sides
        // then meet at 12.
        if (haveTail && haveHead && head != 0.0)
            factor = factor * tail / head;
        for (double v : cur)
            out.append(factor * v);
    }
    return out;
}

void stitchSpectrumSegmentsInPlace(double *values, const int *lengths, int count)
{
    // The tail of a segment is its mean before it was scaled: taken before the scaling.
    double factor = 1.0;
    int offset = 0;
    double tail = 0.0;
    bool haveTail = false;
    for (int i = 0; i < count; ++i) {
        double *cur = values + offset;
        const int m = lengths[i];
        if (i > 0) {
            double head = 0.0;
            const int headEnd = std::min(joinWidth, m);
            const bool haveHead = headEnd > 0;
            if (haveHead) {
                double sum = 0.0;
                for (int k = 0; k < headEnd; ++k)
                    sum += cur[k];
                head = sum / headEnd;
            }
            if (haveTail && haveHead && head != 0.0)
                factor = factor * tail / head;
        }
        // Taken for the next round, while cur still holds its unscaled values.
        const int tailBegin = m - std::min(joinWidth, m);
        haveTail = m > tailBegin;
        if (haveTail) {
            double sum = 0.0;
            for (int k = tailBegin; k < m; ++k)
                sum += cur[k];
            tail = sum / (m - tailBegin);
        }
        if (i > 0)
            for (int k = 0; k < m; ++k)
                cur[k] = factor * cur[k];
        offset += m;
    }
}
