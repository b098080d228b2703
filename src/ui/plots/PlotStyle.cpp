/*
 * Gives QCustomPlot plots a common look. apply sets up a plot's interactions, legend and axes; the
 * add functions then put curves, lines and labels on it, which the plot owns from then on. The pen
 * functions derive the chosen and unchosen looks from a curve's pen without touching the graph.
 * Nothing here triggers a replot, so a caller has to do that for changes to show. Series colours
 * are read from the settings at each call.
 */
#include "ui/plots/PlotStyle.h"

#include "app/ConfigManager.h"

#include "ui/plots/QcpInclude.h"

#include <cstdlib>

namespace PlotStyle {

namespace {
void applyAxis(QCPAxis *axis, const Axis &style)
{
    // An empty label, or a lower bound not below the upper one, means the axis keeps what it has.
    if (!style.label.isEmpty())
        axis->setLabel(style.label);
    if (style.lower < style.upper)
        axis->setRange(style.lower, style.upper);
}
} // namespace

void apply(QCustomPlot *plot, const Style &style)
{
    if (!plot)
        return;
    // setInteractions replaces the whole set, so an interaction the style does not name is
    // switched off.
    QCP::Interactions interactions;
    if (style.interactions & Zoom)
        interactions |= QCP::iRangeZoom;
    if (style.interactions & SelectCurves)
        interactions |= QCP::iSelectPlottables;
    if (style.interactions & SelectAxes)
        interactions |= QCP::iSelectAxes;
    if (style.interactions & SelectLegend)
        interactions |= QCP::iSelectLegend;
    if (style.interactions & Drag)
        interactions |= QCP::iRangeDrag;
    plot->setInteractions(interactions);
    // A style without a legend does not hide one that is already visible.
    if (style.legend)
        plot->legend->setVisible(true);
    applyAxis(plot->xAxis, style.x);
    applyAxis(plot->yAxis, style.y);
}

QCPGraph *addCurve(QCustomPlot *plot, const Curve &curve)
{
    if (!plot)
        return nullptr;
    // QCustomPlot hides yAxis2 by default and nothing here shows it, so a caller that wants the
    // right axis drawn must make it visible.
    QCPGraph *graph = plot->addGraph(plot->xAxis, curve.rightAxis ? plot->yAxis2 : plot->yAxis);
    if (curve.colour.isValid())
        graph->setPen(curvePen(curve.colour));
    graph->setName(curve.name);
    // The number is cast straight to ScatterShape, so it must be one of that enumeration's values;
    // 0 is its "no points" entry.
    if (curve.pointShape != 0)
        graph->setScatterStyle(
            QCPScatterStyle(QCPScatterStyle::ScatterShape(curve.pointShape), curve.pointSize));
    if (!curve.line)
        graph->setLineStyle(QCPGraph::lsNone);
    return graph;
}

void showAsPoints(QCPGraph *graph, double size)
{
    if (!graph)
        return;
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, size));
}

void addTextLabel(QCustomPlot *plot, double x, double y, const QString &text)
{
    if (!plot)
        return;
    auto *label = new QCPItemText(plot);
    label->setText(text);
    label->position->setCoords(x, y);
}

QColor seriesColour(int index)
{
    const QList<QColor> palette = ConfigManager::getInstance()->getRainbowColors();
    // Indices wrap around the palette: with 20 colours, 23 and -3 both give entry 3. The empty
    // check also keeps the remainder from dividing by zero.
    return palette.isEmpty() ? QColor(Qt::blue) : palette.at(std::abs(index) % palette.size());
}

QPen curvePen(const QColor &colour)
{
    return QPen(colour);
}

QPen selectedPen(const QPen &curve)
{
    QPen pen = curve;
    pen.setWidthF(1.5);
    QColor colour = pen.color();
    // Full opacity undoes the dimming of unselectedPen when the pen passed in was already a dimmed
    // one.
    colour.setAlphaF(1.0);
    pen.setColor(colour);
    return pen;
}

