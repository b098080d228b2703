#pragma once

#include <QList>
#include <QVariantMap>
#include <QVector>

#include <functional>

// Mixture analysis of a Raman spectrum against the library: every record is
// screened (peak pre-test with a 30 cm-1 radius, then the hit-quality score on
// the common integer grid, written into the record as "fcorr"); the best
// records with fcorr ≥ 30 become the columns of a non-negative least-squares
// fit of the sample's first L intensities; each component whose weight is more
// than 5 % of the total is reported with that share as "purity", strongest first.
namespace MixtureAnalysis {

const int maxCommonLength = 10000;
const double candidateScore = 30.0;
const double reportedShare = 5.0;
const double pretestRadius = 30.0;
const int fitIterations = 500;
const double fitTolerance = 1e-6;

struct Outcome
{
    // False when no record qualified for the fit (the search says "no match").
    bool fitted = false;
    // The common length L the fit used.
    int commonLength = 0;
    // One score per library record, in library order (0 for skipped records).
    QVector<double> scores;
    // Library positions of the fitted candidates and their weights.
    QVector<int> candidates;
    QVector<double> weights;
    // The reported components, strongest first, with "purity" in percent.
    QList<QVariantMap> results;
};

// L: the smallest of 10000 and every positive "prelength" of the library
// (records without one are left out, so one bad record cannot empty every search).
int commonLength(const QList<QVariantMap> &library);

// The candidate positions: the order of scores (descending) visited for at most
// components + 1 positions, stopping at the first score below 30; a record whose
// "preintensity" holds fewer than length values is passed over but uses its position.
QVector<int> chooseCandidates(const QList<QVariantMap> &library, const QVector<double> &scores, int components,
                              int length);

// The components of the fit: candidates visited by weight (descending), each
// whose share weight / Σ weights · 100 is more than 5 % reported as a copy of its
// record with "purity" = share; progress gets 95 + 5·k/n before visit k.
QList<QVariantMap> reportComponents(const QList<QVariantMap> &library, const QVector<int> &candidates,
                                   const QVector<double> &weights, const std::function<void(int)> &progress = {});

// The whole search. library receives "fcorr" in every record that reached the
// score; progress gets the steps 1, 2, 4, 5 + 85·i/n, 95 + 5·k/n and 100.
Outcome analyse(QList<QVariantMap> &library, const QVector<double> &sampleX, const QVector<double> &sampleY,
                int components, const std::function<void(int)> &progress = {});

} // namespace MixtureAnalysis
