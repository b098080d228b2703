/*
 * Shows spectra in a QCustomPlot with x-unit buttons under it and turns mouse actions into
 * read-outs, marker moves and curve drags. The plot's mouse signals reach the event handlers,
 * which convert pixels to axis coordinates, get curve points through SpectrumPlotter, pick indices
 * with PlotMath and pass results to the host if one is set. A unit change runs through
 * radioBtnToggled, which stores the unit in ConfigManager, where mouseReleaseEvent later reads it.
 * The plot owns the marker line and the tracer; the panel holds guarded pointers and rebuilds lost
 * ones in resetItems. The tracer has its own layer, so following the mouse needs no full replot.
 */
#include "ui/plots/VisualizePanel.h"

#include "app/ConfigManager.h"
#include "ui/plots/PlotMath.h"
#include "ui/plots/PlotPanelHost.h"
#include "ui/plots/PlotPrinting.h"
#include "ui/plots/PlotStyle.h"
#include "ui/widgets/Prompter.h"
#include "ui/plots/RainbowFill.h"
#include "ui/plots/SpectrumPlotter.h"
#include "app/WorkbenchCodes.h"

#include "ui/plots/QcpInclude.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {
const char *const TracerLayerName = "TracerLayer";
}

// A code outside the four units gives a null QString, so an axis labelled from it shows no title.
QString VisualizePanel::unitTitle(int unit)
{
    switch (unit) {
    // In the interface's language: the PDF report and the print take the title from the plot.
    case XAXIS_PIXEL:
        return tr("Pixel");
    case XAXIS_WAVELENGTH:
        return tr("Wavelength(nm)");
    case XAXIS_RAMAN_SHIFT:
        return tr("Raman Shift(cm-1)");
    case XAXIS_WAVENUMBER:
        return tr("Wave Number(cm-1)");
    default:
        return QString();
    }
}

