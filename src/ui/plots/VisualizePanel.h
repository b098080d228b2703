#pragma once

#include <QPointer>
#include <QTabWidget>
#include <QUuid>
#include <QVector>

class PlotPanelHost;
class QPixmap;
class QPrinter;
class SpectrumPlotter;
class QCPItemStraightLine;
class QCPItemText;
class QCPItemTracer;
class QCPLayer;
class QCustomPlot;
class QMouseEvent;
class QRadioButton;
class QWheelEvent;

// A spectrum plot: the plot with the x-unit buttons under it, a tracer that follows the mouse on
// the selected curve, a marker line and value read-out at a click, snapping to the nearest peak,
// vertical dragging of a curve, highlighting of the selected record's curve, and copying of the
// data or the picture. The curves on the plot are the spectrum plotter's: records and overlays.
class VisualizePanel : public QTabWidget
{
    Q_OBJECT
public:
    explicit VisualizePanel(QWidget *parent = nullptr);

    // The window the panel reports to; without one the reports are skipped.
    void setHost(PlotPanelHost *host);
    PlotPanelHost *attachedHost() const { return host; }

    // Removes every item of the plot but the panel's own marker line, tracer and label, which come
    // back hidden. Own items already hidden are kept as they are: an untouched item leaves the
    // plot's paint buffers valid, so a live frame replots its own layer only.
    void resetItems();
    // Stores a chosen position, lists the values there and, with a mapping stage, rebuilds the map.
    void setSelectedX(double x, double y);
    void setGraphColor(QUuid id, const QColor &color);
    // Shows the marker line (the item named "line") through x.
    void setMarkerLine(double x);
    // The value of every curve nearest to x, listed in the point table.
    void listValuesAt(double x);
    // Shows the unit chosen elsewhere: its button checked (without a unit change) and the axis title.
    void showUnit(int unit);
    // Chooses a unit as the operator does, by clicking its button (a unit change follows).
    void chooseUnit(int unit);
    // The Raman-shift button is offered only in Raman mode.
    void setRamanShiftOffered(bool offered);
    // A plot showing the Raman shift goes to the wavelength.
    void leaveRamanShift();
    // "Pixel", "Wavelength(nm)", "Raman Shift(cm-1)", "Wave Number(cm-1)"; empty for other codes.
    static QString unitTitle(int unit);

    // ---- the plot, as the window's commands change and output it ----
    // The y-axis title; shown with the next replot.
    void setYAxisLabel(const QString &label);
    void setLegendVisible(bool on);
    // Whether the legend is asked for (it is drawn only while a curve is named in it).
    bool isLegendWanted() const { return legendWanted; }
    // Larger x to the left; shown with the next replot.
    void setXAxisReversed(bool on);
    void setXRange(double lower, double upper);
    void setYRange(double lower, double upper);
    // Draws the plot anew.
    void replot();
    // Repaints the plot from its layers, as after moving an item.
    void refresh();
    // The rainbow brush under every curve, its ends from the x axis as it is laid out now; replots.
    void fillRainbow();
    // A curve that is no record (the plotter's overlay of that name) with both axes fitted to it.
    void showPreviewCurve(SpectrumPlotter &plotter, const QString &name, const QVector<double> &x,
                          const QVector<double> &y);
    // The plot at its on-screen size, scale 1.
    QPixmap picture();
    // The plot as on screen on one page of the printer, scaled to the page, texts kept as text.
    // False when the printer cannot be painted on.
    bool printPage(QPrinter *printer);
    // The plot itself for the spectrum plotter, which draws the records, overlays and peak marks
    // on it; the window hands it to the plotter and to nobody else.
    QCustomPlot *plotterCanvas() { return customPlot; }

    // The x of the point last picked on the plot or stepped to in the peak list; -1 when none.
    double selectedPosition() const { return selectedX; }
    void selectPosition(double x) { selectedX = x; }
    // Forgets the picked point, as after the records change.
    void clearSelection()
    {
        selectedX = -1.0;
        selectedY = -1.0;
    }

Q_SIGNALS:
    void viewModeChange(int unit);
    void graphSelectedChange(QUuid id);

public Q_SLOTS:
    void selectShow();
    void setGraphSelected(QUuid id);
    void onMouseMove(QMouseEvent *event);
    void mouseReleaseEvent(QMouseEvent *event) override;
    void radioBtnToggled(bool checked);
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void copydata();
    void savepicture();

private:
    // Tests look at the marker, tracer and drag state through this probe.
    friend struct VisualizePanelProbe;

    QCustomPlot *customPlot = nullptr;
    // Whether the legend names a curve that has points (or an entry that is not a curve).
    bool legendNamesADrawnCurve() const;
    // Guarded: a page that clears the plot's items deletes them behind the panel's back.
    QPointer<QCPItemStraightLine> markerLine;
    QCPLayer *tracerLayer = nullptr;
    QPointer<QCPItemTracer> tracer;
    QPointer<QCPItemText> tracerLabel;

    double selectedX = -1.0;
    double selectedY = -1.0;

    // Whether the legend is asked for; it shows only with an entry in it.
    bool legendWanted = true;
    bool dragging = false;
    double dragStartY = 0.0;
    QVector<double> dragKeys;
    QVector<double> dragValues;
    // The unit buttons: "像素(Pixel)", "波长(nm)", "波数(cm-1)", "拉曼位移(cm-1)".
    QRadioButton *pixelButton = nullptr;
    QRadioButton *wavelengthButton = nullptr;
    QRadioButton *wavenumberButton = nullptr;
    QRadioButton *ramanShiftButton = nullptr;

    void createTracer();
    void createMarkerLine();
    void endDrag();

    PlotPanelHost *host = nullptr;
};
