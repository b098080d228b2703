#include "WT3DPlotBase.h"

#include <qwt3d_enrichment.h>

#include <malloc.h>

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

} // namespace

QString TimeItems::ticLabel(unsigned int idx) const
{
    return Waterfall::timeTickLabel(labels, int(idx));
}

WT3DPlotBase::WT3DPlotBase(QWidget *parent) : Qwt3D::SurfacePlot(parent), data(64)
{
    keepRendererHeap();
    setCoordinateStyle(Qwt3D::FRAME);
    const QColor background(QStringLiteral("#e6e7e8"));
    setBackgroundColor(Qwt3D::RGBA(background.redF(), background.greenF(), background.blueF(), 1.0));
    setPlotStyle(LinesOnlyStyle());
    for (Qwt3D::Axis &axis : coordinates()->axes) {
        axis.setMajors(MajorTicks);
        axis.setMinors(MinorTicks);
    }
    setOrtho(true);
    setRotation(30, 0, 60);
    setZoom(StartZoom);
}

WT3DPlotBase::~WT3DPlotBase() = default;

void WT3DPlotBase::setLine(int index, const QVector<double> &x, const QVector<double> &y, const QString &label)
{
    data.setLine(index, x, y, label);
}

void WT3DPlotBase::replot()
{
    ++replots;
    frame = data.frame();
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
    setScale(frame.scaleX, frame.scaleY, frame.scaleZ);

    for (Qwt3D::Axis &axis : coordinates()->axes) {
        axis.setTicLength(4, 2);
        // Building the box may renew the axes: the tick counts stay as set up.
        axis.setMajors(MajorTicks);
        axis.setMinors(MinorTicks);
    }
    for (Qwt3D::AXIS a : LineAxes) {
        Qwt3D::Axis &axis = coordinates()->axes[a];
        if (data.timeAxis) {
            axis.setLabelString(QStringLiteral("time"));
            axis.setScale(new TimeItems(data.timeLabels()));
        } else {
            axis.setLabelString(QStringLiteral("order"));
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

void WT3DPlotBase::createData()
{
    // Raw data coordinates: the plot's scale and rotation apply to the whole list.
    GLboolean smoothWas = glIsEnabled(GL_LINE_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    const QVector<QColor> &colours = data.colours();
    for (const WaterfallLine &line : data.lines()) {
        if (line.x.isEmpty() || line.index < 0 || line.index >= colours.size())
            continue;
        const QColor &c = colours.at(line.index);
        glColor4d(c.redF(), c.greenF(), c.blueF(), c.alphaF());
        glBegin(GL_LINE_STRIP);
        const double *x = line.x.constData();
        const double *y = line.y.constData();
        const double position = line.index;
        for (int k = 0, n = line.x.size(); k < n; ++k)
            glVertex3d(position, x[k], y[k]);
        glEnd();
    }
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
