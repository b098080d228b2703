#pragma once

#include <QString>
#include <QVector>

// The arithmetic of the spectrum plots, free of widgets: the axis ranges a scale mode gives a
// spectrum, the value read-out at a clicked position, the interval and peak searches of a click,
// and the text a copied curve becomes.
namespace PlotMath {

// What the axis ranges of a spectrum depend on besides its arrays.
struct AxisRangeInput
{
    int unit = 1;            // soft.ini [Plot] xaxis_type: 0 pixel, 1 wavelength, 2 Raman shift, 3 wavenumber
    int scaleMode = 1;       // 1 maximum, 2 fit, 3 custom
    bool wideRange = false;  // the selected spectrometer delivers floating-point data
    double xMin = 0.0;       // [Plot] xaxis_min
    double xMax = 4096.0;    // [Plot] xaxis_max
    bool xAuto = true;       // [Plot] xaxis_autorange
    double yMin = 0.0;       // [Plot] yaxis_min
    double yMax = 65535.0;   // [Plot] yaxis_max
    bool yAuto = true;       // [Plot] yaxis_autorange
};

// The ranges to set; a range with its flag false is left as the plot has it.
struct AxisRanges
{
    bool setX = false;
    double xLower = 0.0;
    double xUpper = 0.0;
    bool setY = false;
    double yLower = 0.0;
    double yUpper = 0.0;
    // The data range of the x axis and the index window of the configured x range.
    double dataLow = 0.0;
    double dataHigh = 4096.0;
    int first = 0;
    int last = 4096;
};

// The index window [first, last] of an ascending array for low .. high: scanning from the start
// while x[i] < high, first is the last i with x[i] < low and last the scan's count. Nothing
// changes when low > high or no point qualifies.
void axisRangeIndices(const QVector<double> &x, double low, double high, int &first, int &last);

// The ranges of the scale mode for the wavelength axis w, the Raman-shift axis r and the
// intensities y (already normalised for display when that option is on). The intensities are
// read only inside the array, whatever window the configured x range names.
AxisRanges applyAxisRanges(const AxisRangeInput &in, const QVector<double> &w, const QVector<double> &r,
                           const QVector<double> &y);

// The value read-out on one curve: scanning every second key for the first one above x, the
// nearer of it and its left neighbour (a missing neighbour counts as key 0 and then gives no
// point). -1 when no point is found.
int readOutIndex(const QVector<double> &keys, double x);

// The first i with x[i] < pos < x[i+1] (x[i] > pos > x[i+1] when descending); -1 when none.
int intervalIndex(const QVector<double> &x, double pos, bool descending);

// The index of the position nearest to x (a strictly smaller distance replaces; the search
// starts from 999999); -1 when none is nearer than that.
int nearestPosition(const QVector<double> &positions, double x);

// One line per point: the key, a tab, the value, CR LF; six significant digits each.
QString pointsText(const QVector<double> &keys, const QVector<double> &values);

} // namespace PlotMath
