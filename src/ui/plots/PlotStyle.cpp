#include "PlotStyle.h"

#include "ConfigManager.h"

#include <qcustomplot.h>

#include <cstdlib>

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

QCPGraph *addCurve(QCustomPlot *plot, const Curve &curve)
{
    if (!plot)
        return nullptr;
    QCPGraph *graph = plot->addGraph(plot->xAxis, curve.rightAxis ? plot->yAxis2 : plot->yAxis);
    if (curve.colour.isValid())
        graph->setPen(QPen(curve.colour));
    graph->setName(curve.name);
    if (curve.pointShape != 0)
        graph->setScatterStyle(
            QCPScatterStyle(QCPScatterStyle::ScatterShape(curve.pointShape), curve.pointSize));
    return graph;
}

QColor seriesColour(int index)
{
    const QList<QColor> palette = ConfigManager::getInstance()->getRainbowColors();
    return palette.isEmpty() ? QColor(Qt::blue) : palette.at(std::abs(index) % palette.size());
}

} // namespace PlotStyle
