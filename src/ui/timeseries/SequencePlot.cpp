/*
 * Draws curves on a date-time axis and couples that axis with a scroll bar in both directions.
 * Moving the bar sets the time window in horzScrollBarChanged; a changed axis range comes back
 * through xAxisChanged, which asks the extent source how far the data reach and moves the bar's
 * end on. The bar standing at its maximum is the state behind following the newest data, and both
 * xAxisChanged and followsNewest read it. The setters for the sampling pages do not repaint, so a
 * caller makes its changes and then calls refresh once.
 */
#include "ui/timeseries/SequencePlot.h"

#include <algorithm>
#include <cmath>

#include "ui/plots/PlotStyle.h"
#include "ui/plots/QcpInclude.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// The visible time window is 17 s wide; the bar follows once the data span more than 15 s.
constexpr double windowSeconds = 17.0;
constexpr double followSpanSeconds = 15.0;
}

SequencePlot::SequencePlot(QWidget *parent)
    : QTabWidget(parent)
{
    // Made without a parent: the layout filled at the end of the constructor makes it a child of
    // this page, which then owns it.
    customPlot = new QCustomPlot;
    customPlot->setObjectName(QStringLiteral("customPlot"));
    PlotStyle::apply(customPlot, {PlotStyle::Zoom | PlotStyle::SelectCurves, true, {tr("时间")}, {QStringLiteral("Intensity")}});
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("MM-dd\nhh:mm:ss"));
    ticker->setTickCount(10);
    customPlot->xAxis->setTickLabelRotation(30);
    customPlot->xAxis->setTicker(ticker);
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    customPlot->xAxis->setRange(now - followSpanSeconds, now);
    customPlot->yAxis2->setRange(-40, 100);
    customPlot->yAxis2->setLabel(tr("温度"));
    customPlot->axisRect()->setRangeZoomAxes(nullptr, customPlot->yAxis);
    connect(customPlot, &QCustomPlot::beforeReplot, this, &SequencePlot::spaceTimeLabels);

    scrollBar = new QScrollBar(Qt::Horizontal, this);
    scrollBar->setObjectName(QStringLiteral("scrollBar"));
    // With an empty range the value equals the maximum, so a new page counts as following the
    // newest data.
    scrollBar->setRange(0, 0);
    scrollBar->setSingleStep(1);
    scrollBar->setPageStep(10);

    connect(scrollBar, SIGNAL(valueChanged(int)), this, SLOT(horzScrollBarChanged(int)));
    connect(customPlot->xAxis, SIGNAL(rangeChanged(QCPRange)), this, SLOT(xAxisChanged(QCPRange)));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(customPlot);
    layout->addWidget(scrollBar);
}

void SequencePlot::setTimeExtentSource(TimeExtentSource *source)
{
    extentSource = source;
}

void SequencePlot::horzScrollBarChanged(int value)
{
    customPlot->xAxis->setRange(double(value), windowSeconds, Qt::AlignLeft);
    customPlot->replot(QCustomPlot::rpRefreshHint);
}

void SequencePlot::xAxisChanged(const QCPRange &)
{
    if (!extentSource)
        return;
    double minKey = 0.0;
    double maxKey = 0.0;
    extentSource->timeExtent(minKey, maxKey);
    // A source holding nothing reports a huge minKey and a maxKey of 0; the negative difference
    // ends here and the bar keeps its range.
    if (!(maxKey - minKey > followSpanSeconds))
        return;
    // Has to be tested before the range grows, since afterwards the old value lies below the new
    // maximum even if the bar stood at its end.
    if (scrollBar->value() != scrollBar->maximum())
        return;
    // Unblocked, the new value would call horzScrollBarChanged, which would overwrite the axis
    // range just set with the 17 s window.
    const QSignalBlocker blocker(scrollBar);
    // Keys from 1000.4 to 1020.9 give a bar from 1000 to 1005, standing at 1005.
    scrollBar->setRange(int(minKey), int(maxKey - followSpanSeconds));
    scrollBar->setValue(int(maxKey - followSpanSeconds));
}

void SequencePlot::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        customPlot->axisRect()->setRangeZoomAxes(customPlot->xAxis, nullptr);
    QTabWidget::keyPressEvent(event);
}

void SequencePlot::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        customPlot->axisRect()->setRangeZoomAxes(nullptr, customPlot->yAxis);
    QTabWidget::keyReleaseEvent(event);
}

