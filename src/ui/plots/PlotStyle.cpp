#include "PlotStyle.h"

#include <qcustomplot.h>

namespace PlotStyle {

namespace {
void applyAxis(QCPAxis *axis, const Axis &style)
{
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
    QCP::Interactions interactions;
    if (style.interactions & Zoom)
        interactions |= QCP::iRangeZoom;
    if (style.interactions & SelectCurves)
        interactions |= QCP::iSelectPlottables;
    if (style.interactions & SelectAxes)
        interactions |= QCP::iSelectAxes;
    if (style.interactions & SelectLegend)
        interactions |= QCP::iSelectLegend;
    plot->setInteractions(interactions);
    if (style.legend)
        plot->legend->setVisible(true);
    applyAxis(plot->xAxis, style.x);
    applyAxis(plot->yAxis, style.y);
}

} // namespace PlotStyle
