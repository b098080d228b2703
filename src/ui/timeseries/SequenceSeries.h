#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// What a time-sequence run records per sample: the mean intensity over a wavelength range, or
// the wavelength at which the intensity is largest inside a range.
enum class SequenceQuantity {
    Intensity,
    PeakPosition,
};

// The chosen wavelengths and ranges of a time-sequence dialog and the series recorded for them,
// without any window. Keys and series are paired by position: series i belongs to keys[i] as
// long as no key is added or removed after the series were laid out by a start.
class SequenceSeries
{
public:
    static constexpr double initialValueMin = 99999.0;

    // "532" for a wavelength, "500,510" for a range: numbers with six significant digits.
    static QString singleKey(double wavelength);
    static QString rangeKey(double start, double end);
    // The range's entry in the list: "500 - 510".
    static QString rangeItemText(double start, double end);
    // The bounds a key stands for: a range's two numbers, or [w, w + 1) for a wavelength.
    static void boundsOf(const QString &key, double *lo, double *hi);

    // Mean of y over the pixels with lo <= x < hi (summed in double); false when none qualifies.
    static bool meanIntensity(const QVector<double> &x, const QVector<double> &y, double lo, double hi, double *value);
    // The x of the largest y (the first one on ties, only y > -1 counting) among the pixels from
    // the first with x > lo (0 when none) up to, not including, the first with x > hi (the last
    // pixel when none); -1 when no pixel qualifies.
    static double peakPosition(const QVector<double> &x, const QVector<double> &y, double lo, double hi);
    // Some pixel lies strictly inside (lo, hi).
    static bool hasPixelInside(const QVector<double> &x, double lo, double hi);

    // Newest first, like the list of the dialog.
    void addKey(const QString &key) { keys.prepend(key); }
    // Removes keys[index]; the series stay where they are.
    bool removeKey(int index);
    // Empties the series and lays out one empty series per key.
    void startRun();
    // Appends empty series until there are at least count of them.
    void ensureSeries(int count);

    // One sample per key at time key (seconds since the epoch) from the arrays; answers per key
    // whether it got a value. The extremes follow every new value.
    QVector<bool> sample(SequenceQuantity quantity, const QVector<double> &x, const QVector<double> &y, double key);
    // The intensity range after samples: the extremes widened by (max - min + 1) / 8 for
    // intensities and (max - min) / 8 for peak positions.
    void sampleRange(SequenceQuantity quantity, double *lo, double *hi) const;

    // The export file of keys[index] next to the chosen file: the chosen name without its
    // extension, "-", the key and ".csv".
    static QString exportFileName(const QString &chosen, const QString &key);
    // The two export lines of a series: the times (local, "MM-dd hh:mm:ss") and the values, each
    // cell followed by ",".
    static QByteArray exportText(const QVector<double> &times, const QVector<double> &values);

    QStringList keys;
    QList<QVector<double>> values;
    QList<QVector<double>> times;
    double valueMax = 0.0;
    double valueMin = initialValueMin;
};