void SequencePlot::clearPlot()
{
    customPlot->clearGraphs();
    customPlot->replot(QCustomPlot::rpRefreshHint);
}

void SequencePlot::removeCurve(const QPointer<QCPGraph> &graph)
{
    // The pointer turns null by itself once the plot has deleted the curve, for example in
    // clearPlot.
    if (!graph)
        return;
    customPlot->removeGraph(graph.data());
    customPlot->replot(QCustomPlot::rpRefreshHint);
}

void SequencePlot::showTemperatureAxis(bool on)
{
    customPlot->yAxis2->setVisible(on);
}

void SequencePlot::rescaleKeepRange()
{
    // rescaleAxes fits the time axis too, so the window is saved first and put back before the
    // repaint.
    const QCPRange window = customPlot->xAxis->range();
    customPlot->rescaleAxes(false);
    customPlot->xAxis->setRange(window);
    customPlot->replot(QCustomPlot::rpRefreshHint);
}

void SequencePlot::setDefaultYRange()
{
    customPlot->yAxis->setRange(-10000, 70000);
    customPlot->replot(QCustomPlot::rpRefreshHint);
}

QCPGraph *SequencePlot::addCurve(const PlotStyle::Curve &curve)
{
    return PlotStyle::addCurve(customPlot, curve);
}

bool SequencePlot::hasCurve(const QCPGraph *graph) const
{
    // Reads through the pointer, so it must be null or point to a live curve.
    return graph && graph->parentPlot() == customPlot;
}

void SequencePlot::clearCurves()
{
    customPlot->clearGraphs();
}

void SequencePlot::setTimeRange(double lower, double upper)
{
    customPlot->xAxis->setRange(lower, upper);
}

void SequencePlot::showTimeUpTo(double right, double width)
{
    customPlot->xAxis->setRange(right, width, Qt::AlignRight);
}

void SequencePlot::setIntensityRange(double lower, double upper)
{
    customPlot->yAxis->setRange(lower, upper);
}

void SequencePlot::setTimeAxis(const QSharedPointer<QCPAxisTicker> &ticker, double labelRotation)
{
    customPlot->xAxis->setTicker(ticker);
    customPlot->xAxis->setTickLabelRotation(labelRotation);
}

void SequencePlot::setTimeAxisLabel(const QString &label)
{
    customPlot->xAxis->setLabel(label);
}

void SequencePlot::spaceTimeLabels()
{
    QCPAxis *axis = customPlot->xAxis;
    const QSharedPointer<QCPAxisTicker> ticker = axis->ticker();
    if (!ticker)
        return;
    // The label's lines as the ticker writes them, digits in place of the format's letters.
    QString sample = QStringLiteral("00000");
    if (auto *dates = dynamic_cast<QCPAxisTickerDateTime *>(ticker.data())) {
        // "MM-dd\nhh:mm:ss" becomes "00-00\n00:00:00": two lines, the wider one eight characters.
        sample = dates->dateTimeFormat();
        for (QChar &c : sample)
            if (c.isLetter())
                c = QLatin1Char('0');
    }
    const QFontMetrics metrics(axis->tickLabelFont());
    const QStringList lines = sample.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double height = metrics.height() * lines.size();
    // Turned labels stand side by side as slanted boxes: apart by their height across the slant,
    // or by their turned width, whichever is less.
    const double angle = qDegreesToRadians(std::abs(axis->tickLabelRotation()));
    // For labels 60 wide and 30 high turned by 30 degrees this gives about 67, but 30 / sin(30°) =
    // 60 is less and is taken.
    double apart = width * std::cos(angle) + height * std::sin(angle);
    // Labels lying almost flat keep the first value, as dividing by a sine near 0 would be
    // meaningless.
    if (std::sin(angle) > 0.1)
        apart = std::min(apart, height / std::sin(angle));
    apart += metrics.horizontalAdvance(QLatin1Char('0'));
    // The ticker rounds its step to a round time and may give up to half as many ticks again.
    const int fit = int(customPlot->axisRect()->width() / (1.5 * apart));
    // With 67 px apart, a plot 800 px wide fits int(800 / 100.5) = 7 labels; a plot without width
    // yet still gets 2.
    ticker->setTickCount(std::max(2, std::min(10, fit)));
}

bool SequencePlot::followsNewest() const
{
    return scrollBar->value() == scrollBar->maximum();
}

void SequencePlot::refresh()
{
    customPlot->replot(QCustomPlot::rpRefreshHint);
}
