#pragma once

#include <QVector>

// How good a spectrum is for automatic integration: 0 when saturated, otherwise higher for a
// stronger signal above its baseline. With g the largest value and h = g / mean(z) / 65535,
// z the airPLS baseline (lambda 1e6, order 2, edge ratio 0.1, edge weight 0.05):
//   0 < g < 8191        6 g / 8191 + h
//   8191 <= g < 16383   h + 6
//   16383 <= g < 32767  h + 7
//   g >= 65535          0
//   32767 <= g < 65535  2 h + 8
// h is 0 when the baseline mean is not above 0, so the grade is always finite. A maximum of 0
// or less (or no value) grades as the weakest signal, 6 / 8191.
double spectrumQualityGrade(const QVector<double> &y);
