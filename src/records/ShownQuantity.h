#pragma once

#include "records/RecordQuantity.h"

#include <QVector>

// Which lists a plot may draw under its intensity axis, and how: a plot titles one quantity, and
// every curve on it holds that quantity, computed from the record's own list where it can be
// (transmittance and absorbance are one measurement in two forms), else it is not drawn.
namespace ShownQuantity {

// The quantity a view of the running mode shows: counts in the raw and dark-subtracted views
// (kind 1, 2), the mode's processed quantity in the processed one (as the mode computes it: with
// absorbance, the transmission and absorbance modes form absorbances).
ListQuantity ofView(int dataKind, int runningMode, bool absorbance);

// One axis holds both: counts, the spectrometer's intensities and values of no named unit all lie
// on the intensity axis; every other quantity (a named word too) on its own.
bool sameAxis(const ListQuantity &a, const ListQuantity &b);

// Whether a list of quantity list can be drawn on an axis of quantity axis; values then holds
// what is drawn: the list itself (left as it is) on its own axis, its transmittance % as
// absorbance (A = -log10(T / 100)) or the other way round (T = 100 * 10^-A). A transmittance of 0
// or below has no absorbance and is left out of the curve (not a number).
bool drawnOn(const ListQuantity &list, const ListQuantity &axis, QVector<double> &values);

// Whether the record's lists have a Raman-shift axis of their own: one measured outside Raman mode
// (its excitation "-") has none, its shift slots hold its wavelengths.
bool hasRamanShifts(const SpectrumRecord &record);

} // namespace ShownQuantity
