#include "HqiScorer.h"

#include "LibraryArrays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const int peakTableSize = 200;

// The record keys, made once (a lookup by a char literal would build a QString each time).
const QString &key(int which)
{
    static const QString keys[] = {"prewavelength", "preintensity", "prelength", "peakrshitidx", "peakintensity"};
    return keys[which];
}
enum { WavelengthKey, IntensityKey, LengthKey, IndexKey, PeakIntensityKey };
const int pretestByteLimit = 600;

// trunc(x) as an int when it is representable; false otherwise.
bool truncToInt(double x, int *out)
{
    if (!std::isfinite(x) || x >= 2147483647.0 || x <= -2147483648.0)
        return false;
    *out = int(std::trunc(x));
    return true;
}

} // namespace

HqiScorer::HqiScorer(const QVector<double> &sampleX, const QVector<double> &sampleY, const QVector<int> &samplePeaks,
                     double pretestRadius)
    : m_x(sampleX), m_y(sampleY), m_radius(pretestRadius), m_axisEnd(std::nan(""))
{
    const int n = std::min(m_x.size(), m_y.size());
    m_x.resize(n);
    m_y.resize(n);
    for (int s : samplePeaks)
        if (s >= 0 && s < n)
            m_peaks << s;
}

// A record's arrays as read for scoring: the doubles are read in place from the
// record's byte arrays (which this view keeps alive) when they are aligned for it.
struct HqiScorer::RecordView
{
    QByteArray wavelengthBytes, intensityBytes;
    const double *x = nullptr;
    const double *y = nullptr;
    int length = 0;
    int start = 0;
    int bins = 0;
};

namespace {

// The doubles of bytes (at least count of them): in place when aligned, else copied into spare.
const double *doublesOf(const QByteArray &bytes, int count, QVector<double> *spare)
{
    if (qint64(bytes.size()) < qint64(count) * qint64(sizeof(double)))
        return nullptr;
    if (reinterpret_cast<quintptr>(bytes.constData()) % alignof(double) == 0)
        return reinterpret_cast<const double *>(bytes.constData());
    spare->resize(count);
    if (count > 0)
        std::memcpy(spare->data(), bytes.constData(), size_t(count) * sizeof(double));
    return spare->constData();
}

// The non-negative part as the score takes it: negative values count as 0, NaN stays NaN.
inline double positivePart(double v)
{
    return v > 0 ? v : (v == v ? 0.0 : v);
}

// (Σ s·l)² / (Σ s² · Σ l²) · 100; 0 when a sum is 0, when the value exceeds 100, or when it is not finite.
double hqiOfSums(double sxy, double sxx, double syy)
{
    if (sxx == 0 || syy == 0)
        return 0.0;
    const double score = sxy * sxy / (sxx * syy) * 100.0;
    if (!std::isfinite(score) || score > 100.0 || sxy / syy * sxy / sxx * 100.0 > 100.0)
        return 0.0;
    return score;
}

// Σ a·b and Σ b² of the non-negative parts of b, with a already non-negative,
// in four interleaved partial sums. The sample's Σ a² is formed by the same
// routine, so a record equal to the sample gets three bit-equal sums and its
// score is exactly 100.
void positiveSums(const double *a, const double *b, int n, double *ab, double *bb)
{
    double p0 = 0, p1 = 0, p2 = 0, p3 = 0, q0 = 0, q1 = 0, q2 = 0, q3 = 0;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const double b0 = positivePart(b[k]), b1 = positivePart(b[k + 1]);
        const double b2 = positivePart(b[k + 2]), b3 = positivePart(b[k + 3]);
        p0 += a[k] * b0;
        p1 += a[k + 1] * b1;
        p2 += a[k + 2] * b2;
        p3 += a[k + 3] * b3;
        q0 += b0 * b0;
        q1 += b1 * b1;
        q2 += b2 * b2;
        q3 += b3 * b3;
    }
    for (; k < n; ++k) {
        const double bk = positivePart(b[k]);
        p0 += a[k] * bk;
        q0 += bk * bk;
    }
    *ab = (p0 + p1) + (p2 + p3);
    *bb = (q0 + q1) + (q2 + q3);
}

} // namespace

