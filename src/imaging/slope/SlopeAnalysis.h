#pragma once

#include <QString>
#include <QVector>

// The computations of the variable path-length (slope) measurement: the absorbance read at
// the project wavelength, the straight-line fit with the instrument's slope correction, the
// choice of the fine-scan length from the coarse scan, the removal of unusable points and
// the export. No widget: the concentration tab shows what these return.

// Result of one straight-line fit; `fitted` is false when the lists could not be fitted.
struct SlopeFit
{
    bool fitted = false;
    double slope = 0;      // corrected slope
    double intercept = 0;  // from the slope before the correction
    double rSquared = 0;   // single precision
};

// The instrument's empirical calibration of a fitted slope a:
// × 0.8 below 0.15, × 0.9 below 1, × 1.1 below 4, × 1.2 below 6, else × 1.3.
double correctSlope(double a);

// Least squares over (x, y): a = (nΣxy − ΣxΣy) / (nΣx² − (Σx)²), b = ȳ − a·Σx/n,
// R² = Σ(a·xᵢ + b − ȳ)² / Σ(yᵢ − ȳ)²; unequal lists or fewer than two points give fitted false.
SlopeFit fitSlopeLine(const QVector<double> &x, const QVector<double> &y);

// The plot legend "y = %1x + %2,R^2=%3" in the %g form.
QString slopeFitLegend(const SlopeFit &fit);

// slope / extinction × 10 with 3 decimals; "-" when the coefficient is not a number above 0.
QString concentrationText(double slope, const QString &extinctionText);

// One row of the result table as typed: path length and the absorbance of the fitted column.
struct SlopeTableCells
{
    QString position;
    QString value;
};

// The rows the fit uses: a row is left out when either cell is empty, the position reads
// as 0, or the value reads as 0 or below.
void slopeFitPoints(const QVector<SlopeTableCells> &rows, QVector<double> &x, QVector<double> &y);

// The value of a spectrum at a wavelength without interpolation: y[k] of the first k in
// 1 .. size−2 with x[k] < wl ≤ x[k+1]; false when there is none.
bool absorbanceAtWavelength(const QVector<double> &x, const QVector<double> &y, double wavelength,
                            double *value);

// Path length of scan member p (p = 0 is the scan's starting point): L / n × p.
double scanMemberPathLength(double pathLength, int pointCount, int member);

// The step period of the automatic sequence: trunc(1.5 × (µs / 1000) × average), at least 3000 ms.
int slopeStepPeriod(int integrationUs, int averageCount);

// The zero check after the references: false when any value exceeds 0.5 in magnitude.
bool zeroedAbsorbanceIsFlat(const QVector<double> &values);

// What the coarse scan decides.
struct CoarseScanResult
{
    bool enough = false;    // false: fewer than coarseScanValueCount values
    double pathLength = 0;  // the fine scan's length, mm
    double maxRise = 0;     // largest rise over the previous value's integer part
    int highValues = 0;     // values above 1.5
};

constexpr int coarseScanValueCount = 19;

// Thresholds low and high (the project's start and end absorbance) over the first 19 values:
// the high crossing's position + 0.2 when both crossings exist, else 5.2 (never reaches low),
// 0.9 (above high from the start) or 4.6.
CoarseScanResult analyzeCoarseScan(const QVector<double> &values, const QVector<double> &positions,
                                   double lowThreshold, double highThreshold);

// The final scan after the exclusions.
struct FinalScanResult
{
    QVector<double> fitValues;         // excluded points set to 0
    QVector<double> unadjustedValues;  // negative values as 0
    QVector<bool> excluded;
};

// The exclusion rule is chosen once: highCount > 14 with maxRise ≥ 1.2 keeps 0.08 .. 0.65,
// highCount > 14 otherwise keeps 0.65 .. 1.2, highCount < 1 keeps from 0.1, else low .. high.
FinalScanResult analyzeFinalScan(const QVector<double> &values, double highCount, double maxRise,
                                 double lowThreshold, double highThreshold);

// The export: one "position,value\n" line per point (%g, 6 significant digits), no header.
QByteArray slopeExportText(const QVector<double> &positions, const QVector<double> &values);

// Table cell texts: fixed point with 3 (positions) or 4 (absorbance) decimals.
QString pathLengthCell(double mm);
QString absorbanceCell(double value);

// The fit plot's ranges: x 0 .. trunc(largest x, at least 0) + 1, y from the smallest y (at
// most 99999) − 1 to the largest y (at least 0) + 1.
struct SlopePlotRanges
{
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
};
SlopePlotRanges slopePlotRanges(const QVector<double> &x, const QVector<double> &y);

// The wavelengths the measured spectra are shown over: 200 … 320 nm where the device's axis
// covers the project wavelength within them (or no axis is known); otherwise a window as wide
// around the wavelength, moved to lie within the axis (the whole axis when it is narrower).
struct SlopeSpectrumRange
{
    double from = 200, to = 320;
};
SlopeSpectrumRange slopeSpectrumRange(const QVector<double> &axis, double wavelength);
// Whether the device's axis reaches the wavelength (true without an axis: nothing to check).
bool wavelengthOnAxis(const QVector<double> &axis, double wavelength);
