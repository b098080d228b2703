#pragma once

#include "ui/plots/PlotStyle.h"

#include <QPointer>
#include <QSharedPointer>
#include <QTabWidget>

class QCPAxisTicker;
class QCPGraph;
class QCPRange;
class QCustomPlot;
class QScrollBar;

// Whoever holds the samples on the time axis tells their extent: the earliest first and the
// latest last key (seconds since the epoch); minKey the largest finite double and maxKey 0
// while nothing is held.
class TimeExtentSource
{
public:
    virtual ~TimeExtentSource() = default;
    virtual void timeExtent(double &minKey, double &maxKey) = 0;
};

// The time-series plot page "时序图": a plot on a date-time axis and, under it, a scroll bar whose
// position is the left edge of a 17 s window. While the bar stands at its right end it follows
// the newest data; moved back, it stays where the operator left it. The wheel scales intensity,
// or time while Ctrl is held. The page holds no tabs of its own.
class SequencePlot : public QTabWidget
{
    Q_OBJECT
public:
    explicit SequencePlot(QWidget *parent = nullptr);

    // Where the samples' time extent comes from (not owned); without one the bar never follows.
    void setTimeExtentSource(TimeExtentSource *source);

    // Removes every curve and replots.
    void clearPlot();
    // Removes the curve when it still exists, and replots; a null reference does nothing.
    void removeCurve(const QPointer<QCPGraph> &graph);
    // The temperature axis on the right.
    void showTemperatureAxis(bool on);
    // Fits every axis to all curves' data but keeps the time window.
    void rescaleKeepRange();
    // The intensity axis at [-10000, 70000].
    void setDefaultYRange();

    // ---- drawing by the pages that sample onto the plot ----
    // A new curve on the time axis (on the temperature axis when the style asks for it).
    QCPGraph *addCurve(const PlotStyle::Curve &curve);
    // The curve is one of this plot's.
    bool hasCurve(const QCPGraph *graph) const;
    // Removes every curve without replotting.
    void clearCurves();
    void setTimeRange(double lower, double upper);
    // The time window of the given width ending at right.
    void showTimeUpTo(double right, double width);
    void setIntensityRange(double lower, double upper);
    // The time axis's ticker, tick-label rotation (degrees) and title.
    void setTimeAxis(const QSharedPointer<QCPAxisTicker> &ticker, double labelRotation);
    void setTimeAxisLabel(const QString &label);
    // The scroll bar stands at its right end: the window follows the newest data.
    bool followsNewest() const;
    // Repaints the plot from its layers.
    void refresh();

public slots:
    void horzScrollBarChanged(int value);
    void xAxisChanged(const QCPRange &range);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // As many time labels as the plot's width holds without one lying over the next.
    void spaceTimeLabels();

    QCustomPlot *customPlot = nullptr;
    QScrollBar *scrollBar = nullptr;
    TimeExtentSource *extentSource = nullptr;
};