VisualizePanel::VisualizePanel(QWidget *parent)
    : QTabWidget(parent)
{
    customPlot = new QCustomPlot(this);
    customPlot->setObjectName(QStringLiteral("customPlot"));
    PlotStyle::apply(customPlot, {PlotStyle::AllInteractions, true, {}, {}});
    // A tab page is shown at its stale first geometry before its tab widget lays it out, and
    // the layout here would hand the plot a negative size from it: every resize replots into a
    // paint buffer of the plot's size, which then cannot be painted on. The least size the
    // layout already works with (the plot's minimum size hint) is made binding.
    customPlot->setMinimumSize(static_cast<QWidget *>(customPlot)->minimumSizeHint());
    // A legend with no entry would be an empty box, and one naming only curves without points
    // would stand over an empty plot (the live curve after a mode change): it shows only while a
    // curve with points is named in it.
    legendWanted = customPlot->legend->visible();
    connect(customPlot, &QCustomPlot::beforeReplot, this,
            [this] { customPlot->legend->setVisible(legendWanted && legendNamesADrawnCurve()); });

    pixelButton = new QRadioButton(tr("像素(Pixel)"), this);
    wavelengthButton = new QRadioButton(tr("波长(nm)"), this);
    wavenumberButton = new QRadioButton(tr("波数(cm-1)"), this);
    ramanShiftButton = new QRadioButton(tr("拉曼位移(cm-1)"), this);
    pixelButton->setObjectName(QStringLiteral("pixelButton"));
    wavelengthButton->setObjectName(QStringLiteral("wavelengthButton"));
    wavenumberButton->setObjectName(QStringLiteral("wavenumberButton"));
    ramanShiftButton->setObjectName(QStringLiteral("ramanShiftButton"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QRadioButton *button : {pixelButton, wavelengthButton, wavenumberButton, ramanShiftButton})
        buttons->addWidget(button);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(customPlot, 1);
    layout->addLayout(buttons);

    struct UnitStart
    {
        QRadioButton *button;
        double xUpper;
    };
    const int unit = ConfigManager::getInstance()->getXAxisType();
    // The unit code is used directly as the index, so the rows must stay in the order of the
    // XAXIS_ codes: pixel, wavelength, Raman shift, wave number. The buttons on screen have
    // another order, with the wave number before the Raman shift. A stored wavelength unit, for
    // example, checks wavelengthButton and starts the x axis at 0 to 1600.
    const UnitStart starts[] = {{pixelButton, 2048}, {wavelengthButton, 1600}, {ramanShiftButton, 3200},
                                {wavenumberButton, 99999}};
    // A stored code outside the known units would index past the table. It leaves no button
    // checked and the axes as the plot made them.
    if (unit >= XAXIS_PIXEL && unit <= XAXIS_WAVENUMBER) {
        starts[unit].button->setChecked(true);
        customPlot->xAxis->setRange(0, starts[unit].xUpper);
        customPlot->xAxis->setLabel(unitTitle(unit));
        customPlot->yAxis->setRange(-10000, 70000);
        customPlot->yAxis->setLabel(tr("Intensity"));
    }

    createMarkerLine();
    createTracer();

    // Connected only after the starting button is checked, so building the panel neither writes
    // the unit back to ConfigManager nor emits viewModeChange.
    for (QRadioButton *button : {pixelButton, wavelengthButton, wavenumberButton, ramanShiftButton})
        connect(button, &QRadioButton::toggled, this, &VisualizePanel::radioBtnToggled);
    // These handlers get their events from the plot, so event->pos() is in the plot's own pixels,
    // which is what the axes' pixelToCoord expects.
    connect(customPlot, &QCustomPlot::mouseRelease, this, &VisualizePanel::mouseReleaseEvent);
    connect(customPlot, &QCustomPlot::mousePress, this, &VisualizePanel::mousePressEvent);
    connect(customPlot, &QCustomPlot::mouseWheel, this, &VisualizePanel::wheelEvent);
    connect(customPlot, &QCustomPlot::mouseMove, this, &VisualizePanel::onMouseMove);
    connect(customPlot, &QCustomPlot::selectionChangedByUser, this, &VisualizePanel::selectShow);
}

// The host is kept as a plain pointer and not owned: it must stay valid while set, or be replaced
// with nullptr. The callers here test it before use.
void VisualizePanel::setHost(PlotPanelHost *panelHost)
{
    host = panelHost;
}

void VisualizePanel::setYAxisLabel(const QString &label)
{
    customPlot->yAxis->setLabel(label);
}

// Stores the wish and applies it at once to the legend's state; the picture follows with the next
// replot. Asking for a legend while no named curve has points leaves it hidden, and it appears by
// itself once one gets points.
void VisualizePanel::setLegendVisible(bool on)
{
    legendWanted = on;
    customPlot->legend->setVisible(on && legendNamesADrawnCurve());
}

bool VisualizePanel::legendNamesADrawnCurve() const
{
    for (int i = 0; i < customPlot->legend->itemCount(); ++i) {
        auto *item = qobject_cast<QCPPlottableLegendItem *>(customPlot->legend->item(i));
        if (!item)
            return true; // an entry of its own, not a curve's
        auto *graph = qobject_cast<QCPGraph *>(item->plottable());
        // A plottable that is not a graph counts as drawn, since its data cannot be checked here.
        // A graph counts only if it holds at least one point.
        if (!graph || !graph->data()->isEmpty())
            return true;
    }
    return false;
}

void VisualizePanel::setXAxisReversed(bool on)
{
    customPlot->xAxis->setRangeReversed(on);
}

void VisualizePanel::setXRange(double lower, double upper)
{
    customPlot->xAxis->setRange(lower, upper);
}

void VisualizePanel::setYRange(double lower, double upper)
{
    customPlot->yAxis->setRange(lower, upper);
}

void VisualizePanel::replot()
{
    customPlot->replot();
}

void VisualizePanel::refresh()
{
    customPlot->replot(QCustomPlot::rpRefreshHint);
}

void VisualizePanel::fillRainbow()
{
    applyRainbowFill(customPlot);
    customPlot->replot();
}

// The y range comes from a scan of all values, while the x range is taken from the first and last
// element, so x is expected in order. For x = 400, 500, 600 and y = 5, 20, 10 the axes become 400
// to 600 and 5 to 20. With either vector empty the axes keep their ranges, but the overlay is
// still set and the plot redrawn.
void VisualizePanel::showPreviewCurve(SpectrumPlotter &plotter, const QString &name, const QVector<double> &x,
                                      const QVector<double> &y)
{
    plotter.setOverlay(customPlot, name, x, y);
    if (!x.isEmpty() && !y.isEmpty()) {
        const auto range = std::minmax_element(y.cbegin(), y.cend());
        customPlot->yAxis->setRange(*range.first, *range.second);
        customPlot->xAxis->setRange(x.first(), x.last());
    }
    customPlot->replot();
}

QPixmap VisualizePanel::picture()
{
    // A width and height of 0 make QCustomPlot use the widget's current size.
    return customPlot->toPixmap(0, 0, 1.0);
}

bool VisualizePanel::printPage(QPrinter *printer)
{
    return paintPlotPage(customPlot, printer);
}

// The new item registers itself with the plot, which owns and deletes it. The "name" property is
// what setMarkerLine searches for, so both must use the same text.
void VisualizePanel::createMarkerLine()
{
    markerLine = new QCPItemStraightLine(customPlot);
    markerLine->setPen(PlotStyle::markerPen());
    markerLine->setProperty("name", "line");
    markerLine->setVisible(false);
}

void VisualizePanel::createTracer()
{
    // The layer outlives its items: when resetItems calls this again, the existing layer is reused
    // and only the items are new. The first time, it is put above the topmost layer, so curves do
    // not cover the read-out.
    if (!customPlot->layer(TracerLayerName))
        customPlot->addLayer(TracerLayerName, customPlot->layer(customPlot->layerCount() - 1), QCustomPlot::limAbove);
    tracerLayer = customPlot->layer(TracerLayerName);
    if (!tracerLayer)
        return;
    // A buffered layer has a paint buffer of its own, so tracerLayer->replot() can redraw the
    // tracer on each mouse move without drawing the curves again.
    tracerLayer->setMode(QCPLayer::lmBuffered);
    tracer = new QCPItemTracer(customPlot);
    tracer->setLayer(tracerLayer);
    tracerLabel = new QCPItemText(customPlot);
    tracerLabel->setLayer(tracerLayer);
    PlotStyle::styleReadout(tracerLabel);
    tracerLabel->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // Only x is in widget pixels; y stays in plot coordinates. onMouseMove can so place the text
    // beside the mouse horizontally and at the height of the traced value.
    tracerLabel->position->setTypeX(QCPItemPosition::ptAbsolute);
    tracerLayer->setVisible(false);
}

// Works in three steps: drop the panel's own items that are showing, drop all foreign items, then
// create whatever is missing. removeItem deletes the item, which sets the guarded pointer to null,
// and that null is what the later tests react to.
void VisualizePanel::resetItems()
{
    // A shown marker line or tracer is made anew, hidden: hiding alone would leave its picture in
    // a paint buffer that a frame's replot of the live layer does not redraw.
    if (markerLine && markerLine->visible())
        customPlot->removeItem(markerLine);
    if (tracerLayer && tracerLayer->visible()) {
        if (tracer)
            customPlot->removeItem(tracer);
        if (tracerLabel)
            customPlot->removeItem(tracerLabel);
    }
    // Runs from the end because removing an item moves the later ones down by one index; going
    // forward would skip the item after each removed one.
    for (int i = customPlot->itemCount() - 1; i >= 0; --i) {
        QCPAbstractItem *item = customPlot->item(i);
        if (item != markerLine && item != tracer && item != tracerLabel)
            customPlot->removeItem(item);
    }
    if (!markerLine)
        createMarkerLine();
    // Tracer and label are made only as a pair by createTracer. If one was deleted from outside,
    // the survivor is removed first, as otherwise it would stay on the plot with no pointer to it.
    if (!tracer || !tracerLabel) {
        if (tracer)
            customPlot->removeItem(tracer);
        if (tracerLabel)
            customPlot->removeItem(tracerLabel);
        createTracer();
    }
    // The graph it traced is gone with the records' redraw.
    if (tracer)
        tracer->setGraph(nullptr);
}

void VisualizePanel::setSelectedX(double x, double y)
{
    selectedX = x;
    selectedY = y;
    listValuesAt(x);
    if (host && host->mapStageActionChecked())
        host->buildGrayImage(x);
    customPlot->replot();
}

void VisualizePanel::setGraphColor(QUuid id, const QColor &color)
{
    for (int i = 0; i < customPlot->graphCount(); ++i) {
        QCPGraph *graph = customPlot->graph(i);
        if (graph->property("id").toUuid() == id) {
            graph->setPen(PlotStyle::curvePen(color));
            break;
        }
    }
    customPlot->replot();
}

// Looks the line up by name instead of relying on markerLine, so a line found on the plot is
// adopted again, and a new one is made if there is none. The two points share x and differ in y,
// which gives a vertical line across the whole axis rect; the heights 10 and 0 have no other
// meaning.
void VisualizePanel::setMarkerLine(double x)
{
    QCPItemStraightLine *line = nullptr;
    for (int i = 0; i < customPlot->itemCount(); ++i) {
        if (customPlot->item(i)->property("name").toString() == "line") {
            line = qobject_cast<QCPItemStraightLine *>(customPlot->item(i));
            if (line)
                break;
        }
    }
    if (!line)
        createMarkerLine();
    else
        markerLine = line;
    markerLine->point1->setCoords(x, 10);
    markerLine->point2->setCoords(x, 0);
    markerLine->setVisible(true);
    customPlot->replot();
}

// Builds parallel lists with one entry per curve that has points; curves without points are left
// out of all of them. If no curve has points, the host is not called at all.
void VisualizePanel::listValuesAt(double x)
{
    QStringList names;
    QVector<double> keys;
    QVector<double> values;
    for (int g = 0; g < customPlot->graphCount(); ++g) {
        QCPGraph *graph = customPlot->graph(g);
        // The curve's own points, not the ones a large record draws per pixel column.
        QVector<double> graphKeys;
        QVector<double> graphValues;
        SpectrumPlotter::curvePoints(graph, graphKeys, graphValues);
        if (graphKeys.isEmpty())
            continue;
        const int j = PlotMath::readOutIndex(graphKeys, x);
        names << graph->name();
        // A negative index means no point could be read out at x. Zeros are added so that the
        // lists stay as long as the names and later curves do not move to a wrong row.
        if (j >= 0) {
            keys << graphKeys.at(j);
            values << graphValues.at(j);
        } else {
            keys << 0.0;
            values << 0.0;
        }
    }
    if (!names.isEmpty() && host)
        host->showPointValues(names, keys, keys, values);
}

void VisualizePanel::chooseUnit(int unit)
{
    QRadioButton *button = nullptr;
    switch (unit) {
    case XAXIS_PIXEL: button = pixelButton; break;
    case XAXIS_WAVELENGTH: button = wavelengthButton; break;
    case XAXIS_RAMAN_SHIFT: button = ramanShiftButton; break;
    case XAXIS_WAVENUMBER: button = wavenumberButton; break;
    default: break;
    }
    // click() on a button that is already checked does not toggle it, so choosing the current unit
    // again causes no unit change. Unknown codes leave button null and do nothing.
    if (button)
        button->click();
}

// Hiding does not uncheck the button: a plot on the Raman shift stays there until leaveRamanShift
// is called.
void VisualizePanel::setRamanShiftOffered(bool offered)
{
    ramanShiftButton->setVisible(offered);
}

void VisualizePanel::leaveRamanShift()
{
    // setChecked emits toggled here, so the whole unit change in radioBtnToggled follows: title,
    // stored unit, host and viewModeChange.
    if (ramanShiftButton->isChecked())
        wavelengthButton->setChecked(true);
}

void VisualizePanel::showUnit(int unit)
{
    // Indexed by the unit code like the table in the constructor, so the order must match the
    // XAXIS_ codes.
    QRadioButton *buttons[] = {pixelButton, wavelengthButton, ramanShiftButton, wavenumberButton};
    if (unit < XAXIS_PIXEL || unit > XAXIS_WAVENUMBER)
        return;
    if (!buttons[unit]->isChecked()) {
        // Blocks only the newly checked button, so its toggled(true) never reaches
        // radioBtnToggled. The button that loses its check still emits toggled(false), which that
        // slot ignores.
        const QSignalBlocker blocker(buttons[unit]);
        buttons[unit]->setChecked(true);
    }
    customPlot->xAxis->setLabel(unitTitle(unit));
}

// A switch between two buttons gives two toggled signals, one off and one on; only the second is
// handled, so the change runs once. The unit is found from sender(), so a direct call without a
// signal ends with unit at -1 and changes nothing.
void VisualizePanel::radioBtnToggled(bool checked)
{
    if (!checked)
        return;
    QRadioButton *button = qobject_cast<QRadioButton *>(sender());
    int unit = -1;
    if (button == pixelButton)
        unit = XAXIS_PIXEL;
    else if (button == wavelengthButton)
        unit = XAXIS_WAVELENGTH;
    else if (button == ramanShiftButton)
        unit = XAXIS_RAMAN_SHIFT;
    else if (button == wavenumberButton)
        unit = XAXIS_WAVENUMBER;
    if (unit < 0)
        return;
    customPlot->xAxis->setLabel(unitTitle(unit));
    ConfigManager::getInstance()->setXAxisType(unit);
    if (host) {
        host->reapplyScaleMode();
        host->setAxisTitles();
    }
    customPlot->replot();
    // Emitted last, so that receivers find the stored unit, the axis title and the host's scale
    // already changed.
    Q_EMIT viewModeChange(unit);
}

// Acts on the first selected curve. While dragging it moves that curve up or down; otherwise it
// puts the tracer on the curve's point at the mouse and writes name and coordinates beside it.
// With nothing selected the tracer layer is hidden.
void VisualizePanel::onMouseMove(QMouseEvent *event)
{
    const QList<QCPGraph *> selected = customPlot->selectedGraphs();
    if (!tracerLayer)
        return;
    if (selected.isEmpty()) {
        tracerLayer->setVisible(false);
        tracerLayer->replot();
        return;
    }
    QCPGraph *graph = selected.first();
    if (dragging) {
        tracerLayer->setVisible(false);
        const double shift = customPlot->yAxis->pixelToCoord(event->pos().y()) - dragStartY;
        // Every move starts again from the points saved at the press, so shifts do not add up.
        // With dragStartY at 1000 and the mouse at 1250, a saved value of 300 becomes 550; moving
        // back to 1100 gives 400, not 650.
        QVector<double> values = dragValues;
        for (double &v : values)
            v += shift;
        SpectrumPlotter::setCurvePoints(graph, dragKeys, values);
        customPlot->replot();
        tracerLayer->replot();
        return;
    }
    if (!tracer || !tracerLabel)
        return;
    const double key = customPlot->xAxis->pixelToCoord(event->pos().x());
    double tracedKey = 0.0;
    double tracedValue = 0.0;
    if (SpectrumPlotter::curvePointAt(graph, key, tracedKey, tracedValue)) {
        // A large record's point, not the nearest of those drawn per pixel column.
        tracer->setGraph(nullptr);
        tracer->position->setType(QCPItemPosition::ptPlotCoords);
        tracer->position->setAxes(graph->keyAxis(), graph->valueAxis());
        tracer->position->setCoords(tracedKey, tracedValue);
    } else {
        tracer->setGraph(graph);
        tracer->setGraphKey(key);
        // The position otherwise follows the new key only when the item is drawn; without this
        // call the label would show the previous point.
        tracer->updatePosition();
        tracedKey = tracer->position->key();
        tracedValue = tracer->position->value();
    }
    tracerLabel->setText(QString::asprintf("%s\n[%.3f,%.3f]", graph->name().toUtf8().constData(), tracedKey, tracedValue));
    tracerLabel->position->setCoords(event->pos().x() + 10, tracedValue);
    tracerLayer->setVisible(true);
    tracerLayer->replot();
}

// Clears the saved points together with the flag. Curve data already shifted by the drag stays as
// it is.
void VisualizePanel::endDrag()
{
    dragging = false;
    dragStartY = 0;
    dragKeys.clear();
    dragValues.clear();
}

void VisualizePanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (markerLine)
            markerLine->setVisible(false);
        if (tracerLayer)
            tracerLayer->replot();
        QMenu menu(this);
        QAction *copyAction = menu.addAction(tr("复制采集图谱数据"));
        QAction *pictureAction = menu.addAction(tr("保存光谱图片"));
        QAction *chosen = Prompter::instance()->execMenu(&menu, event->globalPos());
        if (chosen == copyAction)
            copydata();
        else if (chosen == pictureAction)
            savepicture();
        // Runs whichever entry was chosen, or none, so a drag still going on when the menu opened
        // does not go on moving the curve afterwards.
        endDrag();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        const QList<QCPGraph *> selected = customPlot->selectedGraphs();
        if (selected.isEmpty())
            return;
        // Saves the height of the press and a full copy of the first selected curve's points;
        // onMouseMove computes each shifted curve from these two.
        dragging = true;
        dragStartY = customPlot->yAxis->pixelToCoord(event->pos().y());
        dragKeys.clear();
        dragValues.clear();
        SpectrumPlotter::curvePoints(selected.first(), dragKeys, dragValues);
    }
}

