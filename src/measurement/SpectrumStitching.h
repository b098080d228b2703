#pragma once

#include <QList>
#include <QVector>

// Joins the segments of several spectrometers into one spectrum. The first segment is taken as
// it is; every further segment s_i is multiplied by c_i = c_(i-1) * tail(s_(i-1)) / head(s_i),
// c_0 = 1, where tail is the mean of the last min(5, n) values and head the mean of the first
// min(5, m) values of the unscaled segments, so the joins are continuous. A head mean of 0 (or an
// empty neighbour, which has no mean) keeps the previous factor. No segment gives an empty result.
QVector<double> stitchSpectrumSegments(const QList<QVector<double>> &segments);
// The same over one array holding the segments one after another (lengths[i] values each), scaled
// in place; the values past the segments are left alone.
void stitchSpectrumSegmentsInPlace(double *values, const int *lengths, int count);
