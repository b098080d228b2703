#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

// The data of a 3-D line plot: line i runs along the spectral axis at position i of the line
// axis, with the intensity as height. Plain values, so a worker thread can build them and the
// plot adopt them in the GUI thread.

// One line: the points (index, x[k], y[k]); x and y have the same length.
struct WaterfallLine
{
    int index = -1;
    QVector<double> x;
    QVector<double> y;
    QString label;
};

// The extent of the data drawn so far. Minima start at 65535 and maxima at 0; the ranges are
// empty while both maxima are 0. The first line with points sets the ranges to its own extent
// (summed sensor columns lie wholly above 65535, and a minimum kept there would give the box
// a floor far below the data).
struct WaterfallRanges
{
    static constexpr double StartMin = 65535.0;
    static constexpr double StartMax = 0.0;
    double spectralMin = StartMin;
    double spectralMax = StartMax;
    double intensityMin = StartMin;
    double intensityMax = StartMax;
    // Whether any point was included since the start or the last reset.
    bool measured = false;

    bool empty() const { return spectralMax == 0.0 && intensityMax == 0.0; }
    void reset() { *this = WaterfallRanges(); }
    // Widens the ranges by a line's first and last x and every y; a line without points changes nothing.
    void include(const WaterfallLine &line);
    // Widens the ranges by another set (as if its lines had been included here).
    void include(const WaterfallRanges &other);
};

// Lines built away from the plot, with the ranges they span.
struct WaterfallBatch
{
    QVector<WaterfallLine> lines;
    WaterfallRanges ranges;
};
Q_DECLARE_METATYPE(WaterfallBatch)

// The box a replot shows: the 20 x 20 grid's domain (x along the lines, y along the spectral axis),
// the height clamp of the grid function, and the plot's axis scale factors.
struct WaterfallFrame
{
    static constexpr int Mesh = 20;
    double lineFrom = 0, lineTo = 0;
    double spectralFrom = 0, spectralTo = 0;
    double heightFrom = 0, heightTo = 0;
    double scaleX = 1, scaleY = 1, scaleZ = 1;
};

namespace Waterfall {
// Line i of n: HSV hue 240 - i * 240 / (n - 1) degrees, saturation 1, value 0.95, opaque;
// a single line is blue.
QColor lineColour(int i, int n);
// A line at index from the first min(x, y) points.
WaterfallLine buildLine(int index, const QVector<double> &x, const QVector<double> &y, const QString &label);
// The box for the ranges. With data: domain 0..n by spectralMin..spectralMax, heights
// intensityMin - m .. intensityMax + m with m 5 % of the intensity width (of a flat line 5 % of
// its level, at least 1), and with s, h the spectral and intensity widths (a zero
// width counted as 1) the scale (s/n, 1, s/h) when s > h, else (h/n, h/s, 1). Empty: 0..n by
// 0..2048, heights 0..2048, scale (30, 1, 1).
WaterfallFrame frameFor(const WaterfallRanges &ranges, int lineCount);
// The box for lines in line order (no time axis): as frameFor, but h is the box's own height,
// the data's width plus both margins. Summed sensor columns are nearly flat, and their
// width alone would stretch the margins into a box hundreds of times taller than wide.
WaterfallFrame orderFrameFor(const WaterfallRanges &ranges, int lineCount);
// The line-axis titles of the spectral unit of the plot pages: 0 "Pixel", 2 "Raman Shift(cm-1)",
// 3 "Wave Number(cm-1)", any other "Wavelength(nm)".
QString spectralTitle(int unit);
// Label of major tick k of a time axis whose line k has labels[k]: only 0 < k < 64 are labelled.
QString timeTickLabel(const QStringList &labels, int k);
} // namespace Waterfall

// What a 3-D line plot holds: the line count and colours, the lines, the ranges, the axis titles
// and the time labels of its own lines (one table per plot: two open plots never share them).
class WaterfallModel
{
public:
    static constexpr int TimeLabelCount = 64;

    explicit WaterfallModel(int lineCount = 64);

    int lineCount() const { return count; }
    // New count: colours rebuilt, ranges reset, surplus lines dropped, new ones empty.
    void setLineCount(int n);
    // Fills line index (colour from the table, ranges widened, time label stored); false and
    // nothing changed for an index outside 0..lineCount-1.
    bool setLine(int index, const QVector<double> &x, const QVector<double> &y, const QString &label);
    // Takes over built lines as setLine would, each at its own index, and widens the ranges by
    // the batch's (the builder includes only lines below the count).
    void adopt(const WaterfallBatch &batch);
    void resetRanges() { extent.reset(); }

    const WaterfallRanges &ranges() const { return extent; }
    const QVector<WaterfallLine> &lines() const { return drawn; }
    const QVector<QColor> &colours() const { return lineColours; }
    // The box of the current ranges: frameFor with a time axis, orderFrameFor without.
    WaterfallFrame frame() const
    {
        return timeAxis ? Waterfall::frameFor(extent, count) : Waterfall::orderFrameFor(extent, count);
    }
    // Label of major tick k of the time axis: line k's time for 0 < k < 64, else empty.
    QString timeTickLabel(int k) const;
    QStringList timeLabels() const { return labels; }

    QString xTitle = QStringLiteral("wavelength(nm)");
    QString zTitle = QStringLiteral("intensity");
    bool timeAxis = false;

private:
    void store(WaterfallLine line);

    int count = 0;
    QVector<QColor> lineColours;
    QVector<WaterfallLine> drawn;
    WaterfallRanges extent;
    QStringList labels;
};
