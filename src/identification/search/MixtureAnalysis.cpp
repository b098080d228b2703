/*
 * Explains a sample as a non-negative mix of library records. analyse settles one length L, scores
 * the records on the common grid, lets chooseCandidates pick the best few, then fits their raw
 * intensities to the sample and hands the weights to reportComponents. The screening compares
 * spectra by Raman shift, whereas the fit pairs values by array index. Weights refer to candidates
 * by position and candidates to the library by position, so neither list may be reordered between
 * the steps.
 */
#include "identification/search/MixtureAnalysis.h"

#include "identification/search/HqiScorer.h"
#include "identification/search/LibraryArrays.h"
#include "identification/search/NnlsSolver.h"
#include "identification/search/SamplePeaks.h"
#include "identification/search/SearchRanking.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace MixtureAnalysis {

int commonLength(const QList<QVariantMap> &library)
{
    int length = maxCommonLength;
    for (const QVariantMap &record : library) {
        const int n = record.value("prelength").toInt();
        if (n > 0)
            length = std::min(length, n);
    }
    return length;
}

QVector<int> chooseCandidates(const QList<QVariantMap> &library, const QVector<double> &scores, int components,
                              int length)
{
    const QVector<int> order = argsortIndices(scores, true);
    QVector<int> chosen;
    // With components = 2 three positions are visited; a negative number still allows one.
    const int positions = std::max(components, 0) + 1;
    for (int k = 0; k < order.size() && k < positions; ++k) {
        const int i = order[k];
        // Scores descend, so nothing after the first low one can qualify. The negated test also
        // stops on a NaN.
        if (!(scores[i] >= candidateScore))
            break;
        if (i < library.size() && LibraryArrays::doubleCount(library.at(i).value("preintensity")) >= length)
            chosen << i;
    }
    return chosen;
}

QList<QVariantMap> reportComponents(const QList<QVariantMap> &library, const QVector<int> &candidates,
                                   const QVector<double> &weights, const std::function<void(int)> &progress)
{
    double sum = 0.0;
    for (double w : weights)
        sum += w;
    const int records = std::max(library.size(), 1);
    const QVector<int> order = argsortIndices(weights, true);
    QList<QVariantMap> results;
    for (int k = 0; k < order.size() && k < candidates.size(); ++k) {
        if (progress)
            progress(95 + int(qint64(5) * k / records));
        // If every weight is 0 this is 0/0, a NaN, which fails the test below, so nothing is
        // reported. Weights 6, 3.5 and 0.4 give about 60.6, 35.4 and 4.0 percent, and the last is
        // dropped.
        const double share = weights[order[k]] / sum * 100.0;
        if (share > reportedShare) {
            QVariantMap hit = library.value(candidates[order[k]]);
            hit.insert("purity", share);
            results << hit;
        }
    }
    return results;
}

Outcome analyse(QList<QVariantMap> &library, const QVector<double> &sampleX, const QVector<double> &sampleY,
                int components, const std::function<void(int)> &progress)
{
    auto report = [&progress](int value) {
        if (progress)
            progress(value);
    };
    Outcome outcome;
    const int records = library.size();
    report(1);
    int L = commonLength(library);
    report(2);
    QVector<double> y = sampleY;
    // Either branch leaves y.size() == L, which the mapping of y into b further down relies on.
    if (y.size() > L)
        y.resize(L);
    else
        L = y.size();
    outcome.commonLength = L;
    report(4);

    // Screening on the common grid: the sample is its first L intensities, its
    // axis keeps its full length (the grid ends at its last x).
    HqiScorer scorer(sampleX, y, samplePeakIndices(y), pretestRadius);
    if (!sampleX.isEmpty())
        scorer.setSampleAxisEnd(sampleX.last());
    outcome.scores.fill(0.0, records);
    for (int i = 0; i < records; ++i) {
        report(5 + int(qint64(85) * i / records));
        const HqiScorer::Result r = scorer.score(library.at(i));
        if (r.stage != HqiScorer::Scored)
            continue;
        outcome.scores[i] = r.score;
        // Written before the results are copied from the library, so each reported component
        // carries its score too.
        library[i].insert("fcorr", r.score);
    }

    outcome.candidates = chooseCandidates(library, outcome.scores, components, L);
    if (outcome.candidates.isEmpty() || L == 0) {
        outcome.candidates.clear();
        report(100);
        return outcome;
    }

    QVector<QVector<double>> spectra;
    for (int i : outcome.candidates) {
        QVector<double> column;
        // chooseCandidates has already checked that L values are present, so the columns come out
        // equally long, as buildLibraryMatrix requires.
        LibraryArrays::readDoubles(library.at(i).value("preintensity"), L, &column);
        spectra << column;
    }
    // buildLibraryMatrix puts one spectrum in each row; the fit needs one in each column, L rows
    // by the number of candidates.
    Eigen::MatrixXd A = buildLibraryMatrix(spectra).transpose();
    const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(y.constData(), L);
    const Eigen::VectorXd weights = solveNnls(std::move(A), b, fitIterations, fitTolerance);
    outcome.fitted = true;
    outcome.weights = QVector<double>(weights.data(), weights.data() + weights.size());

    outcome.results = reportComponents(library, outcome.candidates, outcome.weights, progress);
    return outcome;
}

} // namespace MixtureAnalysis
