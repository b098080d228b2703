/*
 * Reduces each finished spectrum to one value per channel and accumulates the results. For every
 * channel, sample picks the x and y arrays by data type, has valueOf locate the pixels by
 * bisection, and appends time, key and value together, so the three lists stay parallel. The same
 * pass updates the running extremes from which intensityRange derives the axis span. Temperatures
 * sit beside the channels, keyed by millisecond, so they pair with a sample only when recorded
 * under the same time.
 */
#include "ui/timeseries/TimeSeriesSampler.h"

#include <algorithm>
#include <array>
#include <limits>

TimeSeriesArray TimeSeriesSampler::xArrayOf(quint16 dataType)
{
    // Must stay paired with yArrayOf: valueOf uses an index found in x directly on y, so both
    // arrays have to describe the same pixels.
    if (dataType == TimeSeriesRawData || dataType == TimeSeriesDarkSubtractedData)
        return TimeSeriesArray::Wavelengths;
    return TimeSeriesArray::ProcessedWavelengths;
}

TimeSeriesArray TimeSeriesSampler::yArrayOf(quint16 dataType)
{
    if (dataType == TimeSeriesRawData)
        return TimeSeriesArray::RawSpectrum;
    if (dataType == TimeSeriesDarkSubtractedData)
        return TimeSeriesArray::DarkSubtractedSpectrum;
    return TimeSeriesArray::ProcessedSpectrum;
}

QString TimeSeriesSampler::channelLabel(bool range, double start, double end, const QString &typeText)
{
    // Precision -1 means the default six digits, so 500.0001 and 500.0002 both read "500" and give
    // the same label.
    const QString where = range ? QString("%1 - %2nm").arg(start, 0, 'g', -1).arg(end, 0, 'g', -1)
                                : QString("%1nm").arg(start, 0, 'g', -1);
    return where + QLatin1Char(' ') + typeText;
}

int TimeSeriesSampler::lowerBound(const QVector<double> &x, double value, int size)
{
    int lo = 0;
    int hi = std::min(size, x.size());
    // Everything before lo is below value and everything from hi on is not. For x = {500, 501,
    // 502} and value 500.5, mid 1 sets hi to 1, then mid 0 sets lo to 1, and 1 is returned.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (x.at(mid) < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool TimeSeriesSampler::valueOf(const QVector<double> &x, const QVector<double> &y, double start, double end,
                                double *value)
{
    // A y array shorter than its axis (a spectrum cut short) is read only as far as both reach.
    const int n = std::min(x.size(), y.size());
    const int lo = lowerBound(x, start, n);
    // An end of exactly 0 marks a single wavelength, which takes the first pixel at or above
    // start, however far away that is.
    if (end == 0.0) {
        if (lo >= n)
            return false;
        *value = y.at(lo);
        return true;
    }
    const int hi = lowerBound(x, end, n);
    // Catches a range that falls between two pixels as well as a reversed one, and keeps the
    // division below from being by zero. With x = {500, 501, 502, 503}, the range 501 to 503 gives
    // lo 1 and hi 3, the mean of two pixels.
    if (hi <= lo)
        return false;
    double sum = 0.0;
    for (int i = lo; i < hi; ++i)
        sum += y.at(i);
    *value = sum / double(hi - lo);
    return true;
}

bool TimeSeriesSampler::hasLabel(const QString &label) const
{
    return std::any_of(channels.cbegin(), channels.cend(),
                       [&](const TimeSeriesChannel &c) { return c.label == label; });
}

void TimeSeriesSampler::addChannel(const QString &label, double start, double end, quint16 dataType)
{
    TimeSeriesChannel channel;
    channel.label = label;
    channel.start = start;
    channel.end = end;
    channel.dataType = dataType;
    channels.append(channel);
}

int TimeSeriesSampler::removeChannel(const QString &label)
{
    int index = -1;
    for (int i = 0; i < channels.size(); ++i) {
        if (channels.at(i).label == label) {
            index = i;
            break;
        }
    }
    if (index >= 0)
        channels.remove(index);
    if (channels.isEmpty())
        temperatures.clear();
    restartExtremes();
    return index;
}

void TimeSeriesSampler::clearChannels()
{
    channels.clear();
    temperatures.clear();
    restartExtremes();
}

void TimeSeriesSampler::clearSamples()
{
    temperatures.clear();
    for (TimeSeriesChannel &c : channels) {
        // resize(0) keeps the buffers, so a run after the clear does not grow them again.
        c.timesMs.resize(0);
        c.keys.resize(0);
        c.values.resize(0);
    }
}

QVector<bool> TimeSeriesSampler::sample(const ArrayFetch &fetch, qint64 ms)
{
    constexpr int arrayCount = 5;
    std::array<QVector<double>, arrayCount> arrays;
    std::array<bool, arrayCount> fetched {};
    // Indexes by the enum's value, so arrayCount has to cover every enumerator. The flag, not
    // emptiness, marks an array as fetched, so an unavailable one is not asked for again.
    auto array = [&](TimeSeriesArray which) -> const QVector<double> & {
        const int i = int(which);
        if (!fetched[i]) {
            arrays[i] = fetch(which);
            fetched[i] = true;
        }
        return arrays[i];
    };

    const double key = double(ms) / 1000.0;
    QVector<bool> taken(channels.size(), false);
    for (int i = 0; i < channels.size(); ++i) {
        TimeSeriesChannel &c = channels[i];
        const QVector<double> &x = array(xArrayOf(c.dataType));
        const QVector<double> &y = array(yArrayOf(c.dataType));
        double value = 0.0;
        // A channel without a qualifying pixel gets no placeholder, so channels can hold different
        // numbers of samples.
        if (!valueOf(x, y, c.start, c.end, &value))
            continue;
        c.timesMs.append(ms);
        c.keys.append(key);
        c.values.append(value);
        if (value < valueMin)
            valueMin = value;
        if (value > valueMax)
            valueMax = value;
        taken[i] = true;
    }
    return taken;
}

void TimeSeriesSampler::recordTemperature(qint64 ms, float celsius)
{
    temperatures.insert(ms, celsius);
}

void TimeSeriesSampler::intensityRange(double *lo, double *hi) const
{
    // The added 1 keeps a margin of 0.125 when all values are equal. Extremes of 100 and 107 give
    // a margin of 1, so the range is 99 to 108.
    const double margin = (valueMax - valueMin + 1.0) * 0.125;
    *lo = valueMin - margin;
    *hi = valueMax + margin;
}

void TimeSeriesSampler::timeExtent(double *minKey, double *maxKey) const
{
    *minKey = std::numeric_limits<double>::max();
    *maxKey = 0.0;
    // Looking only at the first and last key relies on samples having been taken in ascending time
    // order.
    for (const TimeSeriesChannel &c : channels) {
        if (c.keys.isEmpty() || c.timesMs.isEmpty())
            continue;
        *minKey = std::min(*minKey, c.keys.first());
        *maxKey = std::max(*maxKey, c.keys.last());
    }
}

void TimeSeriesSampler::restartExtremes()
{
    // Starting at the largest double lets the next ordinary sample become the minimum, whatever
    // its size.
    valueMin = std::numeric_limits<double>::max();
    valueMax = 0.0;
}
