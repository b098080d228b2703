#pragma once

// Measuring one peak of a spectrum: half-height crossings, widths, area and a Lorentz fit; and the
// resampling the peak centres are taken on. Plain functions on the GUI thread's data; no state.

#include "records/PeakRecord.h"

#include <QVector>

// Piecewise cubic Hermite interpolation of (x, y), n >= 2 points, at the query points. Slopes:
// s0 and s(n-2) at the ends; inside 0 where the secants change sign, else the weighted harmonic
// mean (w1 + w2) / (w1 / s(k-1) + w2 / s(k)), w1 = 2 h(k) + h(k-1), w2 = h(k) + 2 h(k-1).
// A decreasing x is read as the mirrored axis -x. Empty when x has fewer than 2 points or the
// lengths differ.
QVector<double> pchipInterpolate(const QVector<double> &x, const QVector<double> &y, const QVector<double> &query);

// Linear resampling of (x, y) onto min x, min x + 0.1, ... up to max x (values outside the samples
// take the nearest end). A decreasing x is resampled on -x and the grid mirrored back, so X runs
// in the samples' direction. Nothing is done when x or y is empty.
void resampleToStep(const QVector<double> &x, const QVector<double> &y, QVector<double> &X, QVector<double> &Y);

// Sum y*x / sum y over the range around the first maximum bounded by the first points nearest to
// max - 0.2 (max - min) on each side (the left one before the maximum, the right one at or after it).
double peakCentroidAboveFifth(const QVector<double> &y, const QVector<double> &x);

// The Lorentz profile A / (((x - x0) / gamma)^2 + 1) + y0.
struct LorentzParameters
{
    double A = 0.0;
    double x0 = 0.0;
    double gamma = 0.0;
    double y0 = 0.0;
};

// The points a peak segment is fitted on: the segment itself when its mean spacing is at most
// 0.05, else n / 0.05 points (truncated) from its first x in single-precision steps of
// |x_last - x_first| / m, following the segment's direction, valued by pchipInterpolate.
void lorentzFitPoints(const QVector<double> &segmentX, const QVector<double> &segmentY, QVector<double> &X,
                      QVector<double> &Y);

// Start values: y0 the mean of the two end values, A = max - y0, x0 at the first maximum,
// gamma = (X last - X first) / 5.
LorentzParameters lorentzStartValues(const QVector<double> &X, const QVector<double> &Y);

// Levenberg-Marquardt least squares of the profile from the start values (forward-difference
// Jacobian, step bound factor 100, at most 400 evaluations, ftol = xtol = sqrt(eps), gtol 0).
LorentzParameters fitLorentzProfile(const QVector<double> &X, const QVector<double> &Y, LorentzParameters start);

// Measures the peak between peak.leftIndex and peak.rightIndex around peak.peakIndex: writes fwhm,
// crossingWidth, indexWidth, wavenumberWidth and area; fwhm becomes the fit's |2 gamma| when that
// is smaller and the fitted amplitude is below 300000. Indices outside the arrays measure nothing.
void fitLorentzPeak(const QVector<double> &x, const QVector<double> &y, PeakRecord &peak);
