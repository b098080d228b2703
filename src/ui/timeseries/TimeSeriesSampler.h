#pragma once

#include <QMap>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <functional>

// Which data of a finished spectrum a channel follows (stored per channel as a 16-bit value).
enum TimeSeriesDataType : quint16 {
    TimeSeriesRawData = 1,
    TimeSeriesDarkSubtractedData = 2,
    // Every other value reads processed data too.
    TimeSeriesProcessedData = 3,
};

// The five arrays of a finished spectrum a sample may read.
enum class TimeSeriesArray {
    Wavelengths,
    RawSpectrum,
    DarkSubtractedSpectrum,
    ProcessedWavelengths,
    ProcessedSpectrum,
};

// One followed wavelength (end == 0) or wavelength range [start, end), with its samples.
// timesMs, keys and values always have the same length.
struct TimeSeriesChannel
{
    QString label;
    double start = 0.0;
    double end = 0.0;
    quint16 dataType = TimeSeriesProcessedData;
    QVector<qint64> timesMs; // ms since the epoch
    QVector<double> keys;    // the same times in seconds (plot keys)
    QVector<double> values;
};

// The channels of the time-series page and what they sampled, without any window: it picks
// one value per channel out of a finished spectrum, keeps the extremes the intensity axis
// spans and the ambient temperatures recorded with the samples.
class TimeSeriesSampler
{
public:
    // Hands out an array of the spectrum being sampled; an empty array means not available.
    using ArrayFetch = std::function<QVector<double>(TimeSeriesArray)>;

    static constexpr double initialValueMin = 99999.0;

    // The x and y arrays a data type reads (wavelengths in nm whatever the display shows).
    static TimeSeriesArray xArrayOf(quint16 dataType);
    static TimeSeriesArray yArrayOf(quint16 dataType);
    // "532.15nm 处理后数据" or "500 - 510nm 原始数据": numbers with six significant digits.
    static QString channelLabel(bool range, double start, double end, const QString &typeText);
    // The first index whose x is not less than value (bisection on ascending x); x.size() when none.
    static int lowerBound(const QVector<double> &x, double value, int size);
    // The value of a channel on the arrays: the y of the first pixel at or above start, or the mean
    // of y over the pixels with start <= x < end. False when no pixel qualifies.
    static bool valueOf(const QVector<double> &x, const QVector<double> &y, double start, double end, double *value);

    bool hasLabel(const QString &label) const;
    void addChannel(const QString &label, double start, double end, quint16 dataType);
    // Removes the channel of that label (its index, -1 when none); the extremes restart, and the
    // temperatures go with the last channel.
    int removeChannel(const QString &label);
    // Removes every channel and temperature; the extremes restart.
    void clearChannels();
    // Empties every channel's samples (capacity kept) and the temperatures; channels and extremes stay.
    void clearSamples();

    // Takes one sample per channel at the time ms (key = ms / 1000). Each array is fetched at most
    // once and only when a channel reads it. Answers, per channel, whether it got a sample.
    QVector<bool> sample(const ArrayFetch &fetch, qint64 ms);
    void recordTemperature(qint64 ms, float celsius);

    // The intensity range the plot shows: the extremes widened by (max - min + 1) / 8 each side.
    void intensityRange(double *lo, double *hi) const;
    // Earliest first key and latest last key over the channels holding samples; with none,
    // minKey is the largest finite double and maxKey 0.
    void timeExtent(double *minKey, double *maxKey) const;

    QVector<TimeSeriesChannel> channels;
    QMap<qint64, float> temperatures;
    double valueMax = 0.0;
    double valueMin = initialValueMin;

private:
    void restartExtremes();
};
