/*
 * Splits the service's comma-separated replies into typed values, skipping fields it cannot use.
 */
#include "identification/AnalysisReply.h"

#include <QStringList>

#include <limits>

namespace AnalysisReply {

QVector<MixtureMatchEntry> mixture(const QString &reply)
{
    QString text = reply;
    if (text.endsWith(','))
        text.chop(1);
    const QStringList fields = text.split(',', Qt::KeepEmptyParts);
    QVector<MixtureMatchEntry> entries;
    // Steps by name and fraction; a last name without its fraction is dropped, so "A,0.25,B" gives
    // only A.
    for (int i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].isEmpty())
            continue;
        entries.append({fields[i], fields[i + 1].toDouble()});
    }
    return entries;
}

QVector<int> classificationIds(const QString &reply)
{
    // The service ends every id with ","; its failure answer "500" names no substance.
    if (reply == QLatin1String("500"))
        return {};
    QString text = reply;
    if (text.endsWith(','))
        text.chop(1);
    QVector<int> ids;
    for (const QString &field : text.split(',', Qt::KeepEmptyParts)) {
        bool ok = false;
        const uint id = field.toUInt(&ok, 10);
        // toUInt takes values up to 4294967295, so the bound is checked before the cast:
        // 2147483648 would not fit an int.
        if (ok && id <= uint(std::numeric_limits<int>::max()))
            ids << int(id);
    }
    return ids;
}

} // namespace AnalysisReply
