#include "identification/search/HqiScorer.h"

#include "identification/search/LibraryArrays.h"

#include "app/BlasThreads.h"
#include "app/LargePageBlock.h"

#include <cblas.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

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

// (Σ s·l)² / (Σ s² · Σ l²) · 100 of sums over n bins; 0 when a sum is 0, when the
// value exceeds 100, or when it is not finite. Each sum adds n non-negative
// products, so its relative error is below n·u (u the unit roundoff) in any order
// of summation, and the score, two of them over two more, is off by less than
// (4n + 8)·u. A value that close to 100 cannot be told from 100 and is 100: a
// record proportional to the sample scores 100 whichever order the sums took
// (the exact value never exceeds 100, by Cauchy–Schwarz). A value above 100
// beyond that comes from damage, and the rule's 0 holds.
double hqiOfSums(double sxy, double sxx, double syy, int n)
{
    if (sxx == 0 || syy == 0)
        return 0.0;
    const double score = sxy * sxy / (sxx * syy) * 100.0;
    if (!std::isfinite(score))
        return 0.0;
    const double highest = std::max(score, sxy / syy * sxy / sxx * 100.0);
    const double rounding = (4.0 * double(std::max(n, 1)) + 8.0) * (DBL_EPSILON / 2);
    if (score >= 100.0 * (1.0 - rounding) && highest <= 100.0 * (1.0 + rounding))
        return 100.0;
    return highest > 100.0 ? 0.0 : score;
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
    const Stage read = readArrays(record, view);
    return read == Scored ? placeRecord(record, view) : read;
}

HqiScorer::Stage HqiScorer::readArrays(const QVariantMap &record, RecordView *view)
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
    // One pass without an early exit, so that it runs as vector compares: a magnitude above
    // the largest double is an infinity, and a NaN compares false.
    bool finite = true;
    for (int i = 0; i < len; ++i)
        finite &= (std::fabs(libX[i]) <= DBL_MAX) & (std::fabs(libY[i]) <= DBL_MAX);
    if (!finite)
        return BadArrays;
    view->x = libX;
    view->y = libY;
    view->length = len;
    return Scored;
}

HqiScorer::Stage HqiScorer::placeRecord(const QVariantMap &record, RecordView *view) const
{
    qint32 table[peakTableSize];
    return placeListed(table, listedPeaks(record, table), view);
}

int HqiScorer::listedPeaks(const QVariantMap &record, qint32 *table)
{
    // Peak pre-test, for records with short peak lists only.
    const QVariant indexValue = record.value(key(IndexKey));
    const QVariant peakIntensity = record.value(key(PeakIntensityKey));
    const QByteArray indexBytes = indexValue.toByteArray();
    if (indexBytes.size() >= pretestByteLimit || peakIntensity.toByteArray().size() >= pretestByteLimit)
        return -1;
    std::fill(table, table + peakTableSize, 0);
    std::memcpy(table, indexBytes.constData(),
                std::min<size_t>(size_t(indexBytes.size()) / sizeof(qint32) * sizeof(qint32),
                                 peakTableSize * sizeof(qint32)));
    int listed = 0;
    while (listed < peakTableSize && table[listed] != 0)
        ++listed;
    return listed;
}

HqiScorer::Stage HqiScorer::placeListed(const qint32 *table, int listed, RecordView *view) const
{
    const double *libX = view->x;
    const int len = view->length;
    if (listed > 0) {
        int matched = 0;
        for (int i = 0; i < listed; ++i) {
            const int p = table[i];
            if (p <= 0 || p >= len)
                continue;
            for (int s : m_peaks)
                if (s <= len && std::fabs(m_x[s] - libX[p]) < m_radius)
                    ++matched;
        }
        if (double(matched) * 100.0 / double(listed) < 10.0)
            return PreTestFailed;
    }

    if (len == 0)
        return NoOverlap;
    return placeAxis(libX[0], libX[len - 1], view);
}

