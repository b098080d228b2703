#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QVariantMap>
#include <QVector>

#include <functional>

// The debug category of the near-infrared comparison lines. Off by default:
// the two extra measures it logs cost O(n²) per record.
Q_DECLARE_LOGGING_CATEGORY(nirSearchLog)

// Point-by-point comparison of a near-infrared sample with library spectra
// recorded on the same wavelength grid.
namespace NirSearch {

// Σ aᵢbᵢ / (√Σ aᵢ² · √Σ bᵢ²) over the common length; 0 when either is all zero
// or the value is not finite.
double cosineSimilarity(const QVector<double> &a, const QVector<double> &b);
// Dynamic time warping with cost |aᵢ − bⱼ|: D[i][j] = cost + min(D[i−1][j], D[i][j−1],
// D[i−1][j−1]), D[0][0] = 0, the rest of row and column 0 infinite; returns D[n][m].
// Two rows are kept, so memory is O(m).
double dtwDistance(const QVector<double> &a, const QVector<double> &b);
// max(0, max over lags −(n−1) … m−1 of Σ (aᵢ − ā)(bᵢ₊ₗ − b̄) / (σa·σb)), σ the
// population standard deviations; 0 when the value is not finite.
double maxCrossCorrelation(const QVector<double> &a, const QVector<double> &b);

// Scores every record in order against the sample intensities and writes the
// score into it as "fcorr": 100 × the cosine similarity for a record of the
// sample's length whose axis holds exactly "prelength" doubles and whose
// intensities hold at least as many; 0 for every other record. progress gets
// i × 100 / n before record i. With nirSearchLog's debug enabled each compared
// record's name and the line "simi1:%g, simi2:%g, simi3:%g" are logged.
QVector<double> scoreLibrary(QList<QVariantMap> &library, const QVector<double> &sampleY,
                             const std::function<void(int)> &progress = {});

} // namespace NirSearch
