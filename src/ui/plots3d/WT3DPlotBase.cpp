#include "ui/plots3d/WT3DPlotBase.h"

#include <qwt3d_enrichment.h>

#include <malloc.h>

#include <cmath>

#include <mutex>

namespace {

const int MajorTicks = 5;
const int MinorTicks = 5;
const double StartZoom = 0.65;

// The user plot style: it draws nothing at the grid's vertices, so only the lines show.
class LinesOnlyStyle : public Qwt3D::VertexEnrichment
{
public:
    Qwt3D::Enrichment *clone() const override { return new LinesOnlyStyle(*this); }
    void draw(Qwt3D::Triple const &) override {}
};

const Qwt3D::AXIS LineAxes[] = {Qwt3D::X1, Qwt3D::X2, Qwt3D::X3, Qwt3D::X4};
const Qwt3D::AXIS SpectralAxes[] = {Qwt3D::Y1, Qwt3D::Y2, Qwt3D::Y3, Qwt3D::Y4};
const Qwt3D::AXIS IntensityAxes[] = {Qwt3D::Z1, Qwt3D::Z2, Qwt3D::Z3, Qwt3D::Z4};

// Mesa's software renderer takes some 70 MB of heap for one frame of 64 smoothed lines of 4096
// points (each segment becomes two binned triangles) and frees it when the frame is done; with
// the C library's defaults the freed top of the heap goes back to the kernel after every frame,
// so every repaint faults in and zeroes that memory afresh, which cost more than the drawing.
// The heap keeps up to 128 MB of free top, and blocks below 32 MB (where the library's own
// sliding threshold would end anyway) come from the heap, so one repaint reuses the last one's
// memory.
void keepRendererHeap()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    });
}

// QwtPlot3D sizes its view on the box's diagonal in data units, but draws the box scaled: a
// box scaled far beyond its data extent (a peak of tens of thousands of counts over a few
// hundred nanometres) overflows the view, its axis and titles cut off, while a near cube fits.
// One factor on all three scales keeps the box's shape and makes its drawn diagonal the one the
// view is sized on, so any box fits at the same zoom.
double viewFit(const WaterfallFrame &f)
{
    const double dx = f.lineTo - f.lineFrom;
    const double dy = f.spectralTo - f.spectralFrom;
    const double dz = f.heightTo - f.heightFrom;
    const double raw = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double drawn = std::sqrt(std::pow(dx * f.scaleX, 2) + std::pow(dy * f.scaleY, 2) + std::pow(dz * f.scaleZ, 2));
    return raw > 0 && drawn > 0 && std::isfinite(raw / drawn) ? raw / drawn : 1.0;
}

} // namespace

// The lines as a part of the coordinate system: drawn inside its drawing, with the data
// transformation of the plot.
class WT3DPlotBase::LineStrips : public Qwt3D::Drawable
{
public:
    explicit LineStrips(WT3DPlotBase &plot) : plot(plot) {}
    void draw() override { plot.drawLines(); }
    void saveGLState() override {}
    void restoreGLState() override {}

private:
    WT3DPlotBase &plot;
};

QString TimeItems::ticLabel(unsigned int idx) const
{
    if (reversedCount > 0)
        return idx < majors_p.size() ? labelAt(majors_p[idx]) : QString();
    return Waterfall::timeTickLabel(labels, int(idx));
}

QString TimeItems::labelAt(double position) const
{
    const int line = reversedCount - 1 - int(std::lround(position));
    return line >= 0 && line < reversedCount ? labels.value(line) : QString();
}

WT3DPlotBase::WT3DPlotBase(QWidget *parent)
    : Qwt3D::SurfacePlot(parent), data(64), linePart(std::make_unique<LineStrips>(*this))
{
    keepRendererHeap();
    setCoordinateStyle(Qwt3D::FRAME);
    const QColor background(QStringLiteral("#e6e7e8"));
    setBackgroundColor(Qwt3D::RGBA(background.redF(), background.greenF(), background.blueF(), 1.0));
    setPlotStyle(LinesOnlyStyle());
    // The axes' titles in the interface's language.
    data.xTitle = tr("wavelength(nm)");
    data.zTitle = tr("intensity");
    for (Qwt3D::Axis &axis : coordinates()->axes) {
        axis.setMajors(MajorTicks);
        axis.setMinors(MinorTicks);
    }
    setOrtho(true);
    setRotation(30, 0, 60);
    setZoom(StartZoom);
}

WT3DPlotBase::~WT3DPlotBase()
{
    coordinates()->detach(linePart.get());
}

void WT3DPlotBase::setLineCount(int n)
{
    data.setLineCount(n);
    verticesStale = true;
}

void WT3DPlotBase::setLinesReversed(bool on)
{
    verticesStale = verticesStale || on != reversed;
    reversed = on;
}

void WT3DPlotBase::setLine(int index, const QVector<double> &x, const QVector<double> &y, const QString &label)
{
    verticesStale = data.setLine(index, x, y, label) || verticesStale;
}

void WT3DPlotBase::adoptLines(const WaterfallBatch &batch)
{
    data.adopt(batch);
    verticesStale = verticesStale || !batch.lines.isEmpty();
}