HqiScorer::Stage HqiScorer::placeAxis(double firstX, double lastX, RecordView *view) const
{
    if (m_x.isEmpty())
        return NoOverlap;
    int start, end;
    const double sampleEnd = std::isnan(m_axisEnd) ? m_x.last() : m_axisEnd;
    if (!truncToInt(std::max(firstX, m_x[0]), &start) || !truncToInt(std::min(lastX, sampleEnd), &end))
        return NoOverlap;
    if (end < start)
        return NoOverlap;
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
    return hqiOfSums(sxy, m_sampleSquares, syy, view.bins);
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
    resampleInto(x, y, n, start, bins, grid->data());
}

void HqiScorer::resampleInto(const double *x, const double *y, int n, int start, int bins, double *g)
{
    if (bins <= 0)
        return;
    std::fill(g, g + bins, 0.0);
    int prev = 0;
    double last = 0.0;
    for (int i = 0; i < n; ++i) {
        // A run of points each in the bin after the last one's (an axis of one point per unit
        // of shift, the usual library): each value is its bin's, as the general rule below
        // gives it for a gap of one, without its conversions and checks. Bins above 0 only,
        // where the truncation of a shift in [b, b + 1) is b.
        if (prev + 1 < bins && double(start) + double(prev + 1) > 0.0) {
            int b = prev + 1, j = i;
            for (double low = double(start) + double(b); j < n && b < bins && x[j] >= low && x[j] < low + 1.0;
                 ++j, ++b, low += 1.0)
                g[b] = y[j];
            if (j > i) {
                prev = b - 1;
                last = g[prev];
                i = j - 1;
                continue;
            }
        }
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
    return hqiOfSums(sxy, sxx, syy, n);
}

namespace HqiBlocks {
// The largest block a matrix of this thread has let go: a library read again
// gets a new matrix, and fresh memory costs a page fault per page on first
// touch, more than the whole product. A 10,000-record library fills 140 MB,
// and first touching it in 4 KiB pages cost seconds on a busy virtual machine.
struct SpareBlock
{
    LargePageBlock values;
};

thread_local SpareBlock spareBlock;
} // namespace HqiBlocks

struct HqiLibraryMatrix::State
{
    // A record as last read, and what does not depend on the sample. The fields a
    // search of an unchanged library reads come first, in one cache line: the
    // walk over 10,000 rows follows the product, which has pushed them all out.
    struct Row
    {
        // The record itself, shared: Qt's maps change only through a copy while
        // shared, so while the library's record is still this one, nothing read
        // from it (its arrays, read in place, and its peak list) has changed.
        QVariantMap record;
        bool held = false;  // record is set and the rest describes it
        bool sound = false; // its arrays passed readArrays
        bool made = false;  // values and squares hold the record on the grid
        int listed = -1;    // listed peaks for the pre-test, -1 for none
        int length = 0;
        double firstX = 0, lastX = 0; // the ends of its axis (length > 0), so a search need not touch it
        double squares = 0;           // Σ of the squares of its non-negative part
        const double *x = nullptr;
        const double *y = nullptr;
        std::vector<qint32> peaks; // the first `listed` of them
    };
    std::vector<Row> rows;
    // The library of the last search, shared: while the one searched is still this
    // list, no record of it can have changed (a change would have copied it), and
    // the walk need not look at the records at all. Each record sits in a block of
    // its own behind the list, so looking costs a cache miss per record, a tenth of
    // the whole product on a 10,000-record library.
    QList<QVariantMap> library;
    int start = 0;
    int bins = -1;
    // rows × bins, row-major: the non-negative parts on the grid. Rows are written
    // before they are read, so the block is never cleared; see block().
    LargePageBlock values;
    qint64 made = 0;

    ~State();
    // values holding at least count doubles (kept ones kept).
    void reserve(size_t count);
};


HqiLibraryMatrix::State::~State()
{
    if (values.capacity() > HqiBlocks::spareBlock.values.capacity())
        HqiBlocks::spareBlock.values = std::move(values);
}

void HqiLibraryMatrix::State::reserve(size_t count)
{
    if (count <= values.capacity())
        return;
    LargePageBlock larger = HqiBlocks::spareBlock.values.capacity() >= count
                                ? std::move(HqiBlocks::spareBlock.values)
                                : LargePageBlock(count);
    if (values.capacity() > 0)
        std::memcpy(larger.data(), values.data(), values.capacity() * sizeof(double));
    values = std::move(larger);
}

HqiLibraryMatrix::HqiLibraryMatrix() : d(std::make_unique<State>()) {}
HqiLibraryMatrix::~HqiLibraryMatrix() = default;

qint64 HqiLibraryMatrix::rowsMade() const
{
    return d->made;
}

void HqiLibraryMatrix::clear()
{
    const qint64 made = d->made;
    d = std::make_unique<State>();
    d->made = made;
}

namespace {

// The non-negative part of a row in place, and the Σ of its squares in positiveSums' order.
double keepPositive(double *g, int n)
{
    double q0 = 0, q1 = 0, q2 = 0, q3 = 0;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        g[k] = positivePart(g[k]);
        g[k + 1] = positivePart(g[k + 1]);
        g[k + 2] = positivePart(g[k + 2]);
        g[k + 3] = positivePart(g[k + 3]);
        q0 += g[k] * g[k];
        q1 += g[k + 1] * g[k + 1];
        q2 += g[k + 2] * g[k + 2];
        q3 += g[k + 3] * g[k + 3];
    }
    for (; k < n; ++k) {
        g[k] = positivePart(g[k]);
        q0 += g[k] * g[k];
    }
    return (q0 + q1) + (q2 + q3);
}

} // namespace

