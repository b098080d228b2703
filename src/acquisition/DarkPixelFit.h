#pragma once

#include <QVector>

struct DarkSweepResults;

// The least-squares polynomial of one pixel's dark signal over the integration
// times, by the normal equations (AᵀA)⁻¹Aᵀy with the inverse from an LU
// decomposition with partial pivoting. Appends the line's slope (c1) and offset
// (c0), the device parameters 1.0, c1, c0 and R² = 1 - SSres/SStot of that line
// to the results, whatever the degree. Answers the coefficients from the
// constant term up; empty, appending nothing, when x and y differ in length,
// either is empty, or the degree is below 1.
QVector<double> fitDarkPixel(const QVector<double> &x, const QVector<double> &y, int degree,
                             DarkSweepResults &into);
// The same, appending to the program's sweep results.
QVector<double> fitDarkPixel(const QVector<double> &x, const QVector<double> &y, int degree);
