#pragma once

#include <QVector>

// The arithmetic of the point table: stepping a marker from peak to peak and the area of a peak
// between two positions. Pure functions, safe on any thread.

// Which way the marker steps through the marked peaks.
enum PeakSearchDirection {
    PEAK_SEARCH_LEFT = -1,
    PEAK_SEARCH_RIGHT = 1,
};

// The index in positions (the marked peaks in list order, in the unit of the x axis) of the peak
// the marker steps to, or -1 when none lies that way. The marker counts by its integer part
// (truncated toward zero). Left: the last peak, reading the list backwards, that lies strictly
// below; right: the first peak, reading forwards, that lies more than one unit above, so a peak
// the marker already stands on is passed over.
int nextPeakIndex(const QVector<double> &positions, double marker, int direction);

// The area of the curve (x ascending, y parallel) between start and end, above the straight line
// joining the boundary values: a right-endpoint rectangle sum of |y| over the points with
// start < x <= end, minus (yStart + yEnd)(end - start)/2. yStart is the value of the point just
// before the first point beyond start (that point itself when it is the first of the curve, which
// then adds no rectangle); yEnd the value of the first point beyond end (0 when none). A boundary
// value of exactly 0 stands. Points beyond the shorter of x and y are not read; 0 without points.
double peakAreaBetween(const QVector<double> &x, const QVector<double> &y, double start, double end);