QVector<double> HqiScorer::scoreLibrary(const QList<QVariantMap> &library, const std::function<void(int)> &progress) const
{
    // A library scored once: each record is scored as it is read, its grid in a
    // small buffer that stays in the cache (keeping the rows would only add their writing).
    const int n = library.size();
    QVector<double> scores(n, 0.0);
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(int(qint64(i) * 100 / n));
        scores[i] = score(library.at(i)).score;
    }
    return scores;
}

QVector<double> HqiScorer::scoreLibrary(const QList<QVariantMap> &library, HqiLibraryMatrix &matrix,
                                        const std::function<void(int)> &progress) const
{
    using Row = HqiLibraryMatrix::State::Row;
    HqiLibraryMatrix::State &m = *matrix.d;
    const int n = library.size();
    QVector<double> scores(n, 0.0);
    m.rows.resize(size_t(n));
    // Records on the grid of the matrix, scored together after the walk, with the
    // Σ of their squares (so that no row is read again after the product).
    std::vector<int> together;
    std::vector<double> togetherSquares;
    together.reserve(size_t(n));
    togetherSquares.reserve(size_t(n));
    bool gridChosen = false;
    const bool sameLibrary = m.library.isSharedWith(library) && !library.isEmpty();
    const int ahead = 4;
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(int(qint64(i) * 100 / n));
        if (i + ahead < n)
            __builtin_prefetch(&m.rows[size_t(i + ahead)]);
        const QVariantMap &record = library.at(i);
        Row &row = m.rows[size_t(i)];
        RecordView view;
        if (!row.held || (!sameLibrary && !row.record.isSharedWith(record))) {
            row = Row();
            const Stage read = readArrays(record, &view);
            qint32 table[peakTableSize];
            const int listed = read == Scored ? listedPeaks(record, table) : -1;
            // Kept only when read in place: a copy into a spare array does not outlive this call.
            const bool inPlace = read != Scored
                                 || (view.x == reinterpret_cast<const double *>(view.wavelengthBytes.constData())
                                     && view.y == reinterpret_cast<const double *>(view.intensityBytes.constData()));
            if (!inPlace) {
                if (placeListed(table, listed, &view) == Scored)
                    scores[i] = scoreOnGrid(view);
                continue;
            }
            row.record = record;
            row.held = true;
            row.sound = read == Scored;
            row.x = view.x;
            row.y = view.y;
            row.length = view.length;
            if (view.length > 0) {
                row.firstX = view.x[0];
                row.lastX = view.x[view.length - 1];
            }
            row.listed = listed;
            if (listed > 0)
                row.peaks.assign(table, table + listed);
        }
        if (!row.sound)
            continue;
        view.x = row.x;
        view.y = row.y;
        view.length = row.length;
        // Without a pre-test only the axis' ends count, kept in the row: the walk
        // over a kept library then reads no record's arrays.
        const Stage placed = row.listed > 0 ? placeListed(row.peaks.data(), row.listed, &view)
                                            : (row.length > 0 ? placeAxis(row.firstX, row.lastX, &view) : NoOverlap);
        if (placed != Scored)
            continue;
        if (!gridChosen) {
            // The first record to be scored chooses the matrix's grid; records of one
            // library mostly share their axis, and the rest are scored one by one.
            gridChosen = true;
            if (view.start != m.start || view.bins != m.bins) {
                m.start = view.start;
                m.bins = view.bins;
                for (Row &r : m.rows)
                    r.made = false;
            }
        }
        if (view.start == m.start && view.bins == m.bins) {
            if (!row.made) {
                // Made now, the row is scored while it is in the cache, by the routine
                // of the single score; rows kept from earlier searches go through the product.
                m.reserve(size_t(n) * size_t(m.bins));
                double *g = m.values.data() + size_t(i) * size_t(m.bins);
                resampleInto(view.x, view.y, view.length, m.start, m.bins, g);
                row.squares = keepPositive(g, m.bins);
                row.made = true;
                ++m.made;
                useSampleGrid(m.start, m.bins);
                double sxy = 0, syy = 0;
                positiveSums(m_samplePositive.constData(), g, m.bins, &sxy, &syy);
                scores[i] = hqiOfSums(sxy, m_sampleSquares, syy, m.bins);
            } else {
                together.push_back(i);
                togetherSquares.push_back(row.squares);
            }
        } else {
            scores[i] = scoreOnGrid(view);
        }
    }

    m.library = library;

    if (!together.empty() && m.bins > 0) {
        useSampleGrid(m.start, m.bins);
        // One thread, as the stray-light product: the product is bound by memory
        // bandwidth, which one core already reaches.
        BlasThreads::useOneUnlessAsked();
        // Over the rows from the first to the last scored together; rows of other
        // records in between are read (as zeros) and their products passed over.
        const int first = together.front();
        const int last = together.back();
        for (int i = first; i <= last; ++i)
            if (!m.rows[size_t(i)].made)
                std::fill_n(m.values.data() + size_t(i) * size_t(m.bins), m.bins, 0.0);
        thread_local std::vector<double> products;
        products.resize(size_t(last - first + 1));
        cblas_dgemv(CblasRowMajor, CblasNoTrans, last - first + 1, m.bins, 1.0,
                    m.values.data() + size_t(first) * size_t(m.bins), m.bins, m_samplePositive.constData(), 1, 0.0,
                    products.data(), 1);
        for (size_t k = 0; k < together.size(); ++k) {
            const int i = together[k];
            scores[i] = hqiOfSums(products[size_t(i - first)], m_sampleSquares, togetherSquares[k], m.bins);
        }
    }
    return scores;
}

QList<QVariantMap> selectRankedResults(const QList<QVariantMap> &library, const QVector<double> &scores,
                                       const QVector<int> &order, int threshold, int maxResults,
                                       const QString &scoreKey)
{
    QList<QVariantMap> results;
    for (int k = 0; k < order.size() && k < maxResults; ++k) {
        const int i = order[k];
        if (i < 0 || i >= library.size() || i >= scores.size() || scores[i] < threshold)
            continue;
        QVariantMap hit = library.at(i);
        if (!scoreKey.isEmpty())
            hit.insert(scoreKey, scores[i]);
        hit.insert("purity", 100);
        results << hit;
    }
    return results;
}
