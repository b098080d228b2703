/*
 * Reduces each spectrum to one number per chosen key and keeps those numbers with their times as
 * series. The key's text is the only record of a choice: sample reads the bounds back from it,
 * computes a mean intensity or a peak position, and appends value and time together. A run begins
 * with startRun, which empties the series, and the text for export is built from a finished pair
 * of times and values.
 */
#include "ui/timeseries/SequenceSeries.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {
// 532.12345 becomes "532.123", so the bounds later read back from a key are the rounded ones.
QString g6(double v)
{
    return QString::number(v, 'g', 6);
}
} // namespace

QString SequenceSeries::singleKey(double wavelength)
{
    return g6(wavelength);
}

QString SequenceSeries::rangeKey(double start, double end)
{
    return g6(start) + ',' + g6(end);
}

QString SequenceSeries::rangeItemText(double start, double end)
{
    return g6(start) + " - " + g6(end);
}

void SequenceSeries::boundsOf(const QString &key, double *lo, double *hi)
{
    // QString::number writes a decimal point in any locale, so a comma can only be the separator
    // of a range.
    const int comma = key.indexOf(',');
    if (comma >= 0) {
        *lo = key.left(comma).toDouble();
        *hi = key.mid(comma + 1).toDouble();
    } else {
        *lo = key.toDouble();
        *hi = *lo + 1.0;
    }
}

bool SequenceSeries::meanIntensity(const QVector<double> &x, const QVector<double> &y, double lo, double hi,
                                   double *value)
{
    const int n = std::min(x.size(), y.size());
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        // The half-open test keeps neighbouring ranges from sharing a pixel: of 499, 500, 505 and
        // 510 the range 500 to 510 takes 500 and 505.
        if (x[i] >= lo && x[i] < hi) {
            sum += y[i];
            ++count;
        }
    }
    if (count == 0)
        return false;
    *value = sum / count;
    return true;
}

// The bounds are found by the first match, so x has to ascend. With pixels 499 to 503 in steps of
// 1, lo = 500 and hi = 502, b is 2 and t is 4, so 501 and 502 are compared: a pixel at lo is left
// out, one at hi is taken.
double SequenceSeries::peakPosition(const QVector<double> &x, const QVector<double> &y, double lo, double hi)
{
    const int n = std::min(x.size(), y.size());
    if (n == 0)
        return -1.0;
    int b = 0;
    for (int i = 0; i < n; ++i) {
        if (x[i] > lo) {
            b = i;
            break;
        }
    }
    int t = n - 1;
    for (int i = 0; i < n; ++i) {
        if (x[i] > hi) {
            t = i;
            break;
        }
    }
    double best = -1.0;
    double position = -1.0;
    for (int i = b; i < t; ++i) {
        if (y[i] > best) {
            best = y[i];
            position = x[i];
        }
    }
    return position;
}

bool SequenceSeries::hasPixelInside(const QVector<double> &x, double lo, double hi)
{
    return std::any_of(x.begin(), x.end(), [lo, hi](double v) { return lo < v && v < hi; });
}

bool SequenceSeries::removeKey(int index)
{
    if (index < 0 || index >= keys.size())
        return false;
    keys.removeAt(index);
    return true;
}

void SequenceSeries::startRun()
{
    values.clear();
    times.clear();
    ensureSeries(keys.size());
}

void SequenceSeries::ensureSeries(int count)
{
    while (values.size() < count)
        values.append(QVector<double>());
    while (times.size() < count)
        times.append(QVector<double>());
}

QVector<bool> SequenceSeries::sample(SequenceQuantity quantity, const QVector<double> &x, const QVector<double> &y,
                                     double key)
{
    QVector<bool> sampled(keys.size(), false);
    for (int i = 0; i < keys.size(); ++i) {
        double lo = 0.0, hi = 0.0;
        boundsOf(keys[i], &lo, &hi);
        double value = 0.0;
        if (quantity == SequenceQuantity::Intensity) {
            // A range without pixels adds neither value nor time, so the series of one run can
            // differ in length.
            if (!meanIntensity(x, y, lo, hi, &value))
                continue;
        } else {
            value = peakPosition(x, y, lo, hi);
        }
        // A key added after the start has no series yet; without this the appends would index past
        // the end.
        ensureSeries(i + 1);
        values[i].append(value);
        times[i].append(key);
        valueMin = std::min(valueMin, value);
        valueMax = std::max(valueMax, value);
        sampled[i] = true;
    }
    return sampled;
}

void SequenceSeries::sampleRange(SequenceQuantity quantity, double *lo, double *hi) const
{
    // The added 1 keeps the range open when all intensities are equal. Extremes 100 and 900 give a
    // span of 801 and a margin of 100.125.
    const double span = valueMax - valueMin + (quantity == SequenceQuantity::Intensity ? 1.0 : 0.0);
    const double margin = span * 0.125;
    *lo = valueMin - margin;
    *hi = valueMax + margin;
}

QString SequenceSeries::exportFileName(const QString &chosen, const QString &key)
{
    // Only a point of the file's own name starts its extension; one in a folder name does not.
    const QString name = QFileInfo(chosen).fileName();
    const int dot = name.lastIndexOf('.');
    // "/a.b/run.csv" with key "532" keeps 12 - 7 + 3 = 8 characters and becomes
    // "/a.b/run-532.csv".
    const QString base = dot < 0 ? chosen : chosen.left(chosen.size() - name.size() + dot);
    return base + '-' + key + ".csv";
}

QByteArray SequenceSeries::exportText(const QVector<double> &times, const QVector<double> &values)
{
    QString text;
    for (double t : times)
        text += QDateTime::fromSecsSinceEpoch(qint64(t)).toString(QStringLiteral("MM-dd hh:mm:ss")) + ',';
    text += '\n';
    for (double v : values)
        text += g6(v) + ',';
    text += '\n';
    return text.toUtf8();
}
