#pragma once

#include <QTabWidget>
#include <QVector>

class QCPItemStraightLine;
class QCustomPlot;
class QMouseEvent;
class QShowEvent;

// Plots how long each spectrum read took, frame after frame. The points form a
// ring of RingSize: once full, the newest overwrite the oldest while the x
// values stay 0 .. RingSize - 1, and a red line marks the newest point.
// Replots are queued, so several additions between two paints cost one repaint, and a hidden
// chart is replotted once it is shown.
class CollectEfficiencyPanel : public QTabWidget
{
    Q_OBJECT
public:
    static constexpr int RingSize = 30000;

    explicit CollectEfficiencyPanel(QWidget *parent = nullptr);

    // One read time in ms; with replot false it is only stored.
    Q_INVOKABLE void addIndex(double ms, bool replot);
    Q_INVOKABLE void addIndex(double ms);
    // A block of read times, drawn once (reached from the acquisition thread by
    // a blocking queued call).
    Q_INVOKABLE void addIndexs(const QVector<double> &ms);
    // Fits the axes to the data, with 20 % margins in y and room to the right.
    void rescaleAxes();

    QCustomPlot *plotWidget() const { return plot; }
    int writePosition() const { return count; }
    const QVector<double> &readTimes() const { return times; }
    const QVector<double> &indexValues() const { return indices; }
    // The x of the marker line.
    double markerPosition() const;

public Q_SLOTS:
    void mouseReleaseEvent(QMouseEvent *event) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void store(double ms);
    // Hands the data to the graph, wraps the x range, moves the marker.
    void showData(double lo, double hi);
    // Replots at the next paint while the chart is shown; a hidden one is replotted when shown.
    void queueReplot();

    QCustomPlot *plot = nullptr;
    int count = 0;
    QVector<double> times;
    QVector<double> indices;
    QCPItemStraightLine *marker = nullptr;
    // Points were added while the chart was hidden.
    bool stale = false;
};