// The left button marks the clicked x, lists the values there and updates the host's point and its
// map or slope. The right button reads out the peak nearest to the click, and the middle button
// ends a drag.
void VisualizePanel::mouseReleaseEvent(QMouseEvent *event)
{
    const double x = customPlot->xAxis->pixelToCoord(event->pos().x());
    const double y = customPlot->yAxis->pixelToCoord(event->pos().y());
    const int unit = ConfigManager::getInstance()->getXAxisType();
    if (event->button() == Qt::LeftButton) {
        if (markerLine) {
            markerLine->point1->setCoords(x, y);
            markerLine->point2->setCoords(x, 0);
            markerLine->setVisible(true);
        }
        if (host) {
            const QVector<double> axis = host->firstRecordXAxis();
            if (!axis.isEmpty()) {
                const int i = PlotMath::intervalIndex(axis, x, unit == XAXIS_WAVENUMBER);
                if (i >= 0)
                    host->setCurrentPointIndex(i);
            }
        }
        selectedX = x;
        selectedY = y;
        listValuesAt(x);
        if (host) {
            const int stage = ConfigManager::getInstance()->getMotorAxisType();
            // The motor axis type decides what the host shows for the clicked x: the gray image
            // for two-axis and microscope stages, the slope for a single axis, nothing for other
            // types.
            if (stage == MOTOR_AXIS_TWO || stage == MOTOR_AXIS_MICROSCOPE)
                host->buildGrayImage(x);
            else if (stage == MOTOR_AXIS_SINGLE)
                host->showSlopeAtWavelength(x);
        }
        customPlot->replot();
    } else if (event->button() == Qt::RightButton) {
        if (markerLine)
            markerLine->setVisible(false);
        selectedX = x;
        selectedY = y;
        const QVector<PeakRecord> peaks = host ? host->peaks() : QVector<PeakRecord>();
        // Refused only when there are peaks to snap to; without peaks a right click in pixels
        // passes on quietly and finds nothing.
        if (!peaks.isEmpty() && unit == XAXIS_PIXEL) {
            Prompter::instance()->question(this, tr("问题"), tr("不支持在PIXEL坐标轴下进行寻峰"), QMessageBox::Ok);
            return;
        }
        QVector<double> positions;
        positions.reserve(peaks.size());
        // One position per peak in the same order, so the index found in positions also selects
        // the record in peaks.
        for (const PeakRecord &peak : peaks)
            positions.append(peak.positionOn(unit));
        const int kept = PlotMath::nearestPosition(positions, x);
        // A position of 0 or below is not accepted as a peak on this axis. An accepted index also
        // means that the peak list was not empty, which needs a host, so host is used below
        // without a test.
        if (kept >= 0 && positions.at(kept) > 0) {
            listValuesAt(positions.at(kept));
            const PeakRecord &peak = peaks.at(kept);
            host->showPeakInfo(peak.peakWavelength, peak.peakRamanShift, peak.fwhm, peak.wavenumberWidth);
            customPlot->replot();
        }
    } else if (event->button() == Qt::MiddleButton) {
        endDrag();
    }
    if (host)
        host->startFillPeakTimer();
}

