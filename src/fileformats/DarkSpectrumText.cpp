#include "fileformats/DarkSpectrumText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>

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
    const int wavelengthsBefore = wavelengths ? wavelengths->size() : 0;
    for (const QByteArray &raw : text.split('\n')) {
        QString line = QString::fromUtf8(raw);
        line.replace('\t', ' ');
        if (!line.contains(','))
            continue;
        const QStringList fields = line.split(',');
        const double wavelength = fields.at(0).trimmed().toDouble();
        const double intensity = fields.at(1).trimmed().toDouble();
        // A "nan" or "inf" in the file would be subtracted from every frame and leave no finite pixel, so a
        // file holding one is no dark at all.
        if (!std::isfinite(wavelength) || !std::isfinite(intensity)) {
            if (wavelengths)
                wavelengths->resize(wavelengthsBefore);
            return {};
        }
        if (wavelengths)
            wavelengths->append(wavelength);
        intensities.append(intensity);
    }
    return intensities;
}

} // namespace DarkSpectrumText
