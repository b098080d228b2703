/*
 * Scores a sample against a library and ranks the hits, with the matrix member carrying library
 * rows from one search to the next; searches on one object change it without a lock, so they must
 * not overlap.
 */
#include "identification/search/HqiLibrarySearch.h"

#include "identification/search/HqiScorer.h"
#include "identification/search/SamplePeaks.h"
#include "identification/search/SearchRanking.h"

HqiLibrarySearch::HqiLibrarySearch() : m_matrix(std::make_unique<HqiLibraryMatrix>()) {}
// Defined here because unique_ptr needs the complete HqiLibraryMatrix type to delete it.
HqiLibrarySearch::~HqiLibrarySearch() = default;

qint64 HqiLibrarySearch::rowsMade() const
{
    return m_matrix->rowsMade();
}

QList<QVariantMap> HqiLibrarySearch::search(const QList<QVariantMap> &library, const QVector<double> &sampleX,
                                            const QVector<double> &sampleY, int threshold, int maxResults,
                                            const std::function<void(int)> &progress, QVector<double> *scoresOut)
{
    const HqiScorer scorer(sampleX, sampleY, samplePeakIndices(sampleY), 10.0);
    const QVector<double> scores = scorer.scoreLibrary(library, *m_matrix, progress);
    if (scoresOut)
        *scoresOut = scores;
    return selectRankedResults(library, scores, argsortIndices(scores, true), threshold, maxResults,
                               QStringLiteral("fcorr"));
}
