#include "HqiLibrarySearch.h"

#include "HqiScorer.h"
#include "SamplePeaks.h"
#include "SearchRanking.h"

HqiLibrarySearch::HqiLibrarySearch() : m_matrix(std::make_unique<HqiLibraryMatrix>()) {}
HqiLibrarySearch::~HqiLibrarySearch() = default;

qint64 HqiLibrarySearch::rowsMade() const
{
    return m_matrix->rowsMade();
}

QList<QVariantMap> HqiLibrarySearch::search(QList<QVariantMap> &library, const QVector<double> &sampleX,
                                            const QVector<double> &sampleY, int threshold, int maxResults,
                                            const std::function<void(int)> &progress)
{
    const int n = library.size();
    // A record handed out as last time is swapped for its scored form, which its
    // matrix row knows; the map it came as stays in m_handed to be known next time.
    QList<QVariantMap> scored;
    scored.swap(m_scored);
    QList<QVariantMap> handed;
    handed.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QVariantMap &record = library.at(i);
        handed.append(record);
        if (i < m_handed.size() && i < scored.size() && m_handed.at(i).isSharedWith(record)) {
            QVariantMap kept;
            kept.swap(scored[i]);
            library[i].swap(kept);
        }
    }
    m_handed = handed;
    // Nothing but library and the matrix holds the scored maps now: "fcorr" goes in in place.
    scored.clear();

    const HqiScorer scorer(sampleX, sampleY, samplePeakIndices(sampleY), 10.0);
    const QVector<double> scores = scorer.scoreLibrary(library, *m_matrix, progress);
    m_scored = library;
    return selectRankedResults(library, scores, argsortIndices(scores, true), threshold, maxResults);
}
