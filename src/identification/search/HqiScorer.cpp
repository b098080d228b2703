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

HqiScorer::Result HqiScorer::score(const QVariantMap &record) const
{
    Result result;
    const QVariant wavelength = record.value(key(WavelengthKey));
    const QVariant intensity = record.value(key(IntensityKey));
    if (LibraryArrays::isZeroValue(wavelength) || LibraryArrays::isZeroValue(intensity))
        return result;
    const int len = record.value(key(LengthKey)).toInt();
    if (len < 0 || wavelength.type() != QVariant::ByteArray
        || qint64(wavelength.toByteArray().size()) != qint64(len) * qint64(sizeof(double)))
        return result;
    // The intensities must hold len values too, or the record is not scored.
    thread_local QVector<double> libX, libY;
    if (!LibraryArrays::readDoubles(wavelength, len, &libX) || !LibraryArrays::readDoubles(intensity, len, &libY))
        return result;
    // A damaged record (NaN or infinite values) is not scored: such values would
    // spread through the grid and break the ranking.
    for (int i = 0; i < len; ++i)
        if (!std::isfinite(libX[i]) || !std::isfinite(libY[i]))
            return result;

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
        if (listed > 0 && double(matched) * 100.0 / double(listed) < 10.0) {
            result.stage = PreTestFailed;
            return result;
        }
    }

    result.stage = NoOverlap;
    if (libX.isEmpty() || m_x.isEmpty())
        return result;
    int start, end;
    const double sampleEnd = std::isnan(m_axisEnd) ? m_x.last() : m_axisEnd;
    if (!truncToInt(std::max(libX[0], m_x[0]), &start) || !truncToInt(std::min(libX[len - 1], sampleEnd), &end))
        return result;
    if (end < start)
        return result;
    const int bins = end - start;
    result.stage = Scored;
    // Records of one library mostly share their axis, so the sample's grid is
    // made again only when the grid changes.
    if (!m_gridValid || m_gridStart != start || m_gridBins != bins) {
        resampleInto(m_x.constData(), m_y.constData(), m_x.size(), start, bins, &m_sampleGrid);
        m_gridStart = start;
        m_gridBins = bins;
        m_gridValid = true;
    }
    thread_local QVector<double> libraryGrid;
    resampleInto(libX.constData(), libY.constData(), len, start, bins, &libraryGrid);
    result.score = hqiOfGrids(m_sampleGrid, libraryGrid);
    return result;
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
        const double s = sample[k] > 0 ? sample[k] : (sample[k] == sample[k] ? 0.0 : sample[k]);
        const double l = library[k] > 0 ? library[k] : (library[k] == library[k] ? 0.0 : library[k]);
        sxy += s * l;
        sxx += s * s;
        syy += l * l;
    }
    if (sxx == 0 || syy == 0)
        return 0.0;
    const double score = sxy * sxy / (sxx * syy) * 100.0;
    if (!std::isfinite(score) || score > 100.0 || sxy / syy * sxy / sxx * 100.0 > 100.0)
        return 0.0;
    return score;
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
