#pragma once

#include <QVector>

// The normalisation step of automatic processing, by method (ProcessingChainSettings::normalizationType):
//   0 y / max · 10000          1 y / ‖y‖₂          2 (y - mean) / sample std
//   3 log10(y)                 4 y · 10000 / max of y within halfWidth of peak
//   5 (or anything else) unchanged
// Method 4 reads x; it needs x strictly increasing and of y's length. A zero
// divisor (zero maximum, all zeros, all equal, a single point for method 2)
// leaves y unchanged. Whether the step runs at all is the caller's choice
// (normalizeAsSet takes the switches from the settings value).
void normalizeSpectrum(const QVector<double> &x, QVector<double> &y, int method, double peak = 500.0,
                       double halfWidth = 20.0);

// The display option: while the setting "DisplayNormalization" is on, y is scaled
// to a maximum of 10000 (y / max · 10000); a zero maximum leaves it unchanged.
void applyDisplayNormalization(const QVector<double> &x, QVector<double> &y);
// The same with the setting's value read by the caller (once for many curves).
void applyDisplayNormalization(const QVector<double> &x, QVector<double> &y, bool enabled);
