#pragma once

#include "records/DataSource.h"
#include "ui/plots/PlotStyle.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVector>

#include <functional>

class QCPAxisTicker;
class QCPGraph;
class QCPLayer;
class QCustomPlot;
class QPen;
class QPixmap;
class SpectrumPlotterHost;
class QTimer;
struct ListQuantity;

// The one place that adds, styles and removes graphs on the spectrum plots. Records are drawn
// from the record store in the display mode the plotter is given (1 raw, 2 dark-subtracted,
// 3 processed, -1 the store's own provider, which is the window's mode); once drawn, the plotter
// follows the store's change signals: a removed record loses its curve, a changed record is drawn
// again in place (values, colour, name), and with followNewRecords an appended one is added.
// Curves that are not records (references, fits, search hits, previews) are overlays, asked for
// by name; a redraw of the records starts from an empty plot, so overlays are asked for again.
// GUI thread only.
class SpectrumPlotter : public QObject
{
    Q_OBJECT
public:
    // Follows the store's change signals; host may be null (nothing is marked or reset then).
    SpectrumPlotter(DataSource *store, SpectrumPlotterHost *host, QObject *parent = nullptr);
    ~SpectrumPlotter() override;

    // 1 raw, 2 dark-subtracted, 3 processed; -1 (the default) reads the store's display mode.
    void setDisplayMode(int mode);
    int displayMode() const;
    // Records appended to the store are drawn on the plot last drawn, after the ones shown.
    void setFollowNewRecords(bool follow);

    // Draws the records with these ids in list order (the live record's raw and dark-subtracted
    // curves too while their switches are on), rescales the axes on request by the setting
    // xaxis_type and the host's scale mode, then marks the peaks of the host's current record.
    // A call that arrives while another draws returns at once.
    void plotSpectra(QCustomPlot *plot, const QList<QUuid> &ids, bool rescale);
    // The intensity range of the records as displayed: finite values only, points outside
    // xFrom..xTo skipped when xFrom != xTo (a bound <= 0 is open), widened by an eighth of the span.
    // With no usable point: -1000 .. 60000 (250000 when hi > 65535).
    void computeYRange(const QList<QUuid> &ids, double xFrom, double xTo, double &lo, double &hi);
    // Removes every graph and the items of the current plot, then replots.
    void clearPlot(QCustomPlot *plot);

    // Marks the peaks of the shown spectrum on the plot and, with fillTable, measures each one and
    // hands the list to the peak table; returns the measured peaks.
    QVector<PeakRecord> markPeaks(QCustomPlot *plot, const QVector<double> &x, const QVector<double> &y,
                                  bool fillTable);
    // Centre and centroid of the peak on the data last marked: both flanks resampled every 0.1.
    void computePeakCentres(PeakRecord &peak);
    // The dominant peak of an acquisition for the box "动态标峰": centroid, full width at half
    // maximum and at 10 %, and the transform-limited pulse length
    // fs = 0.441 centroid^2 / (fwhm 1e-6 c). Nothing when the box is off or y is shorter than x.
    void computeFwhm(const QVector<double> &x, const QVector<double> &y);

