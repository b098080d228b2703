#pragma once

#include <QColor>
#include <QPen>
#include <QString>

class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCustomPlot;

// The one set-up of the plots that are not spectrum plots of the window (the time series, the
// collection-efficiency and automatic-integration plots, and the spectrum plot panel's own
// frame): which interactions the mouse has, the legend, the axis labels and starting ranges, and
// the pens of their curves, of a chosen curve and of their markers.
namespace PlotStyle {

enum Interaction {
    Zoom = 1,          // the wheel zooms
    SelectCurves = 2,  // a click selects a curve
    SelectAxes = 4,    // a click selects an axis
    SelectLegend = 8,  // a click selects a legend entry
    Drag = 16,         // a drag moves the axes' ranges
    AllInteractions = Zoom | SelectCurves | SelectAxes | SelectLegend
};

struct Axis
{
    // Empty: the label is left as it is.
    QString label;
    // Used when lower < upper.
    double lower = 0.0;
    double upper = 0.0;
};

struct Style
{
    int interactions = 0;
    bool legend = false;
    Axis x;
    Axis y;
};

void apply(QCustomPlot *plot, const Style &style);

// A curve of one of these plots.
struct Curve
{
    // Invalid: the plot's default pen (blue).
    QColor colour;
    QString name;
    // A QCPScatterStyle::ScatterShape marking every point; 0 marks none.
    int pointShape = 0;
    double pointSize = 6.0;
    // The values go on the right-hand axis (yAxis2) instead of the left.
    bool rightAxis = false;
    // False: the points alone, no line between them.
    bool line = true;
};

// Adds the curve to the plot, empty; every curve of these plots is made here.
QCPGraph *addCurve(QCustomPlot *plot, const Curve &curve);
// Draws the curve as its points alone: circles of the size in pixels, no line between them.
void showAsPoints(QCPGraph *graph, double size);
// A plain text on the plot, its centre at (x, y) in axis coordinates.
void addTextLabel(QCustomPlot *plot, double x, double y, const QString &text);
// Colour i of the settings' rainbow palette, which repeats; blue while the palette is empty.
QColor seriesColour(int index);

// The pen of a curve drawn in the colour.
QPen curvePen(const QColor &colour);
// A chosen curve (clicked, or its legend entry; also while it is dragged): the curve's pen,
// opaque and 1.5 wide.
QPen selectedPen(const QPen &curve);
// A curve that is not chosen: the curve's pen 1 wide, half transparent while another curve is
// chosen and opaque while none is.
QPen unselectedPen(const QPen &curve, bool anotherChosen);
// The vertical line that marks a position on a plot (the clicked x, the latest collection): red.
QPen markerPen();
// Adds such a marker line to the plot, in the marker pen; the caller places it.
QCPItemStraightLine *addMarkerLine(QCustomPlot *plot);
// The read-out that follows the mouse along the chosen curve: black frame on white, 2 px padding.
void styleReadout(QCPItemText *label);

// How a peak's label points at the peak's apex.
enum class PeakLabel {
    // The text centred 15 px above the apex, a spike arrow from the text's centre to the apex.
    LiftedArrow,
    // The text's bottom centre 15 px above the apex, a spike arrow from there to the apex.
    LiftedArrowFromBottom,
    // The text's bottom centre 30 px above the apex however the axes are scaled later, a flat
    // arrow from there to the apex.
    FloatingArrow,
    // A red line from the apex down to 0, the text's bottom-left corner on the apex.
    DropLine,
};
// Labels the peak at (x, y) on the plot with the text, in the style; the lift in pixels is taken
// on the axes as they are laid out now.
void addPeakLabel(QCustomPlot *plot, double x, double y, const QString &text, PeakLabel style);

} // namespace PlotStyle
