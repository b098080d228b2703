#pragma once

#include <QVector>

// The peaks the record editor offers: the wavelet ridge peaks of findPeaksCwt, each with the
// largest transform coefficient along its ridge as its signal-to-noise ratio.
struct SnrPeaks
{
    QVector<double> ratios;
    QVector<int> indices;
};

// The transform over the widths, its ridge lines and the peak on each ridge; the peaks whose ridge
// strength is at least the threshold stay, in ridge order (NaN never does). Nothing for empty
// values or a width below 1.
SnrPeaks detectPeaksWithSnr(const QVector<double> &values, const QVector<int> &widths, double threshold);