    // ---- overlays ---------------------------------------------------------------------------
    // Adds (or, when one of this name exists on the plot, replaces the data and pen of) an
    // overlay curve; returns it. A record redraw removes overlays like every graph.
    QCPGraph *setOverlay(QCustomPlot *plot, const QString &name, const QVector<double> &x,
                         const QVector<double> &y, const QPen &pen);
    // The same under a legend text of its own; the name stays the key, so a search hit can
    // replace the one before whatever it is called.
    QCPGraph *setOverlay(QCustomPlot *plot, const QString &name, const QVector<double> &x,
                         const QVector<double> &y, const QPen &pen, const QString &legend);
    // The same, keeping the curve's pen (a new one gets the plot's default).
    QCPGraph *setOverlay(QCustomPlot *plot, const QString &name, const QVector<double> &x,
                         const QVector<double> &y);
    // The same under a legend text of its own.
    QCPGraph *setOverlay(QCustomPlot *plot, const QString &name, const QVector<double> &x,
                         const QVector<double> &y, const QString &legend);
    // The same in a curve style: its colour, its points, and its name as the legend text (an
    // empty name keeps the curve out of the legend). Overlays lie on the left-hand axis.
    QCPGraph *setOverlay(QCustomPlot *plot, const QString &name, const QVector<double> &x,
                         const QVector<double> &y, const PlotStyle::Curve &style);
    // The overlay of this name on the plot, null when none.
    QCPGraph *overlay(QCustomPlot *plot, const QString &name) const;
    // Removes the overlay of this name (every overlay when the name is empty); true when one went.
    bool removeOverlay(QCustomPlot *plot, const QString &name = QString());
    // The dark taken off the live acquisition (its raw minus its dark-subtracted intensities), as
    // an overlay of its own ("采集图谱-暗光谱", dark grey) on the dark-subtracted view's x axis:
    // there the dark itself is subtracted away, so the operator sees it only this way. Null (and
    // nothing drawn) when nothing was taken off or the arrays do not match the axis.
    QCPGraph *showLiveDark(QCustomPlot *plot);
    // The live curve's clipped pixels (indices of the frame), marked as red crosses on the curve
    // in an overlay of their own ("饱和像素"); no pixels remove the mark. Null when nothing is
    // marked. Every drawing of the live record marks the pixels its frame clipped (the store
    // keeps them with the frame), in each view, so the marks stay while their frame is shown.
    QCPGraph *markClippedPixels(QCustomPlot *plot, const QVector<int> &pixels);
    // Removes the peak marks (labels and lines) from the plot; true when there were any.
    bool removePeakMarks(QCustomPlot *plot);
    // The running mode changed: the peak marks of the mode left go from these plots, and the
    // live record, which still holds that mode's last frame, is not marked again until the next
    // frame is handed over.
    void leaveRunningMode(const QList<QCustomPlot *> &plots);

    // ---- the live acquisition ---------------------------------------------------------------
    // A live frame unlike the last one shown on its plot (another quantity, another pixel count
    // or axis unit, or the plot's first) is shown with the axes its scale mode gives it, as the
    // scale buttons would: the pixel axis spans the frame's pixels, and the maximum mode's fixed
    // intensity range is a count range, so a computed quantity (T %, A, R %, ...) has its
    // intensity axis fitted to it. Later frames of the same kind keep the operator's view.
    //
    // The curves shown after every acquired frame, in the window's display mode: with the record
    // page overlaying records, each checked record's curve (the live record's raw and
    // dark-subtracted curves instead of its own while their switches are on), then the live
    // curve "采集图谱" in the live record's colour, and in the dark-subtracted view the dark it took
    // off; every curve display-normalised. Every other graph and the plot's items go first, as
    // for any redraw. While the same curves are shown again their data are rewritten in place on
    // a buffered layer of their own, and only that layer is replotted.
    void showAcquisition(QCustomPlot *plot, int displayMode);
    // From now on every live record the store commits is shown as showAcquisition shows it, on
    // the plot the window shows, in the display mode the rule gives; a rule answering false
    // leaves that frame undrawn. An empty rule stops following.
    void followLiveAcquisition(std::function<bool(int *displayMode)> rule);

    // ---- the plot the window shows ------------------------------------------------------------
    // Panels and the window's pages ask for curves, labels and ranges on the plot the window shows
    // by these calls, which name no plot: they draw on the host's current plot (a plotter without
    // a host: on the plot given to setPlot). Each does nothing while there is no plot.
    void setPlot(QCustomPlot *plot);
    QCustomPlot *plot() const;
    bool hasPlot() const;
    void plotSpectra(const QList<QUuid> &ids, bool rescale);
    void clearPlot();
    QVector<PeakRecord> markPeaks(const QVector<double> &x, const QVector<double> &y, bool fillTable);
    void showAcquisition(int displayMode);
    void markClippedPixels(const QVector<int> &pixels);
    // An overlay curve by name, as setOverlay above; false when nothing was drawn.
    bool setOverlay(const QString &name, const QVector<double> &x, const QVector<double> &y, const QPen &pen);
    bool setOverlay(const QString &name, const QVector<double> &x, const QVector<double> &y, const QPen &pen,
                    const QString &legend);
    bool setOverlay(const QString &name, const QVector<double> &x, const QVector<double> &y,
                    const QString &legend);
    // Removes the overlay of this name (every overlay when the name is empty); true when one went.
    bool clearOverlay(const QString &name = QString());
    // A peak's label, as PlotStyle::addPeakLabel draws it.
    void labelPeak(double x, double y, const QString &text, PlotStyle::PeakLabel style);
    void setLegendVisible(bool visible);
    void setXRange(double lower, double upper);
    void setYRange(double lower, double upper);
    // The x range in view; false (and both 0) while there is no plot.
    bool xRange(double *lower, double *upper) const;
    // Fits the axes to the curves (onlyEnlarge: never narrows them).
    void rescaleAxes(bool onlyEnlarge = false);
    // Fits the intensity axis alone to the curves (onlyVisible: to the visible ones).
    void rescaleYAxis(bool onlyVisible);
    void replot();
    // The plot as shown on screen; null while there is none.
    QPixmap picture() const;