QPen unselectedPen(const QPen &curve, bool anotherChosen)
{
    QPen pen = curve;
    pen.setWidthF(1);
    QColor colour = pen.color();
    // The alpha is set outright, not multiplied, so repeated calls do not fade a curve further. A
    // translucency of the curve's own is lost.
    colour.setAlphaF(anotherChosen ? 0.5 : 1.0);
    pen.setColor(colour);
    return pen;
}

QPen markerPen()
{
    return QPen(Qt::red);
}

QCPItemStraightLine *addMarkerLine(QCustomPlot *plot)
{
    if (!plot)
        return nullptr;
    // The line keeps QCustomPlot's default points until the caller places it.
    auto *line = new QCPItemStraightLine(plot);
    line->setPen(markerPen());
    return line;
}

void styleReadout(QCPItemText *label)
{
    if (!label)
        return;
    label->setPadding(QMargins(2, 2, 2, 2));
    label->setBrush(Qt::white);
    label->setPen(QPen(Qt::black));
}

// Unlike the other helpers here, this one needs a plot that is not null.
void addPeakLabel(QCustomPlot *plot, double x, double y, const QString &text, PeakLabel style)
{
    constexpr double LabelLiftPixels = 15.0;
    constexpr double FloatingLiftPixels = 30.0;
    constexpr double ArrowWidth = 8.0;
    constexpr double ArrowLength = 10.0;
    switch (style) {
    case PeakLabel::LiftedArrow:
    case PeakLabel::LiftedArrowFromBottom: {
        auto *label = new QCPItemText(plot);
        const bool fromBottom = style == PeakLabel::LiftedArrowFromBottom;
        if (fromBottom)
            label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        // Pixel y grows downwards, so subtracting lifts the label: a peak at pixel 200 puts it at
        // 185. The result is stored as a plot coordinate, so the 15 pixels hold only for the
        // present axis range. Set the range before adding such labels.
        label->position->setCoords(x, plot->yAxis->pixelToCoord(plot->yAxis->coordToPixel(y) - LabelLiftPixels));
        label->setText(text);
        auto *arrow = new QCPItemLine(plot);
        // The arrow starts at the label's anchor, so it follows when the label moves.
        arrow->start->setParentAnchor(fromBottom ? label->bottom : label->position);
        arrow->end->setCoords(x, y);
        arrow->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, ArrowWidth, ArrowLength));
        break;
    }
    case PeakLabel::FloatingArrow: {
        auto *arrow = new QCPItemLine(plot);
        arrow->end->setCoords(x, y);
        auto *label = new QCPItemText(plot);
        label->setText(text);
        label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        // Absolute coordinates with a parent anchor are pixel offsets from it, so this label stays
        // 30 pixels above the peak at any zoom. The chain runs from the arrow's end to the label
        // and from the label's bottom to the arrow's start.
        label->position->setType(QCPItemPosition::ptAbsolute);
        label->position->setParentAnchor(arrow->end);
        label->position->setCoords(0, -FloatingLiftPixels);
        arrow->start->setType(QCPItemPosition::ptAbsolute);
        arrow->start->setParentAnchor(label->bottom);
        arrow->start->setCoords(0, 0);
        arrow->setHead(QCPLineEnding(QCPLineEnding::esFlatArrow, ArrowWidth, ArrowLength));
        break;
    }
    case PeakLabel::DropLine: {
        auto *line = new QCPItemLine(plot);
        line->setPen(QPen(QColor(255, 0, 0, 255)));
        line->start->setCoords(x, y);
        // The line ends at the value 0, not at the lower edge of the axis.
        line->end->setCoords(x, 0.0);
        auto *label = new QCPItemText(plot);
        label->setText(text);
        // With no horizontal flag the text starts at x and extends to the right, sitting above the
        // peak.
        label->setPositionAlignment(Qt::AlignBottom);
        label->position->setCoords(x, y);
        break;
    }
    }
}

} // namespace PlotStyle
