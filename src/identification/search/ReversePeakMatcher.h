#pragma once

#include <QList>
#include <QVariantMap>
#include <QVector>

#include <functional>

// Reverse peak matching: for each library record, the share of its own listed
// peak positions that some sample peak confirms within a tolerance (cm-1).
class ReversePeakMatcher
{
public:
    // Scores and the library index each belongs to, in parallel.
    struct Ranking
    {
        QVector<double> scores;
        QVector<int> indices;
    };

    // samplePeaks: indices into sampleX (findPeaksCwt of the intensities).
    ReversePeakMatcher(const QVector<double> &sampleX, const QVector<int> &samplePeaks, double tolerance);

    // The record's positions: the doubles of "peakshift" when it holds 1 to 99
    // of them, otherwise "peakrshitidx" + x0 (x0 = first "prewavelength" value).
    // False when the record is left out: more than 100 indices, or no x0.
    static bool peakPositions(const QVariantMap &record, QVector<double> *positions);

    // confirmed / listed in single precision; 0 without positions. False when left out.
    bool score(const QVariantMap &record, double *share) const;

    // Every record in order, progress(i × 100 / n) before record i; records left
    // out get no entry.
    Ranking scoreLibrary(const QList<QVariantMap> &library, const std::function<void(int)> &progress = {}) const;

    // Selection sort, highest score first; on equal scores the first found wins.
    static void rankDescending(Ranking *ranking);

    // Copies of the records with a score above 0, at most maxResults positions
    // walked; each with "purity" = the int 100 and "fcorr" = share × 100.
    static QList<QVariantMap> selectResults(const QList<QVariantMap> &library, const Ranking &ranked, int maxResults);

private:
    QVector<double> m_peakX;
    double m_tolerance;
};
