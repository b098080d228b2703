#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <QVector>

// The text of a frame's follow-up files (the automatic, continuous, period, sequence and scan
// spectrum files and the colour files beside them), values in and text out. Numbers are written
// with 6 significant digits ('g') unless said otherwise; lines end with "\n". A value that could
// not be measured (its pixel among the unmeasured ones) is written "NaN", never as a number.
namespace FollowUpFileText {

// The x caption with its comma by the plots' x unit: 2 "拉曼位移,", 0 "像素,", 3 "波数,",
// any other "波长,".
QString xCaption(int xAxisType);

// The text of an unmeasured value.
QString unmeasuredText();

// Separate spectrum file: caption + the quantity ("Count" unless told), then one "x,y" line per
// point.
QString separateSpectrum(const QString &caption, const QVector<double> &x, const QVector<double> &y,
                         const QString &quantity = QStringLiteral("Count"), const QVector<int> &unmeasured = {});

// Appended spectrum file, header: the caption (followed by " " and the quantity when it is not
// "Count": the x caption names the rows' values too), "," in periodic collection, every x value
// with ",".
QString appendedSpectrumHeader(const QString &caption, const QVector<double> &x, bool periodic,
                               const QString &quantity = QStringLiteral("Count"));
// Appended spectrum file, one row: the counter text and "," in periodic collection (counter not
// null), the time "yyyy/MM/dd hh:mm:ss,", every y value with ",".
QString appendedSpectrumRow(const QDateTime &time, const QVector<double> &y, const QString &counter = QString(),
                            const QVector<int> &unmeasured = {});

// One series of a time-sequence dialog: values and their times in seconds since the epoch.
struct TimedSeries
{
    QVector<double> values;
    QVector<double> times;
};
// Appended time-series row: the local time of the last stamp "MM-dd hh:mm:ss", ",", the last
// value, of the last series that holds both; empty when none does.
QString timeSeriesRow(const QList<TimedSeries> &series);

// Colour values: a double fixed with 2 decimals, anything else as its text; a list value is
// each of its elements.
QStringList colourValueTexts(const QVariant &value);
// Appended colour file, header: "序号," in periodic collection, every quantity name with ",",
// "温度(℃)," with the device temperature.
QString colourHeader(const QVariantMap &results, bool periodic, bool withTemperature);
// Appended colour file, one row: the counter and "," in periodic collection (counter not null),
// every quantity's values joined by ": " with ",", the temperature and "," when asked.
QString colourRow(const QVariantMap &results, bool withTemperature, double temperature,
                  const QString &counter = QString());
// Colour file of one result: "name,values joined by \", \"" per quantity, then
// "温度(℃),temperature" when asked.
QString colourPerResult(const QVariantMap &results, bool withTemperature, double temperature);

} // namespace FollowUpFileText
