#pragma once

#include <QVector>

// The count window and the ceiling of a non-linearity correction: counts
// strictly inside (lower, upper) are corrected, a corrected count above
// ceilingAbove is stored as ceilingValue; other counts stay as read.
struct CountCorrectionLimits
{
    double lower;
    double upper;
    double ceilingAbove;
    double ceilingValue;
};

// c[0]·y^(k-1) + c[1]·y^(k-2) + … + c[k-1], by Horner's rule (highest power first).
double evaluateCountPolynomial(const double *highestFirst, int k, double y);

// One polynomial for every pixel of the frame.
void correctCounts(QVector<double> &frame, const QVector<double> &highestFirst, const CountCorrectionLimits &limits);

// A polynomial per pixel: row i corrects pixel i; pixels without a row of
// rowLength coefficients stay as read.
void correctCountsPerPixel(QVector<double> &frame, const QVector<QVector<double>> &rows, int rowLength,
                           const CountCorrectionLimits &limits);
