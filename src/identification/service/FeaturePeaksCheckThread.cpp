#include "identification/service/FeaturePeaksCheckThread.h"

#include "identification/service/PyMixtureDBHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

FeaturePeaksCheckThread::FeaturePeaksCheckThread(QObject *parent) : QThread(parent)
{
    // The database object is made here, on the owner's thread, never first on the check's.
    PyMixtureDBHelper *db = PyMixtureDBHelper::instance();
    readPage = [db](int afterId, int size) { return db->getFeaturePeaksAfter(afterId, size); };
}

FeaturePeaksCheckThread::~FeaturePeaksCheckThread()
{
    requestInterruption();
    wait();
}

void FeaturePeaksCheckThread::setData(const QVector<FeaturePeak> &newFeatures, const QVector<double> &spectrum)
{
    features = newFeatures;
    intensities = spectrum;
}

void FeaturePeaksCheckThread::setPageReader(PageReader reader)
{
    readPage = std::move(reader);
}

double FeaturePeaksCheckThread::featureSimilarity(const FeaturePeak &t, const FeaturePeak &u)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double range = u.endShift - u.startShift;
    const int nU = u.data.size();
    const int nT = t.data.size();
    // Without points, or without extent to lay them over, there is no shape to compare.
    if (nU == 0 || nT == 0 || range == 0.0)
        return nan;

    // Both axes start at u's start and are built by repeated addition of their steps.
    QVector<double> a(nU);
    a[0] = u.startShift;
    for (int k = 1; k < nU; ++k)
        a[k] = a[k - 1] + range / nU;
    const double stepB = range / nT;

    double dot = 0.0, normT = 0.0, normR = 0.0;
    double b = u.startShift;
    int l = 1;
    for (int k = 0; k < nT; ++k) {
        if (k > 0)
            b += stepB;
        double r;
        if (b <= a[0]) {
            r = u.data[0];
        } else if (b > a[nU - 1]) {
            r = u.data[nU - 1];
        } else {
            // B ascends with A, so the first l with a[l] >= b only moves forward.
            while (a[l] < b)
                ++l;
            r = (b - a[l - 1]) / (a[l] - a[l - 1]) * (u.data[l] - u.data[l - 1]) + u.data[l - 1];
        }
        dot += t.data[k] * r;
        normT += t.data[k] * t.data[k];
        normR += r * r;
    }
    return dot / std::sqrt(normT * normR);
}

bool FeaturePeaksCheckThread::isSimilar(const FeaturePeak &t, const FeaturePeak &u)
{
    return featureSimilarity(t, u) > similarityThreshold;
}

bool FeaturePeaksCheckThread::shiftRangesOverlap(const FeaturePeak &t, const FeaturePeak &u)
{
    const double from = std::max(std::min(t.startShift, t.endShift), std::min(u.startShift, u.endShift));
    const double to = std::min(std::max(t.startShift, t.endShift), std::max(u.startShift, u.endShift));
    return from < to;
}

void FeaturePeaksCheckThread::run()
{
    similarFeatures.clear();
    pagesRead = 0;
    if (!readPage)
        return;
    // Pages by key: each page starts after the last id read, so no page re-reads the rows before it.
    QList<FeaturePeak> stored = readPage(std::numeric_limits<int>::min(), pageSize);
    ++pagesRead;
    while (!stored.isEmpty()) {
        for (const FeaturePeak &u : stored)
            for (int j = 0; j < features.size(); ++j)
                if (shiftRangesOverlap(features[j], u) && isSimilar(features[j], u))
                    similarFeatures[j].append(u);
        // The owner may be going away: stop between pages.
        if (isInterruptionRequested())
            return;
        stored = readPage(stored.last().id, pageSize);
        ++pagesRead;
    }
}