void VisualizePanel::wheelEvent(QWheelEvent *event)
{
    Q_UNUSED(event);
    // The plot zooms itself; the fill follows.
    if (host)
        host->startFillPeakTimer();
}

// Runs after the user changed the selection. Curves neither selected themselves nor through their
// legend entry get the unselected pen; for each chosen one the legend entry is selected too and
// its id is reported. QCustomPlot queues a replot after this signal, so none is made here.
void VisualizePanel::selectShow()
{
    // Counted in a pass of its own because the pen of an unselected curve depends on whether any
    // curve is selected, which must be known before the first pen is set.
    int selectedCount = 0;
    for (int i = 0; i < customPlot->graphCount(); ++i) {
        if (customPlot->graph(i)->selected())
            ++selectedCount;
    }
    for (int i = 0; i < customPlot->graphCount(); ++i) {
        QCPGraph *graph = customPlot->graph(i);
        QCPPlottableLegendItem *item = customPlot->legend->itemWithPlottable(graph);
        const bool chosen = graph->selected() || (item && item->selected());
        if (!chosen) {
            // The pen is derived from the curve's present pen and stored back, so the next
            // selection change starts from this result.
            graph->setPen(PlotStyle::unselectedPen(graph->pen(), selectedCount > 0));
            continue;
        }
        if (item)
            item->setSelected(true);
        graph->selectionDecorator()->setPen(PlotStyle::selectedPen(graph->pen()));
        Q_EMIT graphSelectedChange(graph->property("id").toUuid());
    }
}

