#pragma once

#include <QList>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>

class HqiLibraryMatrix;

// The HQI search as the search panel runs it, over a library kept between
// searches: the library side of the scores stays in an HqiLibraryMatrix for as
// long as the library's source hands out the very same records (the local
// library does while its file is unchanged, see DbManager::getAllSpectra), so a
// search of another sample is one matrix-vector product instead of a read and
// a resampling of every record. A record handed out anew (a changed library, or
// a source that reads afresh) has its row made again; the scores are the same
// either way, up to rounding.
class HqiLibrarySearch
{
public:
    HqiLibrarySearch();
    ~HqiLibrarySearch();
    HqiLibrarySearch(const HqiLibrarySearch &) = delete;
    HqiLibrarySearch &operator=(const HqiLibrarySearch &) = delete;

    // Scores every record of library (as just handed out by its source) against
    // the sample (its peaks found by samplePeakIndices, pre-test radius 10 cm-1)
    // and returns the hits as selectRankedResults gives them, best first, each
    // with its score as "fcorr"; progress as HqiScorer::scoreLibrary. The records
    // of library are left as they are (so they stay shared with their source);
    // scores, when given, receives every record's score in record order.
    QList<QVariantMap> search(const QList<QVariantMap> &library, const QVector<double> &sampleX,
                              const QVector<double> &sampleY, int threshold, int maxResults,
                              const std::function<void(int)> &progress = {}, QVector<double> *scores = nullptr);

    // Rows of the matrix made (or made again) since construction.
    qint64 rowsMade() const;

private:
    std::unique_ptr<HqiLibraryMatrix> m_matrix;
};
