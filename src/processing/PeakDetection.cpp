/*
 * Runs the wavelet peak finder over a Qt vector and turns the resulting indices into export text.
 */
#include "processing/PeakDetection.h"

#include "processing/VectorToolbox.h"
#include "processing/WaveletPeaks.h"

QVector<int> detectWidePeaks(const QVector<double> &y, double minRidgeStrength)
{
    QVector<int> indices;
    if (y.isEmpty())
        return indices;
    // The map views y's own storage without copying it, so y must stay unchanged while the finder
    // reads it.
    const Eigen::Map<const Eigen::VectorXd> data(y.constData(), y.size());
    const CwtPeakList found = findPeaksCwt(data, arange(1, 100), minRidgeStrength);
    indices.reserve(found.size());
    for (int i = 0; i < found.size(); ++i)
        indices.append(found.positions(i));
    return indices;
}

QString widePeakExportText(const QVector<int> &indices, const QVector<double> &x, const QVector<double> &y)
{
    QString text = QStringLiteral("Pixel, Raman Shift, Intensity\n");
    for (int k : indices) {
        // With five samples and indices {2, 9}, only the line for 2 is written.
        if (k < 0 || k >= x.size() || k >= y.size())
            continue;
        text += QString::number(k) + "," + QString::number(x.at(k), 'g', 6) + "," + QString::number(y.at(k), 'g', 6)
              + "\n";
    }
    return text;
}
