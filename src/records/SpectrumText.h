#pragma once

#include <QString>
#include <QVector>

// −log10(T / 100) of a transmittance T in percent; a negative T counts as |T|, and T = 0 as one
// count in 65535: −log10(1 / 65535) held in single precision, 4.816473484039307.
double percentToAbsorbance(double percent);

// The spectrum as text: one line "x<tab>y\n" per point present in both lists, each number as
// QString::number(value, 'g', 6); y as absorbance when asked.
QString spectrumText(const QVector<double> &x, const QVector<double> &y, bool asAbsorbance);
