#pragma once

// QwtPlot3D and OpenGL headers: include this only where the plot itself is used.
#include "plots3d/WaterfallLines.h"

#include <qwt3d_function.h>
#include <qwt3d_scale.h>
#include <qwt3d_surfaceplot.h>

#include <QImage>

#include <memory>
#include <vector>

// The grid function behind the plot's box: 2 x y on a 20 x 20 mesh. Only its extent matters; the
// plot style draws no surface.
class LineMapping : public Qwt3D::Function
{
public:
    explicit LineMapping(Qwt3D::SurfacePlot &plot) : Qwt3D::Function(plot) {}
    double operator()(double x, double y) override { return 2.0 * x * y; }
};

// The line axis in time mode: major tick k carries the time of line k (0 < k < 64), the rest
// nothing. Holds its own copy of the plot's labels.
class TimeItems : public Qwt3D::LinearScale
{
public:
    explicit TimeItems(const QStringList &labels) : labels(labels) {}
    // Lines drawn from the far end (line i at position lineCount - 1 - i): each major tick takes
    // the time of the line drawn at its position, so the labels stay beside their lines.
    TimeItems(const QStringList &labels, int reversedLineCount) : labels(labels), reversedCount(reversedLineCount) {}
    QString ticLabel(unsigned int idx) const override;
    Qwt3D::Scale *clone() const override { return new TimeItems(*this); }
    // The label of a major tick at this position of the line axis, for reversed lines.
    QString labelAt(double position) const;

private:
    QStringList labels;
    int reversedCount = 0;
};

// A reusable 3-D line plot: lineCount coloured lines side by side (line i at position i of the
// X axes), the spectral values along the Y axes and the intensity along the Z axes, in a
// rotatable frame. The lines are drawn by the plot itself from vertex arrays, as smoothed GL
// lines; setting lines and adopting built ones happen in the GUI thread only.
class WT3DPlotBase : public Qwt3D::SurfacePlot
{
    Q_OBJECT
public:
    explicit WT3DPlotBase(QWidget *parent = nullptr);
    ~WT3DPlotBase() override;

    int lineCount() const { return data.lineCount(); }
    void setLineCount(int n);
    // Fills a line (width 1, smoothed, its colour); an index of lineCount or more is ignored.
    void setLine(int index, const QVector<double> &x, const QVector<double> &y, const QString &label);
    // Takes over lines a worker built.
    void adoptLines(const WaterfallBatch &batch);
    const WaterfallModel &model() const { return data; }

    QString xTitle() const { return data.xTitle; }
    void setXTitle(const QString &title) { data.xTitle = title; }
    QString zTitle() const { return data.zTitle; }
    void setZTitle(const QString &title) { data.zTitle = title; }
    bool timeAxis() const { return data.timeAxis; }
    void setTimeAxis(bool on) { data.timeAxis = on; }
    // Line i drawn at position lineCount - 1 - i instead of i: with a view whose line axis
    // points at the viewer, line 0 comes to the front while the spectral axis still runs from
    // left to right (no rotation can do both, they differ by a mirror).
    bool linesReversed() const { return reversed; }
    void setLinesReversed(bool on);
    // Where line i is drawn along the line axis.
    double linePosition(int index) const { return reversed ? double(data.lineCount() - 1 - index) : double(index); }

    // How often the lines' vertex arrays were filled: once per replot after new lines, never
    // for a mere repaint.
    int vertexFills() const { return fills; }
    // The box of the last replot.
    const WaterfallFrame &shownFrame() const { return frame; }
    int replotCount() const { return replots; }
    // The plot as drawn now, read from its GL frame buffer (a widget grab of a GL widget is blank).
    QImage frameImage();

    // Rebuilds the box, the scales and the axis labels from the current lines and redraws.
    Q_INVOKABLE void replot();

public Q_SLOTS:
    // Empties the ranges, turns the view back (rotation 30, 0, -100; zoom 0.65) and replots.
    void resetView();

protected:
    // The data display list holds no lines: they are drawn from vertex arrays at every repaint
    // (see paintGL), so new lines cost no list compilation and a repaint no rebuilding. The list
    // keeps only the GL state the line drawing leaves for the frame's drawing after it.
    void createData() override;
    // Puts the line drawing first among the coordinate system's parts, where the data
    // transformation is in place and nothing of the frame has been drawn yet: the place the
    // data display list had.
    void paintGL() override;
    // The box is the replot's frame, whatever part of it the grid function's values reach.
    void calculateHull() override;

private:
    // The plot's own part (a member class: it draws with the plot's private state).
    class LineStrips;
    // Draws each line's segments from the vertex arrays, in raw data coordinates.
    void drawLines();
    // Fills the vertex arrays from the current lines and colours.
    void fillVertices();

    WaterfallModel data;
    WaterfallFrame frame;
    std::unique_ptr<LineStrips> linePart;
    // The lines as drawn, one after the other: the points (line position, x, y) as floats, and
    // for each line its colour, the first of its segments' end indices and their count.
    struct Strip
    {
        QColor colour;
        int firstIndex = 0;
        int indexCount = 0;
    };
    std::vector<float> points;
    std::vector<unsigned int> segmentEnds;
    std::vector<Strip> strips;
    bool verticesStale = true;
    bool reversed = false;
    int replots = 0;
    int fills = 0;
};