void WT3DPlotBase::replot()
{
    ++replots;
    frame = data.frame();
    if (verticesStale)
        fillVertices();
    // The scale and data setters each draw at once; one repaint at the end does for all of them.
    const bool updating = updatesEnabled();
    setUpdatesEnabled(false);
    // The grid gives the box; creating it recompiles the data display list, lines included.
    LineMapping mapping(*this);
    mapping.setMesh(WaterfallFrame::Mesh, WaterfallFrame::Mesh);
    mapping.setDomain(frame.lineFrom, frame.lineTo, frame.spectralFrom, frame.spectralTo);
    mapping.setMinZ(frame.heightFrom);
    mapping.setMaxZ(frame.heightTo);
    mapping.create();
    const double fit = viewFit(frame);
    setScale(fit * frame.scaleX, fit * frame.scaleY, fit * frame.scaleZ);

    for (Qwt3D::Axis &axis : coordinates()->axes) {
        axis.setTicLength(4, 2);
        // Building the box may renew the axes: the tick counts stay as set up.
        axis.setMajors(MajorTicks);
        axis.setMinors(MinorTicks);
    }
    for (Qwt3D::AXIS a : LineAxes) {
        Qwt3D::Axis &axis = coordinates()->axes[a];
        if (data.timeAxis) {
            axis.setLabelString(tr("time"));
            axis.setScale(reversed ? new TimeItems(data.timeLabels(), data.lineCount()) : new TimeItems(data.timeLabels()));
        } else {
            axis.setLabelString(tr("order"));
            axis.setScale(Qwt3D::LINEARSCALE);
        }
    }
    for (Qwt3D::AXIS a : SpectralAxes)
        coordinates()->axes[a].setLabelString(data.xTitle);
    for (Qwt3D::AXIS a : IntensityAxes)
        coordinates()->axes[a].setLabelString(data.zTitle);
    setUpdatesEnabled(updating);
    update();
}

void WT3DPlotBase::resetView()
{
    data.resetRanges();
    setRotation(30, 0, -100);
    setZoom(StartZoom);
    replot();
}

void WT3DPlotBase::calculateHull()
{
    // The grid 2 x y spans the frame's domain, but its heights reach the frame's height range
    // only where 2 x y covers it: a few lines of large values (summed sensor columns) leave
    // the grid clamped flat at one end, and the view, centred and sized on the box, would
    // show the lines far outside it.
    Qwt3D::SurfacePlot::calculateHull();
    if (replots == 0)
        return;
    setHull(Qwt3D::ParallelEpiped(Qwt3D::Triple(frame.lineFrom, frame.spectralFrom, frame.heightFrom),
                                  Qwt3D::Triple(frame.lineTo, frame.spectralTo, frame.heightTo)));
}

void WT3DPlotBase::paintGL()
{
    // The coordinate system draws its parts in the order they were attached, and with a frame
    // or box picks the axes to show among all twelve on every paint: the lines go first, then
    // the axes.
    Qwt3D::CoordinateSystem &system = *coordinates();
    if (system.style() != Qwt3D::NOCOORD && system.autoDecoration()) {
        system.detachAll();
        system.attach(linePart.get());
        for (Qwt3D::Axis &axis : system.axes)
            system.attach(&axis);
    } else {
        system.detach(linePart.get());
        system.attach(linePart.get());
    }
    Qwt3D::SurfacePlot::paintGL();
}

void WT3DPlotBase::createData()
{
    // The frame's labels are drawn in the state the lines leave (smoothing on, width 1, the
    // last line's colour): set here, before the frame, as the lines drawn here once set it.
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    if (!strips.empty()) {
        const QColor &c = strips.back().colour;
        glColor4d(c.redF(), c.greenF(), c.blueF(), c.alphaF());
    }
}

void WT3DPlotBase::fillVertices()
{
    // Floats, as the GL keeps vertices anyway: the picture is the one of double vertices.
    const QVector<QColor> &colours = data.colours();
    size_t total = 0;
    for (const WaterfallLine &line : data.lines())
        total += size_t(line.x.size());
    points.resize(3 * total);
    segmentEnds.clear();
    segmentEnds.reserve(2 * total);
    strips.clear();
    unsigned int at = 0;
    for (const WaterfallLine &line : data.lines()) {
        if (line.x.isEmpty() || line.index < 0 || line.index >= colours.size())
            continue;
        const int n = line.x.size();
        float *v = points.data() + 3 * size_t(at);
        const double *x = line.x.constData();
        const double *y = line.y.constData();
        const float position = float(linePosition(line.index));
        for (int k = 0; k < n; ++k) {
            v[3 * k] = position;
            v[3 * k + 1] = float(x[k]);
            v[3 * k + 2] = float(y[k]);
        }
        // A strip as its segments: Mesa's renderer draws separate segments markedly faster
        // than strips from arrays, and smoothed lines are drawn segment by segment either way.
        Strip strip;
        strip.colour = colours.at(line.index);
        strip.firstIndex = int(segmentEnds.size());
        for (int k = 0; k + 1 < n; ++k) {
            segmentEnds.push_back(at + unsigned(k));
            segmentEnds.push_back(at + unsigned(k) + 1);
        }
        strip.indexCount = int(segmentEnds.size()) - strip.firstIndex;
        strips.push_back(strip);
        at += unsigned(n);
    }
    verticesStale = false;
    ++fills;
}

void WT3DPlotBase::drawLines()
{
    if (strips.empty())
        return;
    // Raw data coordinates: the plot's scale and rotation apply to them.
    GLboolean smoothWas = glIsEnabled(GL_LINE_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    for (const Strip &strip : strips) {
        const QColor &c = strip.colour;
        glColor4d(c.redF(), c.greenF(), c.blueF(), c.alphaF());
        if (strip.indexCount > 0)
            glDrawElements(GL_LINES, strip.indexCount, GL_UNSIGNED_INT, segmentEnds.data() + strip.firstIndex);
    }
    glPopClientAttrib();
    if (!smoothWas)
        glDisable(GL_LINE_SMOOTH);
}

QImage WT3DPlotBase::frameImage()
{
    // Drawn afresh into the back buffer and read from there, so the image never depends on
    // what the window system kept of the last swap.
    makeCurrent();
    paintGL();
    glFinish();
    return grabFrameBuffer();
}
