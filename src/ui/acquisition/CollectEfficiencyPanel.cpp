/*
 * Keeps read times in a ring and plots them against their ring position. New values pass through
 * store(), then showData() hands the vectors to graph 0 and widens the axes, and queueReplot()
 * draws or leaves a note in stale for showEvent(). count, the next write position, is shared by
 * store() and showData(), and either may wrap it to 0.
 */
#include "ui/acquisition/CollectEfficiencyPanel.h"

#include "ui/plots/PlotStyle.h"

#include <QVBoxLayout>

#include "ui/plots/QcpInclude.h"

#include <limits>

CollectEfficiencyPanel::CollectEfficiencyPanel(QWidget *parent) : QTabWidget(parent)
{
    plot = new QCustomPlot(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plot);
    PlotStyle::apply(plot, {PlotStyle::AllInteractions, false, {tr("索引(index)"), 0, 100}, {tr("时间(ms)"), 0, 10}});
    PlotStyle::addCurve(plot, {});
    marker = PlotStyle::addMarkerLine(plot);
    // Both points share one x, which makes the line vertical; later moves must change the two
    // together.
    marker->point1->setCoords(0, 1);
    marker->point2->setCoords(0, 0);
    connect(plot, &QCustomPlot::mouseRelease, this, &CollectEfficiencyPanel::mouseReleaseEvent);
}

double CollectEfficiencyPanel::markerPosition() const
{
    return marker->point1->coords().x();
}

// Wraps before writing, so count is a valid slot. During the first lap both vectors grow;
// afterwards indices stays fixed and only times is overwritten: with a full ring and count 5,
// times[5] is replaced and count becomes 6.
void CollectEfficiencyPanel::store(double ms)
{
    if (count >= RingSize)
        count = 0;
    if (indices.size() < RingSize)
        indices.append(double(count));
    if (times.size() < RingSize)
        times.append(ms);
    else
        times[count] = ms;
    ++count;
}

void CollectEfficiencyPanel::addIndex(double ms)
{
    addIndex(ms, true);
}

void CollectEfficiencyPanel::addIndex(double ms, bool replot)
{
    if (!plot->graph(0))
        return;
    store(ms);
    // The value is already stored and appears with the next call that does draw.
    if (!replot)
        return;
    showData(ms, ms);
    queueReplot();
}

void CollectEfficiencyPanel::addIndexs(const QVector<double> &ms)
{
    if (!plot->graph(0))
        return;
    // Start values beyond any expected time, so the first entry replaces both. An empty block
    // keeps them, and they widen neither y bound in showData().
    double lo = 2147483647.0;
    double hi = -2147483648.0;
    for (double v : ms) {
        store(v);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    showData(lo, hi);
    queueReplot();
}

void CollectEfficiencyPanel::queueReplot()
{
    // A hidden chart is drawn when it is shown again, not for every frame read meanwhile.
    if (!plot->isVisible()) {
        stale = true;
        return;
    }
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void CollectEfficiencyPanel::showEvent(QShowEvent *event)
{
    QTabWidget::showEvent(event);
    if (stale) {
        stale = false;
        plot->replot(QCustomPlot::rpQueuedReplot);
    }
}

void CollectEfficiencyPanel::showData(double lo, double hi)
{
    // The indices ascend by construction (ring positions), so no sort is needed.
    plot->graph(0)->setData(indices, times, true);
    if (count >= RingSize) {
        count = 0;
        plot->xAxis->setRange(0, 100);
    }
    // Read after the wrap, so the checks below compare with the reset x range.
    const QCPRange x = plot->xAxis->range();
    const QCPRange y = plot->yAxis->range();
    // The extra 20 % spares a new range for each point: with an upper end of 100, count 101 sets
    // 121.2, which lasts for the next 20 points.
    if (count > x.upper)
        plot->xAxis->setRangeUpper(1.2 * count);
    if (x.lower > count)
        plot->xAxis->setRangeLower(count);
    if (y.lower > lo)
        plot->yAxis->setRangeLower(lo - 10);
    if (hi > y.upper)
        plot->yAxis->setRangeUpper(hi + 10);
    marker->point1->setCoords(count - 1, 1);
    marker->point2->setCoords(count - 1, 0);
}

void CollectEfficiencyPanel::rescaleAxes()
{
    plot->rescaleAxes(true);
    const QCPRange y = plot->yAxis->range();
    const double span = y.upper - y.lower;
    // Data from 10 to 20 ms has a span of 10 and is shown from 8 to 22.
    plot->yAxis->setRange(y.lower - 0.2 * span, y.upper + 0.2 * span);
    plot->xAxis->setRangeUpper(1.2 * plot->xAxis->range().upper);
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void CollectEfficiencyPanel::mouseReleaseEvent(QMouseEvent *event)
{
    QTabWidget::mouseReleaseEvent(event);
}

void CollectEfficiencyPanel::mousePressEvent(QMouseEvent *)
{
    // Presses on the panel are swallowed: the chart handles its own.
}
