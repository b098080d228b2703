#pragma once

#include "identification/service/FeaturePeak.h"

#include <QString>
#include <QVector>

// The feature peaks of a Raman spectrum and the operator's edits of their bounds, apart from the
// entry dialog that shows them. The shifts are the spectrum's x values, whatever the axis setting.
namespace FeaturePeakFinder {

// The wavelet widths 1 ... 39 and the ridge threshold of the feature search.
constexpr int firstWidth = 1;
constexpr int widthEnd = 40;
constexpr double minRidgeStrength = 800.0;

// One feature per peak findPeaksCwt accepts, in its order: id -1, start/apex/end as indices
// and shifts, data = intensities start up to but not including end, no info. Only the common
// leading part of shifts and intensities is read; non-finite intensities count as 0.
QVector<FeaturePeak> findFeaturePeaks(const QVector<double> &shifts, const QVector<double> &intensities);

// Two cursors from the ends of the axis: the one farther from value moves in (the upper one on a
// tie) until they meet. On an ascending axis this is the nearest point, the lower of two equally
// near; 0 for an axis of one or no points.
int nearestAxisIndex(const QVector<double> &axis, double value);

// values[from .. to), clipped to the list; empty when nothing is left.
QVector<double> slice(const QVector<double> &values, int from, int to);

// What an edit of a bound made of the feature.
enum class BoundEdit {
    Applied,           // the index moved to the nearest point, the shift kept as typed
    StartNotBeforeEnd, // the start would not lie before the end: nothing changed
    EndNotAfterStart,  // the end would not lie after the start: nothing changed
    NotANumber         // the text is no number: nothing changed
};
// The typed start (or end) shift of a feature on the spectrum's shift axis.
BoundEdit editStart(FeaturePeak &feature, const QVector<double> &shifts, const QString &text);
BoundEdit editEnd(FeaturePeak &feature, const QVector<double> &shifts, const QString &text);

// A shift as the table and the confirmation show it: 'g', 6 significant digits.
QString shiftText(double shift);

} // namespace FeaturePeakFinder