    // ---- the one style of the spectrum curves ------------------------------------------------
    // Adds a record curve: data sorted by x, pen, legend name and the record's id.
    static QCPGraph *addRecordCurve(QCustomPlot *plot, const QVector<double> &x, const QVector<double> &y,
                                    const QPen &pen, const QString &name, const QUuid &id = QUuid());
    // All the points of a curve in ascending key order. A record curve of many points draws, for
    // its visible range, the first, lowest, highest and last point of each pixel column; these are
    // the record's points, not the ones drawn.
    static void curvePoints(const QCPGraph *graph, QVector<double> &x, QVector<double> &y);
    // Replaces all the points of a curve (a record curve of many points is drawn per column again).
    static void setCurvePoints(QCPGraph *graph, const QVector<double> &x, const QVector<double> &y);
    // The point of the record nearest to key on a curve drawn per column; false for any other
    // curve, whose drawn data are all its points.
    static bool curvePointAt(const QCPGraph *graph, double key, double &pointKey, double &pointValue);
    // The graph of the record with this id on the plot, null when it is not drawn there.
    static QCPGraph *recordGraph(QCustomPlot *plot, const QUuid &id);

    // Set while the record plotting redraws.
    bool plotting = false;
    // The x-axis ticker every record plot uses.
    QSharedPointer<QCPAxisTicker> axisTicker;
    // The data last given to markPeaks.
    QVector<double> markedX;
    QVector<double> markedY;

private:
    // A curve of the live acquisition as the next frame wants it.
    struct LiveCurve
    {
        QVector<double> x;
        QVector<double> y;
        QColor colour;
        QString name;
        QUuid id;
        // What its legend says, when other than its name.
        QString legend;
    };
    void addLiveCurve(QVector<double> x, QVector<double> y, const QColor &colour, const QString &name,
                      const QUuid &id = QUuid());
    // The dark taken off the live acquisition on the dark-subtracted view's axis; false when
    // nothing was taken off or the arrays do not match the axis.
    bool liveDark(QVector<double> &x, QVector<double> &y) const;
    // True when the plot holds exactly the graphs of the last live frame, in the wanted order.
    bool liveCurvesShown(QCustomPlot *plot) const;
    // The layer of the live curves on this plot, made (buffered, above the main layer) on first use.
    QCPLayer *liveLayer(QCustomPlot *plot);
    // The layer of the checked records' curves shown beside the live ones (buffered, between the
    // main layer and the live one): a frame redraws only the live layer, so the records' curves
    // cost a frame nothing until one of them changes.
    QCPLayer *liveRecordsLayer(QCustomPlot *plot);
    // Draws the live layer of the plot, at most once a screen refresh: frames that come faster
    // have their curves drawn when the refresh period ends (the last frame's).
    void replotLive(QCustomPlot *plot);
    QElapsedTimer liveDrawn;
    QTimer *liveRedraw = nullptr;
    QPointer<QCustomPlot> pendingLivePlot;
    // The live spectrum's curve on the plot (other than besides), null when none is drawn.
    QCPGraph *liveCurve(QCustomPlot *plot, const QCPGraph *besides) const;
    // What a shown live frame is, for telling a new kind of frame from the next of the same.
    struct LiveShape
    {
        int kind = 0;
        int quantity = 0;
        int pixels = 0;
        int unit = -1;
        bool operator==(const LiveShape &o) const
        {
            return kind == o.kind && quantity == o.quantity && pixels == o.pixels && unit == o.unit;
        }
    };
    LiveShape liveShape(int kind) const;
    // Sets the axes of a new kind of live frame on the plot (kind: the view's data kind); with
    // rescaled the caller has just set them itself, and the shape is only noted.
    // True when it set them.
    bool followLiveShape(QCustomPlot *plot, int kind, bool rescaled);
    QHash<const QCustomPlot *, LiveShape> shownLiveShapes;
    // The quantity of files read in that the record plot draws in place of the view's, while
    // none of its records can be shown in the view's and some were read from files: the first
    // such record's (a measurement is always shown in its mode's quantity).
    bool standingIn = false;
    int standInUnit = 0;
    QString standInWord;
    // The quantity each plot's records were last drawn in ("unit|word").
    QHash<const QCustomPlot *, QString> drawnQuantities;
    // Set by a change of running mode until the next frame.
    bool liveMarksHeld = false;
    // Which committed live records are drawn, and in which display mode (empty: none).
    std::function<bool(int *)> liveFollow;
    QMetaObject::Connection liveFollowing;
    // The store's live record is record 0, holding the frame last handed over.
    bool liveRecordFirst() const;
    // Marks the clipped pixels of the live frame on the plot (removes stale marks when none).
    void markLiveClipping(QCustomPlot *plot);
    void recordRemoved(const QUuid &id);
    void recordChanged(const QUuid &id);
    void recordAppended(const QUuid &id);
    void storeCleared();
    bool drawRecord(QCustomPlot *plot, const QUuid &id, QCPGraph *into);
    // Record i's curve in the view of this kind (-1: the store's display mode): its x values and
    // its list in the quantity the view's intensity axis shows (not normalised). False
    // when the view cannot show it: its list is of another quantity that cannot be computed
    // from it, or the axis is one of Raman shifts and the record has none.
    bool shownCurve(int i, int kind, QVector<double> &x, QVector<double> &y) const;
    // Whether a list of this quantity of the record can lie on the view's axis (y then holds
    // what is drawn, in the axis's quantity).
    bool shownOnAxis(const SpectrumRecord &record, int kind, const ListQuantity &list, QVector<double> &y) const;
    // The same for the record's own list of that kind.
    bool shownOnAxis(const SpectrumRecord &record, int kind, QVector<double> &y) const;
    // The same on an axis of this quantity.
    bool shownOn(const SpectrumRecord &record, const ListQuantity &axis, const ListQuantity &list,
                 QVector<double> &y) const;
    // The quantity the view of this kind shows (the files' while they stand in); false for a
    // host of no stated quantity.
    bool viewQuantity(int kind, ListQuantity *axis) const;
    // The quantity of each record's list as last read, with what it was read from.
    struct KeptQuantity
    {
        QString text;
        bool imported = false;
        int kind = 0;
        int unit = 0;
        QString word;
    };
    mutable QHash<QUuid, KeptQuantity> keptQuantities;

