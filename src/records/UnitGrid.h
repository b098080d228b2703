#pragma once

#include <QVector>

// The grid of step 1 under an x axis: first = x[0] and last = x[n-1] cut toward zero, then
// first, first + 1, ..., last - 1. Empty for an empty or descending axis, for first == last,
// for ends that are not finite or do not fit an int, and for more than maxUnitGridPoints points.
QVector<double> unitStepGrid(const QVector<double> &x);

// A grid longer than this would not fit in memory for any real axis; it is refused instead.
inline constexpr int maxUnitGridPoints = 16 * 1024 * 1024;
