#include "DarkSpectrumText.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace DarkSpectrumText {

QByteArray render(const QVector<double> &wavelengths, const QVector<double> &intensities)
{
    QString text;
    const int n = std::min(wavelengths.size(), intensities.size());
    for (int i = 0; i < n; ++i)
        text += QString::number(wavelengths[i], 'g', 6) + ',' + QString::number(intensities[i], 'g', 6) + '\n';
    return text.toUtf8();
}

QVector<double> parseIntensities(const QByteArray &text, QVector<double> *wavelengths)
{
    QVector<double> intensities;
    for (const QByteArray &raw : text.split('\n')) {
        QString line = QString::fromUtf8(raw);
        line.replace('\t', ' ');
        if (!line.contains(','))
            continue;
        const QStringList fields = line.split(',');
        if (wavelengths)
            wavelengths->append(fields.at(0).trimmed().toDouble());
        intensities.append(fields.at(1).trimmed().toDouble());
    }
    return intensities;
}

} // namespace DarkSpectrumText