    QPointer<DataSource> store;
    SpectrumPlotterHost *host;
    // The plot of a plotter without a host.
    QPointer<QCustomPlot> givenPlot;
    int mode = -1;
    bool followNew = false;
    // The plot and the records last drawn, which the store's signals keep up to date.
    QPointer<QCustomPlot> shownPlot;
    QList<QUuid> shownIds;
    // The curves the frame being drawn wants, and the graphs and colours of the last live frame
    // (their capacity kept from frame to frame).
    QVector<LiveCurve> wantedLive;
    QPointer<QCustomPlot> livePlot;
    QVector<QCPGraph *> liveGraphs;
    QVector<QColor> liveColours;
    QVector<QUuid> liveIds;
    // The arrays each live graph was last written from (shared, not copied): a record curve whose
    // arrays are the same is not written again.
    QVector<QVector<double>> liveWrittenX;
    QVector<QVector<double>> liveWrittenY;
    QPointer<QCPLayer> shownLiveLayer;
    QPointer<QCPLayer> shownRecordsLayer;
    // The store index of each checked record drawn live, checked at every use.
    QHash<QUuid, int> liveRecordIndexes;
    QVector<double> darkY;
    // The display normalisation setting, read once per frame.
    bool normalizeLive = false;
    struct
    {
        QString live;
        QString raw;
        QString darkSubtracted;
        QString dark;
    } liveNames;
};
