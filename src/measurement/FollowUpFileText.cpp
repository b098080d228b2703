/*
 * Builds the CSV text of spectrum, time-series and colour files from plain values, without
 * touching a file or keeping state. An appended file is made of one header and many rows from
 * separate calls, so the caller must pass matching choices to both: a periodic header goes with
 * rows that have a counter, and a temperature title with rows that have a temperature. Number and
 * NaN formatting sits in small shared helpers, which keeps the spectrum files alike.
 */
#include "measurement/FollowUpFileText.h"

#include "app/WorkbenchCodes.h"

#include <QCoreApplication>

#include <algorithm>

namespace FollowUpFileText {

namespace {
QString g6(double v)
{
    // Six significant digits, with an exponent for large values: 0.5 gives "0.5", 1234567 gives
    // "1.23457e+06".
    return QString::number(v, 'g', 6);
}

// The value of pixel i as written: "NaN" when it could not be measured (the list is ascending).
QString valueText(const QVector<double> &y, int i, const QVector<int> &unmeasured)
{
    // The binary search relies on the ascending order; an unsorted list could miss a pixel and
    // write its number. With {3, 7}, pixel 7 becomes "NaN" and pixel 5 keeps its value.
    if (!unmeasured.isEmpty() && std::binary_search(unmeasured.constBegin(), unmeasured.constEnd(), i))
        return unmeasuredText();
    return g6(y[i]);
}

QString temperatureTitle()
{
    return QCoreApplication::translate("DevicePanel", "温度(℃),");
}
}

QString xCaption(int xAxisType)
{
    switch (xAxisType) {
    case 2:
        return QCoreApplication::translate("DevicePanel", "拉曼位移,");
    case 0:
        return QCoreApplication::translate("DevicePanel", "像素,");
    case 3:
        return QCoreApplication::translate("DevicePanel", "波数,");
    default:
        return QCoreApplication::translate("DevicePanel", "波长,");
    }
}

QString unmeasuredText()
{
    return QStringLiteral("NaN");
}

QString separateSpectrum(const QString &caption, const QVector<double> &x, const QVector<double> &y,
                         const QString &quantity, const QVector<int> &unmeasured)
{
    QString out = caption + quantity + QLatin1Char('\n');
    // The shorter list sets the number of lines; surplus points of the other are dropped.
    const int n = std::min(x.size(), y.size());
    for (int i = 0; i < n; ++i)
        out += g6(x[i]) + ',' + valueText(y, i, unmeasured) + '\n';
    return out;
}

QString appendedSpectrumHeader(const QString &caption, const QVector<double> &x, bool periodic,
                               const QString &quantity)
{
    QString out = caption;
    // The quantity goes in before the closing comma, so the caption stays one cell: "波长," with "T"
    // becomes "波长, T,".
    if (quantity != QLatin1String("Count") && out.endsWith(QLatin1Char(',')))
        out.insert(out.size() - 1, QLatin1Char(' ') + quantity);
    // Rows with a counter have two cells before the values, counter and time; this comma gives the
    // header two as well, so x and y share columns.
    if (periodic)
        out += ',';
    for (double v : x)
        out += g6(v) + ',';
    return out + '\n';
}

QString appendedSpectrumRow(const QDateTime &time, const QVector<double> &y, const QString &counter,
                            const QVector<int> &unmeasured)
{
    QString out;
    // Tests for null, not empty: an empty but non-null counter still writes its comma and keeps
    // the columns in place.
    if (!counter.isNull())
        out += counter + ',';
    out += time.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss,"));
    for (int i = 0; i < y.size(); ++i)
        out += valueText(y, i, unmeasured) + ',';
    return out + '\n';
}

QString timeSeriesRow(const QList<TimedSeries> &series)
{
    QString row;
    for (const TimedSeries &s : series) {
        if (s.values.isEmpty() || s.times.isEmpty())
            continue;
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(s.times.last() * 1000.0));
        // Each usable series overwrites the row, so the last one wins.
        row = time.toString(QStringLiteral("MM-dd hh:mm:ss")) + ',' + g6(s.values.last());
    }
    return row.isEmpty() ? row : row + '\n';
}

QStringList colourValueTexts(const QVariant &value)
{
    // A single value is wrapped in a list, so both cases run through one loop.
    const QVariantList list = value.type() == QVariant::List ? value.toList() : QVariantList{value};
    QStringList texts;
    for (const QVariant &v : list)
        texts.append(v.type() == QVariant::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
    return texts;
}

QString colourHeader(const QVariantMap &results, bool periodic, bool withTemperature)
{
    QString out = periodic ? QCoreApplication::translate("DevicePanel", "序号,") : QString();
    // QVariantMap iterates in ascending key order, as colourRow does too, so titles and values
    // line up when both get the same names.
    for (auto it = results.constBegin(); it != results.constEnd(); ++it)
        out += it.key() + ',';
    if (withTemperature)
        out += temperatureTitle();
    return out + '\n';
}

QString colourRow(const QVariantMap &results, bool withTemperature, double temperature, const QString &counter)
{
    QString out;
    if (!counter.isNull())
        out += counter + ',';
    // A list stays in one cell because ": " holds no comma: {0.3127, 0.329} gives "0.31: 0.33,".
    for (auto it = results.constBegin(); it != results.constEnd(); ++it)
        out += colourValueTexts(it.value()).join(QStringLiteral(": ")) + ',';
    if (withTemperature)
        out += g6(temperature) + ',';
    return out + '\n';
}

QString colourPerResult(const QVariantMap &results, bool withTemperature, double temperature)
{
    QString out;
    // Here the ", " join spreads a list over several cells, as each result has a line to itself.
    for (auto it = results.constBegin(); it != results.constEnd(); ++it)
        out += it.key() + ',' + colourValueTexts(it.value()).join(QStringLiteral(", ")) + '\n';
    if (withTemperature)
        out += temperatureTitle() + g6(temperature) + '\n';
    return out;
}

} // namespace FollowUpFileText
