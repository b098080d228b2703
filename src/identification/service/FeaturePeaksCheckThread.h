#pragma once

#include "identification/service/FeaturePeak.h"

#include <QList>
#include <QMap>
#include <QThread>
#include <QVector>

#include <functional>

// Looks for stored features whose shape resembles each new feature of a substance, on its own
// thread while the operator reviews the new ones. Every stored feature is compared with every new
// feature, whatever its laser, wavelength or position. The owner reads similarFeatures only after
// finished; the destructor asks a running check to stop between pages and waits for it.
class FeaturePeaksCheckThread : public QThread
{
    Q_OBJECT
public:
    // One page of stored features: up to pageSize rows with an id above afterId, ascending by id
    // (the first page is asked with the lowest int). An empty page ends the check.
    using PageReader = std::function<QList<FeaturePeak>(int afterId, int pageSize)>;
    static constexpr int pageSize = 10;
    // A pair is similar only strictly above this cosine.
    static constexpr double similarityThreshold = 0.9;

    // Reads the process-wide feature database unless setPageReader names another reader.
    explicit FeaturePeaksCheckThread(QObject *parent = nullptr);
    ~FeaturePeaksCheckThread() override;

    // Copies of the new features and the spectrum's intensities (the latter is kept, not read).
    void setData(const QVector<FeaturePeak> &features, const QVector<double> &intensities);
    void setPageReader(PageReader reader);

    // The cosine between t's intensities and u's intensities resampled linearly onto t's count
    // of points, both laid over u's range (u.startShift, steps of range/n): positions on the shift
    // axis do not enter. NaN when either has no intensities or u's range is zero.
    static double featureSimilarity(const FeaturePeak &t, const FeaturePeak &u);
    // featureSimilarity above the threshold; NaN never is.
    static bool isSimilar(const FeaturePeak &t, const FeaturePeak &u);
    // The two features' shift ranges share more than a point: only such a stored feature can be
    // the same feature as a new one, however alike their shapes.
    static bool shiftRangesOverlap(const FeaturePeak &t, const FeaturePeak &u);

    // Index of a new feature -> the stored features similar to it, in the order found; features
    // without a match have no entry.
    QMap<int, QVector<FeaturePeak>> similarFeatures;
    QVector<FeaturePeak> features;
    QVector<double> intensities;
    // Pages read by the last run (empty pages included).
    int pagesRead = 0;

protected:
    void run() override;

private:
    PageReader readPage;
};