HqiScorer::Stage HqiScorer::viewRecord(const QVariantMap &record, RecordView *view) const
{
    const QVariant wavelength = record.value(key(WavelengthKey));
    const QVariant intensity = record.value(key(IntensityKey));
    if (LibraryArrays::isZeroValue(wavelength) || LibraryArrays::isZeroValue(intensity))
        return BadArrays;
    const int len = record.value(key(LengthKey)).toInt();
    if (len < 0 || wavelength.type() != QVariant::ByteArray
        || qint64(wavelength.toByteArray().size()) != qint64(len) * qint64(sizeof(double)))
        return BadArrays;
    // The intensities must hold len values too, or the record is not scored.
    if (intensity.type() != QVariant::ByteArray)
        return BadArrays;
    view->wavelengthBytes = wavelength.toByteArray();
    view->intensityBytes = intensity.toByteArray();
    thread_local QVector<double> spareX, spareY;
    const double *libX = doublesOf(view->wavelengthBytes, len, &spareX);
    const double *libY = doublesOf(view->intensityBytes, len, &spareY);
    if (!libX || !libY)
        return BadArrays;
    // A damaged record (NaN or infinite values) is not scored: such values would
    // spread through the grid and break the ranking.
    for (int i = 0; i < len; ++i)
        if (!std::isfinite(libX[i]) || !std::isfinite(libY[i]))
            return BadArrays;

    // Peak pre-test, for records with short peak lists only.
    const QVariant indexValue = record.value(key(IndexKey));
    const QVariant peakIntensity = record.value(key(PeakIntensityKey));
    const QByteArray indexBytes = indexValue.toByteArray();
    if (indexBytes.size() < pretestByteLimit && peakIntensity.toByteArray().size() < pretestByteLimit) {
        qint32 table[peakTableSize] = {};
        std::memcpy(table, indexBytes.constData(),
                    std::min<size_t>(size_t(indexBytes.size()) / sizeof(qint32) * sizeof(qint32), sizeof(table)));
        int listed = 0;
        int matched = 0;
        for (int i = 0; i < peakTableSize && table[i] != 0; ++i) {
            const int p = table[i];
            ++listed;
            if (p <= 0 || p >= len)
                continue;
            for (int s : m_peaks)
                if (s <= len && std::fabs(m_x[s] - libX[p]) < m_radius)
                    ++matched;
        }
        if (listed > 0 && double(matched) * 100.0 / double(listed) < 10.0)
            return PreTestFailed;
    }

    if (len == 0 || m_x.isEmpty())
        return NoOverlap;
    int start, end;
    const double sampleEnd = std::isnan(m_axisEnd) ? m_x.last() : m_axisEnd;
    if (!truncToInt(std::max(libX[0], m_x[0]), &start) || !truncToInt(std::min(libX[len - 1], sampleEnd), &end))
        return NoOverlap;
    if (end < start)
        return NoOverlap;
    view->x = libX;
    view->y = libY;
    view->length = len;
    view->start = start;
    view->bins = end - start;
    return Scored;
}

void HqiScorer::useSampleGrid(int start, int bins) const
{
    // Records of one library mostly share their axis, so the sample's grid (and
    // its part of the score) is made again only when the grid changes.
    if (m_gridValid && m_gridStart == start && m_gridBins == bins)
        return;
    resampleInto(m_x.constData(), m_y.constData(), m_x.size(), start, bins, &m_sampleGrid);
    m_samplePositive.resize(m_sampleGrid.size());
    for (int k = 0; k < m_sampleGrid.size(); ++k)
        m_samplePositive[k] = positivePart(m_sampleGrid[k]);
    double unused = 0;
    positiveSums(m_samplePositive.constData(), m_samplePositive.constData(), m_samplePositive.size(), &unused,
                 &m_sampleSquares);
    m_gridStart = start;
    m_gridBins = bins;
    m_gridValid = true;
}

HqiScorer::Result HqiScorer::score(const QVariantMap &record) const
{
    Result result;
    RecordView view;
    result.stage = viewRecord(record, &view);
    if (result.stage != Scored)
        return result;
    result.score = scoreOnGrid(view);
    return result;
}

double HqiScorer::scoreOnGrid(const RecordView &view) const
{
    useSampleGrid(view.start, view.bins);
    thread_local QVector<double> libraryGrid;
    resampleInto(view.x, view.y, view.length, view.start, view.bins, &libraryGrid);
    double sxy = 0, syy = 0;
    positiveSums(m_samplePositive.constData(), libraryGrid.constData(), libraryGrid.size(), &sxy, &syy);
    return hqiOfSums(sxy, m_sampleSquares, syy);
}

QVector<double> HqiScorer::resampleOntoGrid(const double *x, const double *y, int n, int start, int bins)
{
    QVector<double> grid;
    resampleInto(x, y, n, start, bins, &grid);
    return grid;
}

void HqiScorer::resampleInto(const double *x, const double *y, int n, int start, int bins, QVector<double> *grid)
{
    grid->resize(std::max(bins, 0));
    std::fill(grid->begin(), grid->end(), 0.0);
    int prev = 0;
    double last = 0.0;
    double *g = grid->data();
    for (int i = 0; i < n; ++i) {
        int t;
        if (!truncToInt(x[i], &t))
            continue;
        const qint64 b64 = qint64(t) - start;
        if (b64 < 0 || b64 >= bins)
            continue;
        const int b = int(b64);
        const double v = y[i];
        if (b - prev >= 1) {
            const int gap = b - prev;
            for (int k = 1; k < gap; ++k)
                g[prev + k] = last + k * (v - last) / gap;
            g[b] = v;
        } else {
            g[b] = (g[b] + v) / 2;
        }
        prev = b;
        last = g[b];
    }
}

double HqiScorer::hqiOfGrids(const QVector<double> &sample, const QVector<double> &library)
{
    const int n = std::min(sample.size(), library.size());
    if (n < 1)
        return 0.0;
    double sxy = 0, sxx = 0, syy = 0;
    for (int k = 0; k < n; ++k) {
        const double s = positivePart(sample[k]);
        const double l = positivePart(library[k]);
        sxy += s * l;
        sxx += s * s;
        syy += l * l;
    }
    return hqiOfSums(sxy, sxx, syy);
}

QVector<double> HqiScorer::scoreLibrary(QList<QVariantMap> &library, const std::function<void(int)> &progress) const
{
    const int n = library.size();
    QVector<double> scores(n, 0.0);
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(int(qint64(i) * 100 / n));
        scores[i] = score(library.at(i)).score;
        library[i].insert("fcorr", scores[i]);
    }
    return scores;
}

QList<QVariantMap> selectRankedResults(const QList<QVariantMap> &library, const QVector<double> &scores,
                                       const QVector<int> &order, int threshold, int maxResults)
{
    QList<QVariantMap> results;
    for (int k = 0; k < order.size() && k < maxResults; ++k) {
        const int i = order[k];
        if (i < 0 || i >= library.size() || i >= scores.size() || scores[i] < threshold)
            continue;
        QVariantMap hit = library.at(i);
        hit.insert("purity", 100);
        results << hit;
    }
    return results;
}
