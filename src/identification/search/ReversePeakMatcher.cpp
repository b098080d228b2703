/*
 * Scores library records by how many of their listed peaks the sample shows, then turns the best
 * into result records. The constructor reduces the sample to peak x values; scoreLibrary passes
 * each record to score, which gets its positions from peakPositions. Call rankDescending before
 * selectResults, which takes hits from the front, and pass both library calls the same list,
 * because a ranking holds only indices into it.
 */
#include "identification/search/ReversePeakMatcher.h"

#include "identification/search/LibraryArrays.h"

#include <cmath>
#include <utility>

namespace {
const int maxShiftCount = 99;
const int maxIndexCount = 100;
} // namespace

ReversePeakMatcher::ReversePeakMatcher(const QVector<double> &sampleX, const QVector<int> &samplePeaks,
                                       double tolerance)
    : m_tolerance(tolerance)
{
    // Indices outside sampleX are dropped, so without a valid one every listed position stays
    // unconfirmed.
    for (int s : samplePeaks)
        if (s >= 0 && s < sampleX.size())
            m_peakX << sampleX[s];
}

bool ReversePeakMatcher::peakPositions(const QVariantMap &record, QVector<double> *positions)
{
    positions->clear();
    QVector<double> first;
    if (!LibraryArrays::readDoubles(record.value("prewavelength"), 1, &first))
        return false;
    // Read before the shifts, so a record without it is left out even when its shifts are usable.
    const double x0 = first[0];
    const QVariant shifts = record.value("peakshift");
    const int m = LibraryArrays::doubleCount(shifts);
    if (m >= 1 && m <= maxShiftCount) {
        *positions = LibraryArrays::doubles(shifts);
        return true;
    }
    const QVariant indexValue = record.value("peakrshitidx");
    if (LibraryArrays::int32Count(indexValue) > maxIndexCount)
        return false;
    const QVector<int> indices = LibraryArrays::int32s(indexValue);
    positions->reserve(indices.size());
    // Index 300 with x0 = 200.5 gives position 500.5.
    for (int index : indices)
        positions->append(index + x0);
    return true;
}

bool ReversePeakMatcher::score(const QVariantMap &record, double *share) const
{
    QVector<double> positions;
    if (!peakPositions(record, &positions))
        return false;
    *share = 0.0;
    if (positions.isEmpty())
        return true;
    int confirmed = 0;
    for (double p : positions) {
        for (double s : m_peakX) {
            if (std::fabs(p - s) <= m_tolerance) {
                ++confirmed;
                // A listed position counts once however many sample peaks lie near it, which keeps
                // the share at most 1.
                break;
            }
        }
    }
    *share = double(float(confirmed) / float(positions.size()));
    return true;
}

ReversePeakMatcher::Ranking ReversePeakMatcher::scoreLibrary(const QList<QVariantMap> &library,
                                                             const std::function<void(int)> &progress) const
{
    Ranking ranking;
    const int n = library.size();
    for (int i = 0; i < n; ++i) {
        // The qint64 product cannot overflow; with 8 records the last call reports 87, not 100.
        if (progress)
            progress(int(qint64(i) * 100 / n));
        double share;
        if (!score(library.at(i), &share))
            continue;
        ranking.scores << share;
        ranking.indices << i;
    }
    return ranking;
}

void ReversePeakMatcher::rankDescending(Ranking *ranking)
{
    QVector<double> &scores = ranking->scores;
    QVector<int> &indices = ranking->indices;
    for (int k = 0; k < scores.size(); ++k) {
        int best = k;
        for (int j = k + 1; j < scores.size(); ++j)
            if (scores[j] > scores[best])
                best = j;
        // Scores and indices swap together to stay parallel: 0.2, 0.9, 0.5 ends with indices 1, 2,
        // 0.
        if (best != k) {
            std::swap(scores[k], scores[best]);
            std::swap(indices[k], indices[best]);
        }
    }
}

QList<QVariantMap> ReversePeakMatcher::selectResults(const QList<QVariantMap> &library, const Ranking &ranked,
                                                     int maxResults)
{
    QList<QVariantMap> results;
    for (int k = 0; k < ranked.scores.size() && k < maxResults; ++k) {
        const int i = ranked.indices[k];
        // The negated test also drops a NaN score; a skipped entry still uses up one of the
        // maxResults positions.
        if (!(ranked.scores[k] > 0) || i < 0 || i >= library.size())
            continue;
        QVariantMap hit = library.at(i);
        hit.insert("purity", 100);
        hit.insert("fcorr", ranked.scores[k] * 100.0);
        results << hit;
    }
    return results;
}
