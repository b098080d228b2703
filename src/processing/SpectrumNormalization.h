#pragma once

#include <QVector>

// The normalisation step of automatic processing. Runs only while the setting
// "Normalization_enable" is on and the registered panel's master box is
// checked; the method is NormalizationType:
//   0 y / max · 10000          1 y / ‖y‖₂          2 (y - mean) / sample std
//   3 log10(y)                 4 y · 10000 / max of y near the panel's peak
//   5 (or anything else) unchanged
// Method 4 reads x; it needs x strictly increasing and of y's length. A zero
// divisor (zero maximum, all zeros, all equal, a single point for method 2)
// leaves y unchanged.
void normalizeSpectrum(const QVector<double> &x, QVector<double> &y);

// The display option: while the setting "DisplayNormalization" is on, y is scaled
// to a maximum of 10000 (y / max · 10000); a zero maximum leaves it unchanged.
void applyDisplayNormalization(const QVector<double> &x, QVector<double> &y);
