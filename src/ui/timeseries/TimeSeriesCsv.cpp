/*
 * Builds the CSV export of one channel at a time: a file name derived from the chosen path, the
 * text as bytes, and the write that replaces the target file. The functions share no state, so the
 * text is complete in memory before the target is touched.
 */
#include "ui/timeseries/TimeSeriesCsv.h"

#include "app/ReplacementFile.h"

#include <QDateTime>
#include <QFile>

#include <string>

namespace TimeSeriesCsv {

QString channelFileName(const QString &chosen, const QString &label)
{
    // Both searches give -1 when nothing is found, so a bare name without a dot stays whole. In
    // "runs.v2/data" the dot at 4 lies before the slash at 7, so nothing is cut off.
    const int slash = chosen.lastIndexOf(QLatin1Char('/'));
    const int dot = chosen.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? chosen.left(dot) : chosen;
    return stem + QLatin1Char('-') + label + QStringLiteral(".csv");
}

static QByteArray fixed2(double v)
{
    return QByteArray::number(v, 'f', 2);
}

QByteArray content(const TimeSeriesChannel &channel, const QMap<qint64, float> &temperatures, bool withTemperature,
                   const Titles &titles)
{
    QByteArray out;
    out.reserve(64 + channel.values.size() * 32);
    out += (channel.label + titles.series).toUtf8();
    if (withTemperature)
        out += (titles.time + titles.intensity + titles.temperature).toUtf8();
    else
        out += (titles.time + titles.intensityLast).toUtf8();
    const int n = std::min(channel.timesMs.size(), channel.values.size());
    for (int i = 0; i < n; ++i) {
        const qint64 ms = channel.timesMs.at(i);
        out += QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yy-MM-dd HH:mm:ss")).toUtf8();
        out += ',';
        out += fixed2(channel.values.at(i));
        if (withTemperature) {
            // The lookup needs the exact millisecond of the sample; a row without a match ends
            // after its value, with no trailing comma.
            const auto t = temperatures.constFind(ms);
            if (t != temperatures.constEnd()) {
                out += ',';
                out += fixed2(double(*t));
            }
        }
        out += '\n';
    }
    return out;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    std::string why;
    if (ReplacementFile::writeWhole(std::filesystem::path(QFile::encodeName(path).toStdString()), bytes.constData(),
                                    std::size_t(bytes.size()), &why))
        return true;
    // The caller may pass null to ignore the cause; on success *error is left untouched.
    if (error)
        *error = QString::fromStdString(why);
    return false;
}

} // namespace TimeSeriesCsv
