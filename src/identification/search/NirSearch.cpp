/*
 * Compares a sample with library spectra value by value, pairing by index without resampling, so
 * scoreLibrary admits only records of the sample's length. The cosine alone decides the score,
 * which goes both into the returned vector and into the record. Time warping and cross-correlation
 * are worked out only for the debug log. Of a record's axis only presence and size are checked,
 * not its values.
 */
#include "identification/search/NirSearch.h"

#include "identification/search/LibraryArrays.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

Q_LOGGING_CATEGORY(nirSearchLog, "tarvex.identification.nir", QtInfoMsg)

namespace NirSearch {

namespace {

double cosineOf(const double *a, const double *b, int n)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int i = 0; i < n; ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    if (aa == 0.0 || bb == 0.0)
        return 0.0;
    // The roots are taken separately because aa * bb could overflow or underflow although the
    // quotient itself is an ordinary number.
    const double value = ab / (std::sqrt(aa) * std::sqrt(bb));
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

double cosineSimilarity(const QVector<double> &a, const QVector<double> &b)
{
    return cosineOf(a.constData(), b.constData(), std::min(a.size(), b.size()));
}

double dtwDistance(const QVector<double> &a, const QVector<double> &b)
{
    const int n = a.size();
    const int m = b.size();
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<double> previous(size_t(m) + 1, infinity), current(size_t(m) + 1, infinity);
    previous[0] = 0.0;
    for (int i = 1; i <= n; ++i) {
        // After the first swap this row is the old start row with 0 in front; without the reset a
        // path could begin at a later i for free.
        current[0] = infinity;
        for (int j = 1; j <= m; ++j) {
            const double best = std::min({previous[j], current[j - 1], previous[j - 1]});
            current[j] = std::fabs(a[i - 1] - b[j - 1]) + best;
        }
        std::swap(previous, current);
    }
    // The swap has left the last filled row in previous. For a = (1, 2) and b = (1, 2, 2) the rows
    // end as 0, 1, 2 and 1, 0, 0, so the distance is 0. With one series empty the result is
    // infinite, with both empty 0.
    return previous[m];
}

double maxCrossCorrelation(const QVector<double> &a, const QVector<double> &b)
{
    const int n = a.size();
    const int m = b.size();
    if (n == 0 || m == 0)
        return 0.0;
    auto meanAndDeviation = [](const QVector<double> &v, double *mean, double *deviation) {
        double s = 0.0;
        for (double x : v)
            s += x;
        *mean = s / v.size();
        double q = 0.0;
        for (double x : v)
            q += (x - *mean) * (x - *mean);
        *deviation = std::sqrt(q / v.size());
    };
    double ma, sa, mb, sb;
    meanAndDeviation(a, &ma, &sa);
    meanAndDeviation(b, &mb, &sb);
    std::vector<double> da(static_cast<size_t>(n)), db(static_cast<size_t>(m));
    for (int i = 0; i < n; ++i)
        da[size_t(i)] = a[i] - ma;
    for (int j = 0; j < m; ++j)
        db[size_t(j)] = b[j] - mb;
    double best = -std::numeric_limits<double>::infinity();
    for (int lag = -(n - 1); lag <= m - 1; ++lag) {
        // These bounds keep both i and i + lag inside their arrays. For n = 3 and m = 2, lag -2
        // pairs only a[2] with b[0], and lag 1 only a[0] with b[1].
        const int first = std::max(0, -lag);
        const int last = std::min(n, m - lag);
        double s = 0.0;
        for (int i = first; i < last; ++i)
            s += da[size_t(i)] * db[size_t(i + lag)];
        best = std::max(best, s);
    }
    // The sum is not divided by the length, so a varying series of n values against itself gives
    // about n, not 1. A zero deviation makes the quotient non-finite, which returns 0.
    const double value = best / (sa * sb);
    if (!std::isfinite(value))
        return 0.0;
    return std::max(value, 0.0);
}

QVector<double> scoreLibrary(QList<QVariantMap> &library, const QVector<double> &sampleY,
                             const std::function<void(int)> &progress)
{
    static const QString lengthKey("prelength"), wavelengthKey("prewavelength"), intensityKey("preintensity"),
        nameKey("name"), scoreKey("fcorr");
    const int count = library.size();
    const int n = sampleY.size();
    const bool debug = nirSearchLog().isDebugEnabled();
    QVector<double> scores(count, 0.0);
    // One buffer per thread, reused from record to record; readDoubles resizes it to len.
    thread_local QVector<double> b;
    for (int i = 0; i < count; ++i) {
        if (progress)
            progress(int(qint64(i) * 100 / count));
        QVariantMap &record = library[i];
        double score = 0.0;
        const QVariant wavelength = record.value(wavelengthKey);
        const QVariant intensity = record.value(intensityKey);
        const int len = record.value(lengthKey).toInt();
        // The length test comes first, so len equals the sample's size, and readDoubles comes
        // last, so b is filled only for a record that passed the rest.
        const bool comparable = len == n && !LibraryArrays::isZeroValue(wavelength)
                                && !LibraryArrays::isZeroValue(intensity) && wavelength.type() == QVariant::ByteArray
                                && qint64(wavelength.toByteArray().size()) == qint64(len) * qint64(sizeof(double))
                                && LibraryArrays::readDoubles(intensity, len, &b);
        if (comparable) {
            const double simi1 = cosineOf(sampleY.constData(), b.constData(), n);
            if (debug) {
                const double simi2 = dtwDistance(sampleY, b);
                const double simi3 = maxCrossCorrelation(sampleY, b);
                qCDebug(nirSearchLog).noquote() << record.value(nameKey).toString();
                qCDebug(nirSearchLog, "simi1:%g, simi2:%g, simi3:%g", simi1, simi2, simi3);
            }
            // Negative intensities can make the cosine negative, which puts such a record below
            // the 0 of those not compared.
            score = simi1 * 100.0;
        }
        scores[i] = score;
        // Skipped records are written too, so a score from an earlier search cannot remain in
        // them.
        record.insert(scoreKey, score);
    }
    return scores;
}

} // namespace NirSearch
