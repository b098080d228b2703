#pragma once

#include <QVector>

// The normalisation step as the automatic processing runs it: only while the
// setting "Normalization_enable" is on and the registered settings panel's
// master box is checked; the method is NormalizationType, and method 4 needs the
// panel's normalisation box checked and takes the peak and half-window its
// number fields show. Otherwise y is left as it is.
void normalizeAsConfigured(const QVector<double> &x, QVector<double> &y);
