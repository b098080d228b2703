#pragma once

#include <QString>
#include <QVector>

// The wide wavelet peak search of the peak detection panel and the text of its export. Pure
// functions, safe on any thread.

// The sample indices (ascending) of the peaks the wavelet peak finder reports for widths 1 … 99,
// keeping ridges whose largest coefficient reaches minRidgeStrength. Empty for an empty spectrum.
QVector<int> detectWidePeaks(const QVector<double> &y, double minRidgeStrength);

// "Pixel, Raman Shift, Intensity" and one line per peak: the index, x and y at it ('g', 6
// digits), comma separated; every line ends with "\n". An index outside x or y is left out.
QString widePeakExportText(const QVector<int> &indices, const QVector<double> &x, const QVector<double> &y);
