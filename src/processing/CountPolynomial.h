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
//
// A row of rowLength + 2 numbers carries after its coefficients the lowest and the highest count
// its calibration sweep recorded. Its polynomial was fitted and verified only there: beyond that
// range a degree-7 fit runs away (to 1e9 and more within a few thousand counts), so counts
// strictly between rangedLower and limits.upper but outside the range are scaled by the
// correction's own ratio (corrected / measured) at the nearer end. That keeps the correction
// continuous where a count leaves the range, so a spectrum gets no step between pixels or
// exposures on either side of it; dropping the correction there would jump by the whole
// correction at the edge. An end whose ratio is not a positive finite number leaves such
// counts as read. The ceiling applies as for plain rows.
void correctCountsPerPixel(QVector<double> &frame, const QVector<QVector<double>> &rows, int rowLength,
                           const CountCorrectionLimits &limits, double rangedLower);