// Selects from code by record id. This does not raise selectionChangedByUser, so selectShow does
// not run and graphSelectedChange is not emitted back to the caller.
void VisualizePanel::setGraphSelected(QUuid id)
{
    qDebug() << "setGraphSelected";
    for (int i = 0; i < customPlot->graphCount(); ++i) {
        QCPGraph *graph = customPlot->graph(i);
        QCPPlottableLegendItem *item = customPlot->legend->itemWithPlottable(graph);
        if (graph->property("id").toUuid() == id) {
            graph->selectionDecorator()->setPen(PlotStyle::selectedPen(graph->pen()));
            // The selection covers the curve's whole data range, so all of it is drawn with the
            // selected pen.
            graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
            if (item)
                item->setSelected(true);
        } else {
            graph->setPen(PlotStyle::unselectedPen(graph->pen(), true));
        }
    }
    customPlot->replot();
}

// Copies the first graph of the plot, whichever curve is selected, as text made from its own
// points. With no graph the clipboard keeps its content.
void VisualizePanel::copydata()
{
    qDebug() << "copy";
    if (customPlot->graphCount() == 0)
        return;
    QVector<double> keys;
    QVector<double> values;
    SpectrumPlotter::curvePoints(customPlot->graph(0), keys, values);
    QApplication::clipboard()->setText(PlotMath::pointsText(keys, values));
}

void VisualizePanel::savepicture()
{
    if (customPlot->graphCount() == 0)
        return;
    const QPixmap picture = customPlot->toPixmap(customPlot->width(), customPlot->height(), 1.0);
    // The picture goes to the clipboard; no file is written.
    QApplication::clipboard()->setPixmap(picture);
}
