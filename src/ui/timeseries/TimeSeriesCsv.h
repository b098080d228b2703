#pragma once

#include "ui/timeseries/TimeSeriesSampler.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// The CSV files of the time-series export: one file per channel beside the name the operator
// chose, two title lines, then one row per sample with the time, the value and (when asked)
// the temperature recorded with it.
namespace TimeSeriesCsv {

// The titles of the two header lines (translated by the page that exports).
struct Titles
{
    QString series = QStringLiteral("时序\n");
    QString time = QStringLiteral("时间,");
    QString intensity = QStringLiteral("强度,");
    QString temperature = QStringLiteral("温度(℃)\n");
    QString intensityLast = QStringLiteral("强度\n");
};

// chosen without its extension + "-" + label + ".csv"; only a dot of the file's own name counts as
// the start of an extension, never one of a folder above it.
QString channelFileName(const QString &chosen, const QString &label);

// The file's text, UTF-8: times in local time "yy-MM-dd HH:mm:ss", numbers fixed with 2 decimals;
// with withTemperature a third field only on rows whose time has a recorded temperature.
QByteArray content(const TimeSeriesChannel &channel, const QMap<qint64, float> &temperatures, bool withTemperature,
                   const Titles &titles = Titles());

// Writes the bytes in place of the file (temporary file, then rename); false with the cause in *error.
bool write(const QString &path, const QByteArray &bytes, QString *error);

} // namespace TimeSeriesCsv
