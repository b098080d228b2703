// Drawing stored records on a spectrum plot: the curves, the axis ranges, the hand-over to the
// peak marking of the current record, and the overlays other panels ask for.
#include "ui/plots/SpectrumPlotter.h"

#include "app/ConfigManager.h"
#include "processing/RecordColor.h"
#include "processing/SpectrumNormalization.h"
#include "records/RecordQuantity.h"
#include "records/ShownQuantity.h"
#include "ui/plots/PlotMath.h"
#include "ui/plots/SpectrumPlotterHost.h"
#include "ui/plots/VisualizePanel.h"
#include "app/WorkbenchCodes.h"

#include "ui/plots/QcpInclude.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <cmath>
#include <limits>

namespace {
// The intensity ranges of the fixed scale mode: wide for spectrometers beyond 16 bits.
constexpr double WideRangeLow = -20000.0;
constexpr double WideRangeHigh = 300000.0;
constexpr double NarrowRangeLow = -10000.0;
constexpr double NarrowRangeHigh = 70000.0;
// The x range when a record gives none.
constexpr double DefaultXMax = 4096.0;
// The graph property that names an overlay.
constexpr char OverlayProperty[] = "overlay";

// A graph told its keys are sorted draws them in array order: a file whose x runs downward (an
// FT-IR or Raman SPC, a wavenumber axis of ascending wavelengths) would fold into one vertical
// line. Only such arrays pay for the graph's own sort.
bool keysAscending(const QVector<double> &x)
{
    return std::is_sorted(x.cbegin(), x.cend());
}

// A record curve with more points than a screen has pixel columns many times over (a file at the
// import's point cap holds millions) is not copied into the plot's data: building that copy alone
// held the window several hundred milliseconds. The curve keeps the record's arrays (shared, not
// copied) and holds as drawn data, for the visible key range, the first, lowest, highest and last
// point of each pixel column, which is the picture the full data draw on screen. Ranges, readouts
// and copies come from the full arrays.
constexpr int SampledAbove = 200000;

class SampledRecordCurve : public QCPGraph
{
public:
    // What a sampled curve knows of its arrays: the arrays (shared), their order and value
    // range, and the points it draws for the range and width it last drew.
    struct Picture
    {
        QVector<double> x, y;
        bool descending = false;
        double valueLow = 0.0, valueHigh = -1.0;
        QCPRange range;
        int columns = 0;
        QVector<QCPGraphData> drawn;
    };

    SampledRecordCurve(QCPAxis *keyAxis, QCPAxis *valueAxis)
        : QCPGraph(keyAxis, valueAxis)
    {
    }

    Picture picture() const
    {
        Picture p{fullX, fullY, descending, valueLow, valueHigh, drawnFor.range, drawnFor.columns, {}};
        p.drawn.reserve(mDataContainer->size());
        for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it)
            p.drawn.append(*it);
        return p;
    }

    // Takes the arrays as the curve's points; false (nothing kept) when they are too few to be
    // drawn per column or their keys are not finite and monotonic, and the caller sets them whole.
    // Arrays a curve of the redraw under way drew already (the very same arrays, still held by
    // that curve's picture, so no other can stand at their place) take its picture unscanned.
    bool setPoints(const QVector<double> &x, const QVector<double> &y, const QList<Picture> *kept = nullptr)
    {
        fullX.clear();
        fullY.clear();
        const int n = x.size();
        if (n <= SampledAbove || y.size() != n)
            return false;
        for (const Picture &p : kept ? *kept : QList<Picture>()) {
            if (p.x.constData() != x.constData() || p.y.constData() != y.constData() || p.x.size() != n
                || p.y.size() != n)
                continue;
            fullX = x;
            fullY = y;
            descending = p.descending;
            valueLow = p.valueLow;
            valueHigh = p.valueHigh;
            drawnFor.range = p.range;
            drawnFor.columns = p.columns;
            mDataContainer->set(p.drawn, true);
            mSelection = QCPDataSelection();
            return true;
        }
        const bool down = x.first() > x.last();
        double lo = qInf(), hi = -qInf();
        for (int i = 0; i < n; ++i) {
            if (!std::isfinite(x[i]) || (i > 0 && (down ? x[i] > x[i - 1] : x[i] < x[i - 1])))
                return false;
            if (std::isfinite(y[i])) {
                lo = std::min(lo, y[i]);
                hi = std::max(hi, y[i]);
            }
        }
        fullX = x;
        fullY = y;
        descending = down;
        valueLow = lo;
        valueHigh = hi;
        drawnFor = DrawnFor();
        // The first drawing picks the points of its columns; until then the ends stand for them.
        mDataContainer->set(QVector<QCPGraphData>{QCPGraphData(keyAt(0), valueAt(0)),
                                                  QCPGraphData(keyAt(n - 1), valueAt(n - 1))},
                            true);
        mSelection = QCPDataSelection();
        return true;
    }
    bool sampled() const { return !fullX.isEmpty(); }
    int pointCount() const { return fullX.size(); }
    // The point at ascending position p.
    double keyAt(int p) const { return fullX[descending ? fullX.size() - 1 - p : p]; }
    double valueAt(int p) const { return fullY[descending ? fullY.size() - 1 - p : p]; }
    // The first ascending position whose key is not below key (after: above it).
    int positionOf(double key, bool after) const
    {
        int lo = 0, hi = fullX.size();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (after ? keyAt(mid) <= key : keyAt(mid) < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    QCPRange getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain) const override
    {
        if (!sampled())
            return QCPGraph::getKeyRange(foundRange, inSignDomain);
        const int n = fullX.size();
        int first = 0, last = n - 1;
        if (inSignDomain == QCP::sdPositive)
            first = positionOf(0.0, true);
        else if (inSignDomain == QCP::sdNegative)
            last = positionOf(0.0, false) - 1;
        foundRange = first <= last;
        return foundRange ? QCPRange(keyAt(first), keyAt(last)) : QCPRange();
    }

    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain, const QCPRange &inKeyRange) const override
    {
        if (!sampled())
            return QCPGraph::getValueRange(foundRange, inSignDomain, inKeyRange);
        const bool wholeKeys = inKeyRange == QCPRange();
        if (wholeKeys && inSignDomain == QCP::sdBoth) {
            foundRange = valueLow <= valueHigh;
            return foundRange ? QCPRange(valueLow, valueHigh) : QCPRange();
        }
        const int from = wholeKeys ? 0 : positionOf(inKeyRange.lower, false);
        const int to = wholeKeys ? fullX.size() : positionOf(inKeyRange.upper, true);
        double lo = qInf(), hi = -qInf();
        for (int p = from; p < to; ++p) {
            const double v = valueAt(p);
            if (!std::isfinite(v) || (inSignDomain == QCP::sdPositive && v <= 0)
                || (inSignDomain == QCP::sdNegative && v >= 0))
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        foundRange = lo <= hi;
        return foundRange ? QCPRange(lo, hi) : QCPRange();
    }

    // Holds as drawn data the first, lowest, highest and last point of each of the columns the
    // range is cut into (a column holding a gap keeps its first gap), and the nearest point
    // outside each end so the line runs to the edges.
    void sampleColumns(const QCPRange &range, int columns)
    {
        QVector<QCPGraphData> drawn;
        const int n = fullX.size();
        const int from = std::max(0, positionOf(range.lower, false) - 1);
        const int to = std::min(n, positionOf(range.upper, true) + 1);
        const double perKey = columns / (range.size() > 0 ? range.size() : 1.0);
        drawn.reserve(std::min(to - from, 5 * columns + 2));
        const double *xs = fullX.constData();
        const double *ys = fullY.constData();
        // Walks the data in their own order; a descending record is walked backwards.
        const int step = descending ? -1 : 1;
        const auto index = [&](int p) { return descending ? n - 1 - p : p; };
        int column = std::numeric_limits<int>::min();
        int firstI = -1, lowI = -1, highI = -1, lastI = -1, gapI = -1;
        double low = 0.0, high = 0.0;
        const auto flush = [&] {
            if (firstI < 0)
                return;
            int picked[5];
            int count = 0;
            for (int i : {firstI, lowI, highI, lastI, gapI})
                if (i >= 0)
                    picked[count++] = i;
            // In ascending key order. Five at most: sorted in place, as std::sort's inlined
            // sixteen-element insertion step on a five-element array draws a false bounds warning
            // from GCC 12.
            for (int a = 1; a < count; ++a)
                for (int b = a; b > 0 && picked[b - 1] > picked[b]; --b)
                    std::swap(picked[b - 1], picked[b]);
            if (descending)
                std::reverse(picked, picked + count);
            for (int k = 0; k < count; ++k)
                if (k == 0 || picked[k] != picked[k - 1])
                    drawn.append(QCPGraphData(xs[picked[k]], ys[picked[k]]));
            firstI = lowI = highI = lastI = gapI = -1;
        };
        const int end = index(to - 1) + step;
        for (int i = index(from); i != end; i += step) {
            const double key = xs[i];
            // Points outside the range stand alone.
            int c;
            if (key < range.lower)
                c = -1 - (i - index(from)) * step;
            else if (key > range.upper)
                c = columns + 1 + (i - index(from)) * step;
            else
                c = std::min(columns - 1, int((key - range.lower) * perKey));
            if (c != column) {
                flush();
                column = c;
                firstI = i;
            }
            lastI = i;
            const double v = ys[i];
            if (!std::isfinite(v)) {
                if (gapI < 0)
                    gapI = i;
                continue;
            }
            if (lowI < 0 || v < low) {
                lowI = i;
                low = v;
            }
            if (highI < 0 || v > high) {
                highI = i;
                high = v;
            }
        }
        flush();
        mDataContainer->set(drawn, true);
        // A selected curve stays selected as a whole.
        if (!mSelection.isEmpty())
            mSelection = QCPDataSelection(mDataContainer->dataRange());
    }

protected:
    void draw(QCPPainter *painter) override
    {
        if (sampled()) {
            const QCPRange range = mKeyAxis->range();
            const int columns = std::max(1, mKeyAxis->axisRect()->width());
            if (!(drawnFor.range == range) || drawnFor.columns != columns) {
                sampleColumns(range, columns);
                drawnFor.range = range;
                drawnFor.columns = columns;
            }
            // Several points a column draw a stroke from the lowest to the highest value in each:
            // smoothing its edges shows nothing more and cost each such curve some 30 ms a redraw,
            // so every record of millions of points open slowed each import's redraw. A range
            // zoomed in to fewer points keeps its smooth lines.
            setAntialiased(mDataContainer->size() <= 2 * columns);
        }
        QCPGraph::draw(painter);
    }

private:
    struct DrawnFor
    {
        QCPRange range;
        int columns = 0;
    } drawnFor;
    QVector<double> fullX;
    QVector<double> fullY;
    bool descending = false;
    double valueLow = 0.0;
    double valueHigh = -1.0;
};

// The pictures of the sampled curves of the plot plotSpectra draws afresh, for the time of that
// redraw (on the window's thread): a record at the point cap drawn again from the same arrays is
// not scanned again. Each open record of 13 million points cost the window a scan and a sampling
// at every redraw, so an import with four such records open held it for seconds.
const QList<SampledRecordCurve::Picture> *keptPictures = nullptr;

class KeptPictures
{
public:
    explicit KeptPictures(QCustomPlot *plot)
    {
        for (int g = 0; g < plot->graphCount(); ++g) {
            const auto *curve = dynamic_cast<const SampledRecordCurve *>(plot->graph(g));
            if (curve && curve->sampled())
                pictures << curve->picture();
        }
        keptPictures = &pictures;
    }
    ~KeptPictures() { keptPictures = nullptr; }
    KeptPictures(const KeptPictures &) = delete;
    KeptPictures &operator=(const KeptPictures &) = delete;

private:
    QList<SampledRecordCurve::Picture> pictures;
};

// Clears the plotting flag on every way out.
class PlottingGuard
{
public:
    explicit PlottingGuard(bool &flag)
        : flag(flag)
    {
        flag = true;
    }
    ~PlottingGuard() { flag = false; }

private:
    bool &flag;
};
} // namespace

SpectrumPlotterHost::~SpectrumPlotterHost() = default;

QCustomPlot *SpectrumPlotterHost::currentPlot()
{
    VisualizePanel *panel = currentPlotPanel();
    return panel ? panel->plotterCanvas() : nullptr;
}

VisualizePanel *SpectrumPlotterHost::currentPlotPanel() const
{
    return nullptr;
}

bool SpectrumPlotterHost::liveRawShown() const
{
    return false;
}

bool SpectrumPlotterHost::liveDarkSubtractedShown() const
{
    return false;
}

bool SpectrumPlotterHost::overlaysRecords() const
{
    return false;
}

QList<QUuid> SpectrumPlotterHost::checkedRecordIds() const
{
    return {};
}

QUuid SpectrumPlotterHost::peakMarkedRecord(const QList<QUuid> &) const
{
    return QUuid();
}

bool SpectrumPlotterHost::shownQuantity(int, ListQuantity *) const
{
    return false;
}

void SpectrumPlotterHost::quantityDrawn(QCustomPlot *, const ListQuantity &)
{
}

SpectrumPlotter::SpectrumPlotter(DataSource *store, SpectrumPlotterHost *host, QObject *parent)
    : QObject(parent)
    , axisTicker(new QCPAxisTicker)
    , store(store)
    , host(host)
{
    // The live curves are named as the device panel named them; the program's language is set
    // before any plot exists, so the names are translated once.
    liveNames.live = QCoreApplication::translate("DevicePanel", QT_TRANSLATE_NOOP("DevicePanel", "采集图谱"));
    liveNames.raw = QCoreApplication::translate("DevicePanel", QT_TRANSLATE_NOOP("DevicePanel", "采集图谱-原始谱图"));
    liveNames.darkSubtracted =
        QCoreApplication::translate("DevicePanel", QT_TRANSLATE_NOOP("DevicePanel", "采集图谱-扣暗谱图"));
    liveNames.dark = DataSource::tr("采集图谱-暗光谱");
    if (!store)
        return;
    connect(store, &DataSource::recordRemoved, this, &SpectrumPlotter::recordRemoved);
    connect(store, &DataSource::recordChanged, this, &SpectrumPlotter::recordChanged);
    connect(store, &DataSource::recordAppended, this, &SpectrumPlotter::recordAppended);
    connect(store, &DataSource::cleared, this, &SpectrumPlotter::storeCleared);
    // A frame of the new mode may be marked again.
    connect(store, &DataSource::lastAcquisitionChanged, this, [this] { liveMarksHeld = false; });
}

SpectrumPlotter::~SpectrumPlotter() = default;

void SpectrumPlotter::setDisplayMode(int displayMode)
{
    mode = displayMode;
}

int SpectrumPlotter::displayMode() const
{
    return mode;
}

void SpectrumPlotter::setFollowNewRecords(bool follow)
{
    followNew = follow;
}

QCPGraph *SpectrumPlotter::addRecordCurve(QCustomPlot *plot, const QVector<double> &x, const QVector<double> &y,
                                          const QPen &pen, const QString &name, const QUuid &id)
{
    auto *graph = new SampledRecordCurve(plot->xAxis, plot->yAxis);
    if (!graph->setPoints(x, y, keptPictures))
        graph->setData(x, y, keysAscending(x));
    graph->setPen(pen);
    graph->setName(name);
    if (!id.isNull())
        graph->setProperty("id", id);
    return graph;
}

QCPGraph *SpectrumPlotter::recordGraph(QCustomPlot *plot, const QUuid &id)
{
    if (!plot || id.isNull())
        return nullptr;
    for (int g = 0; g < plot->graphCount(); ++g) {
        if (plot->graph(g)->property("id").toUuid() == id)
            return plot->graph(g);
    }
    return nullptr;
}

bool SpectrumPlotter::viewQuantity(int kind, ListQuantity *axis) const
{
    if (!host || !store || !host->shownQuantity(store->resolveKind(kind), axis))
        return false;
    if (standingIn) {
        axis->unit = SpectrumFileHeader::YUnit(standInUnit);
        axis->word = standInWord;
    }
    return true;
}

bool SpectrumPlotter::shownOnAxis(const SpectrumRecord &record, int kind, const ListQuantity &list,
                                  QVector<double> &y) const
{
    ListQuantity axis;
    if (!viewQuantity(kind, &axis))
        return true;
    return shownOn(record, axis, list, y);
}

bool SpectrumPlotter::shownOn(const SpectrumRecord &record, const ListQuantity &axis, const ListQuantity &list,
                              QVector<double> &y) const
{
    // The shift slots of a record measured without excitation hold its wavelengths.
    if (store->xAxisType() == XAXIS_RAMAN_SHIFT && !ShownQuantity::hasRamanShifts(record))
        return false;
    return ShownQuantity::drawnOn(list, axis, y);
}

bool SpectrumPlotter::shownOnAxis(const SpectrumRecord &record, int kind, QVector<double> &y) const
{
    ListQuantity axis;
    if (!viewQuantity(kind, &axis))
        return true;
    // The records' quantities are read again only when a record's unit text or origin changed:
    // the live frames ask for every checked record each frame.
    static const QString idKey = QString::fromLatin1(RecordKey::Id);
    static const QString unitKey = QString::fromLatin1(RecordKey::YUnit);
    static const QString fileKey = QString::fromLatin1(RecordKey::ImportedFilePath);
    const int resolved = store->resolveKind(kind);
    const QString text = record.value(unitKey).toString();
    const bool imported = !record.value(fileKey).toString().isEmpty();
    const QUuid id = record.value(idKey).toUuid();
    auto kept = keptQuantities.find(id);
    if (kept == keptQuantities.end() || kept->text != text || kept->imported != imported || kept->kind != resolved) {
        // A list that names no quantity is as read: on the intensity axis, with the counts.
        static const ListQuantity unnamed{SpectrumFileHeader::YUnit::Arbitrary, QString()};
        const ListQuantity q = RecordQuantity::ofList(record, resolved, unnamed);
        kept = keptQuantities.insert(id, KeptQuantity{text, imported, resolved, int(q.unit), q.word});
    }
    ListQuantity list;
    list.unit = SpectrumFileHeader::YUnit(kept->unit);
    list.word = kept->word;
    return shownOn(record, axis, list, y);
}

bool SpectrumPlotter::shownCurve(int i, int kind, QVector<double> &x, QVector<double> &y) const
{
    x.clear();
    y.clear();
    if (!store || i < 0 || i >= store->count() || !store->xAxisKnown())
        return false;
    QVector<double> values = store->yDataAt(i, kind);
    if (!shownOnAxis(store->recordAt(i), kind, values))
        return false;
    x = store->xAxisAt(i, kind);
    y = std::move(values);
    return true;
}

bool SpectrumPlotter::drawRecord(QCustomPlot *plot, const QUuid &id, QCPGraph *into)
{
    const int i = store->indexOfId(id);
    if (i < 0 || !store->xAxisKnown())
        return false;
    QVector<double> x;
    QVector<double> y;
    if (!shownCurve(i, mode, x, y)) {
        // A record whose list the view cannot show leaves the plot (the record stays).
        if (into && plot)
            plot->removeGraph(into);
        return false;
    }
    applyDisplayNormalization(x, y);
    const SpectrumRecord &record = store->recordAt(i);
    const QPen pen(variantToColor(record.value(RecordKey::PlotColor)));
    const QString name = record.value(RecordKey::Name).toString();
    if (into) {
        setCurvePoints(into, x, y);
        into->setPen(pen);
        into->setName(name);
    } else {
        addRecordCurve(plot, x, y, pen, name, id);
    }
    return true;
}

QCPGraph *SpectrumPlotter::liveCurve(QCustomPlot *plot, const QCPGraph *besides) const
{
    // The device panel draws its live curve as an overlay of that name; the plotter's own
    // drawing of the live record carries its id.
    const QString liveNames[] = {DataSource::tr("采集图谱"), QCoreApplication::translate("DevicePanel", "采集图谱")};
    // In the dark-subtracted view its legend says the dark is taken off; its overlay name stays.
    for (int g = 0; g < plot->graphCount(); ++g) {
        QCPGraph *graph = plot->graph(g);
        if (graph == besides)
            continue;
        const QString overlayName = graph->property(OverlayProperty).toString();
        for (const QString &live : liveNames)
            if (graph->name() == live || overlayName == live)
                return graph;
    }
    return recordGraph(plot, host ? host->liveRecordId() : QUuid());
}

QCPGraph *SpectrumPlotter::markClippedPixels(QCustomPlot *plot, const QVector<int> &pixels)
{
    static const QString name = QStringLiteral("clipped");
    if (!plot)
        return nullptr;
    QCPGraph *live = pixels.isEmpty() || !store || store->isEmpty() ? nullptr : liveCurve(plot, nullptr);
    if (!live || !store->xAxisKnown()) {
        // Marks of an earlier frame go at once too.
        if (removeOverlay(plot, name))
            plot->replot(QCustomPlot::rpQueuedReplot);
        return nullptr;
    }
    // A pixel of the frame stands where the acquisition axis puts it, in every view (the
    // processed view may show its own grid).
    const int liveAt = liveIndex();
    if (liveAt < 0)
        return nullptr;
    const QVector<double> axis = store->xAxisAt(liveAt, DISPLAY_RAW);
    QVector<double> x, y;
    // The live frame was drawn already (its own layer replotted): the marks must be drawn with it,
    // not wait for the next full redraw.
    struct Redraw
    {
        QCustomPlot *plot;
        ~Redraw() { plot->replot(QCustomPlot::rpQueuedReplot); }
    } redraw{plot};
    const bool anyPoint = !live->data()->isEmpty();
    const double firstKey = anyPoint ? live->data()->constBegin()->key : 0.0;
    const double lastKey = anyPoint ? (live->data()->constEnd() - 1)->key : 0.0;
    for (int i : pixels) {
        if (i < 0 || i >= axis.size() || !anyPoint)
            continue;
        // A pixel outside the drawn curve (a processed view cut to a range) has no place on it.
        if (axis[i] < firstKey || axis[i] > lastKey)
            continue;
        // The curve's own value at the pixel, as drawn (normalised, resampled or not).
        auto it = live->data()->findBegin(axis[i], false);
        if (it == live->data()->constEnd())
            continue;
        x << it->key;
        y << it->value;
    }
    if (x.isEmpty()) {
        removeOverlay(plot, name);
        return nullptr;
    }
    QCPGraph *mark = setOverlay(plot, name, x, y, QPen(Qt::red), DataSource::tr("饱和像素"));
    mark->setLineStyle(QCPGraph::lsNone);
    mark->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCross, QPen(Qt::red, 1.5), QBrush(), 9));
    return mark;
}

int SpectrumPlotter::liveIndex() const
{
    return store ? store->liveIndex() : -1;
}

bool SpectrumPlotter::liveRecordShown() const
{
    const int live = liveIndex();
    return live >= 0 && (!host || store->recordAt(live).value(RecordKey::Id).toUuid() == host->liveRecordId());
}

void SpectrumPlotter::markLiveClipping(QCustomPlot *plot)
{
    markClippedPixels(plot, liveRecordShown() ? store->lastClippedPixels() : QVector<int>());
}

void SpectrumPlotter::leaveRunningMode(const QList<QCustomPlot *> &plots)
{
    for (QCustomPlot *plot : plots)
        removePeakMarks(plot);
    liveMarksHeld = true;
}

bool SpectrumPlotter::removePeakMarks(QCustomPlot *plot)
{
    QCPLayer *marks = plot ? plot->layer("marks") : nullptr;
    if (!marks)
        return false;
    bool removed = false;
    for (int i = plot->itemCount() - 1; i >= 0; --i) {
        if (plot->item(i)->layer() == marks) {
            plot->removeItem(i);
            removed = true;
        }
    }
    if (removed)
        plot->replot(QCustomPlot::rpQueuedReplot);
    return removed;
}

SpectrumPlotter::LiveShape SpectrumPlotter::liveShape(int kind) const
{
    LiveShape shape;
    shape.kind = store->resolveKind(kind);
    const SpectrumArraySet &live = store->arraysOf(liveIndex());
    const bool acquisitionAxes = shape.kind == DISPLAY_RAW || shape.kind == DISPLAY_DARK_SUBTRACTED;
    shape.pixels = (acquisitionAxes ? live.wavelengths : live.processedWavelengths).size();
    shape.quantity = acquisitionAxes ? 0 : store->lastQuantity();
    shape.unit = store->xAxisType();
    return shape;
}

namespace {
// The layer the live curves are drawn on, above the records' main layer.
constexpr char LiveLayerName[] = "live";
// The layer of the checked records drawn with the live curves, between the two.
constexpr char LiveRecordsLayerName[] = "liveRecords";
} // namespace

bool SpectrumPlotter::followLiveShape(QCustomPlot *plot, int kind, bool rescaled)
{
    if (!plot || !liveRecordShown() || !store->xAxisKnown())
        return false;
    const int liveAt = liveIndex();
    const LiveShape shape = liveShape(kind);
    if (shape.pixels == 0)
        return false;
    const auto known = shownLiveShapes.constFind(plot);
    const bool same = known != shownLiveShapes.constEnd() && *known == shape;
    shownLiveShapes.insert(plot, shape);
    if (same || rescaled)
        return false;

    const SpectrumArraySet &live = store->arraysOf(liveAt);
    const bool acquisitionAxes = shape.kind == DISPLAY_RAW || shape.kind == DISPLAY_DARK_SUBTRACTED;
    const QVector<double> &w = acquisitionAxes ? live.wavelengths : live.processedWavelengths;
    const QVector<double> &r = acquisitionAxes ? live.ramanShifts : live.processedRamanShifts;
    QVector<double> y = store->yDataAt(liveAt, shape.kind);
    // Fitted to the curve as drawn.
    if (!shownOnAxis(store->recordAt(liveAt), shape.kind, y))
        return false;
    applyDisplayNormalization(w, y);
    // The records checked beside the live curve are drawn in its quantity on their own layer:
    // a fit over the whole x axis takes their values in too, so none lies off the axis.
    if (const QCPLayer *records = plot->layer(LiveRecordsLayerName)) {
        for (int g = 0; g < plot->graphCount(); ++g) {
            const QCPGraph *graph = plot->graph(g);
            if (graph->layer() != records)
                continue;
            for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
                y.append(it->value);
        }
    }
    // Only finite values can be fitted to.
    y.erase(std::remove_if(y.begin(), y.end(), [](double v) { return !std::isfinite(v); }), y.end());

    ConfigManager *settings = ConfigManager::getInstance();
    PlotMath::AxisRangeInput in;
    in.unit = shape.unit;
    in.scaleMode = host ? host->currentPlotScaleMode() : SCALE_MAXIMUM;
    in.wideRange = host && host->wideRangeDevice();
    in.xMin = settings->getXAxisMin();
    in.xMax = settings->getXAxisMax();
    in.xAuto = settings->getXAxisAutoRange();
    in.yMin = settings->getYAxisMin();
    in.yMax = settings->getYAxisMax();
    in.yAuto = settings->getYAxisAutoRange();
    PlotMath::AxisRanges ranges = PlotMath::applyAxisRanges(in, w, r, y);
    if (in.scaleMode == SCALE_MAXIMUM && shape.quantity != 0) {
        // The fixed range is one of counts: a computed quantity is fitted instead.
        PlotMath::AxisRangeInput fit = in;
        fit.scaleMode = SCALE_FIT;
        fit.xAuto = true;
        fit.yAuto = true;
        const PlotMath::AxisRanges fitted = PlotMath::applyAxisRanges(fit, w, r, y);
        ranges.setY = fitted.setY;
        ranges.yLower = fitted.yLower;
        ranges.yUpper = fitted.yUpper;
    }
    bool changed = false;
    if (ranges.setX && std::isfinite(ranges.xLower) && std::isfinite(ranges.xUpper) && ranges.xLower < ranges.xUpper) {
        plot->xAxis->setRange(ranges.xLower, ranges.xUpper);
        changed = true;
    }
    if (ranges.setY && std::isfinite(ranges.yLower) && std::isfinite(ranges.yUpper)) {
        // A flat curve (a frame that holds nothing yet) still gets an axis it lies inside, and
        // the next frame of its kind is fitted again.
        double lower = ranges.yLower, upper = ranges.yUpper;
        if (!(lower < upper)) {
            lower -= 1.0;
            upper += 1.0;
            shownLiveShapes.remove(plot);
        }
        plot->yAxis->setRange(lower, upper);
        changed = true;
    }
    return changed;
}

bool SpectrumPlotter::liveDark(QVector<double> &x, QVector<double> &y) const
{
    const int liveAt = liveIndex();
    if (liveAt < 0 || !store->xAxisKnown())
        return false;
    // What the view took off the raw spectrum. The record's own dark slot is not always that: in
    // spectrometer-only and transmission mode it holds the reference slot, while the frame's
    // stored dark is what was subtracted.
    const QVector<double> &raw = store->arraysOf(liveAt).rawSpectra;
    const QVector<double> &left = store->arraysOf(liveAt).darkSubtractedSpectra;
    const QVector<double> axis = store->xAxisAt(liveAt, DISPLAY_DARK_SUBTRACTED);
    if (raw.size() != left.size() || axis.size() != raw.size())
        return false;
    QVector<double> counts;
    if (!shownOnAxis(store->recordAt(liveAt), DISPLAY_DARK_SUBTRACTED, ListQuantity(), counts))
        return false;
    y.resize(raw.size());
    for (int i = 0; i < raw.size(); ++i)
        y[i] = raw[i] - left[i];
    if (std::all_of(y.constBegin(), y.constEnd(), [](double v) { return v == 0.0; }))
        return false;
    x = axis;
    applyDisplayNormalization(x, y);
    return true;
}

QCPGraph *SpectrumPlotter::showLiveDark(QCustomPlot *plot)
{
    QVector<double> x;
    QVector<double> y;
    if (!plot || !liveDark(x, y))
        return nullptr;
    // The overlay keeps its name; its legend says it is the dark, and the live curve beside it
    // says the dark is taken off it.
    QCPGraph *dark = setOverlay(plot, DataSource::tr("采集图谱-暗光谱"), x, y, QPen(Qt::darkGray), DataSource::tr("暗光谱"));
    const QString suffix = QStringLiteral("-") + DataSource::tr("暗光谱");
    QCPGraph *live = liveCurve(plot, dark);
    if (live && live != dark && !live->name().endsWith(suffix))
        live->setName(live->name() + suffix);
    return dark;
}

// ---- the live acquisition ----------------------------------------------------------------------

namespace {

// Whether a record curve's arrays are those it was last drawn from: the same shared arrays, or
// (an axis or a normalisation made anew for the frame) equal values.
bool sameArrays(const QVector<double> &a, const QVector<double> &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || std::equal(a.cbegin(), a.cend(), b.cbegin()));
}

// Rewrites the graph's points in place when their count stays (the container keeps its memory);
// overlays come in any order of x and are sorted, record curves whose x ascend are taken as they are.
void writeCurve(QCPGraph *graph, const QVector<double> &x, const QVector<double> &y, bool sorted)
{
    const QSharedPointer<QCPGraphDataContainer> data = graph->data();
    if (data->size() != x.size()) {
        graph->setData(x, y, sorted);
        return;
    }
    auto point = data->begin();
    for (int i = 0; i < x.size(); ++i, ++point) {
        point->key = x[i];
        point->value = y[i];
    }
    if (!sorted && !std::is_sorted(data->constBegin(), data->constEnd(), qcpLessThanSortKey<QCPGraphData>))
        data->sort();
}
} // namespace

void SpectrumPlotter::addLiveCurve(QVector<double> x, QVector<double> y, const QColor &colour, const QString &name,
                                   const QUuid &id)
{
    if (x.size() != y.size())
        return;
    applyDisplayNormalization(x, y, normalizeLive);
    wantedLive.append(LiveCurve{x, y, colour, name, id, QString()});
}

namespace {
// The plot's buffered layer of this name, made directly above the main layer when it has none.
QCPLayer *bufferedLayerAboveMain(QCustomPlot *plot, const char *name)
{
    QCPLayer *layer = plot->layer(name);
    if (!layer) {
        plot->addLayer(name, plot->layer("main"), QCustomPlot::limAbove);
        layer = plot->layer(name);
        layer->setMode(QCPLayer::lmBuffered);
    }
    return layer;
}
} // namespace

QCPLayer *SpectrumPlotter::liveLayer(QCustomPlot *plot)
{
    // Looked up by name only when the plot changes: a name made from text costs a block a frame.
    if (plot != livePlot || !shownLiveLayer)
        shownLiveLayer = bufferedLayerAboveMain(plot, LiveLayerName);
    return shownLiveLayer;
}

QCPLayer *SpectrumPlotter::liveRecordsLayer(QCustomPlot *plot)
{
    // Made after the live layer, so directly above the main layer it lies below the live one.
    liveLayer(plot);
    if (plot != livePlot || !shownRecordsLayer)
        shownRecordsLayer = bufferedLayerAboveMain(plot, LiveRecordsLayerName);
    return shownRecordsLayer;
}

bool SpectrumPlotter::liveCurvesShown(QCustomPlot *plot) const
{
    if (plot != livePlot || !shownLiveLayer || !shownRecordsLayer || plot->graphCount() != wantedLive.size()
        || liveGraphs.size() != wantedLive.size())
        return false;
    for (int k = 0; k < wantedLive.size(); ++k) {
        const QCPGraph *graph = plot->graph(k);
        const QString shown = wantedLive[k].legend.isEmpty() ? wantedLive[k].name : wantedLive[k].legend;
        const QCPLayer *layer = wantedLive[k].id.isNull() ? shownLiveLayer : shownRecordsLayer;
        if (graph != liveGraphs[k] || graph->layer() != layer || graph->name() != shown
            || liveIds[k] != wantedLive[k].id)
            return false;
    }
    return true;
}

void SpectrumPlotter::showAcquisition(QCustomPlot *plot, int displayMode)
{
    if (!plot || !store)
        return;
    wantedLive.clear();
    // The live frame is shown in its mode's quantity, and whatever is shown beside it; a title
    // that named the files' quantity goes back to it.
    const bool stoodIn = standingIn;
    standingIn = false;
    normalizeLive = ConfigManager::getInstance()->getDisplayNormalization();
    // Per record, not as lists: this runs on every live frame.
    const bool axisKnown = store->xAxisKnown();
    if (host && host->overlaysRecords()) {
        const QUuid live = host->liveRecordId();
        const QList<QUuid> checked = host->checkedRecordIds();
        // The keys made once: a key made from its text allocates at every look-up, three per
        // record a frame.
        static const QString idKey = QString::fromLatin1(RecordKey::Id);
        static const QString colourKey = QString::fromLatin1(RecordKey::PlotColor);
        static const QString nameKey = QString::fromLatin1(RecordKey::Name);
        // The store's index of each record, kept from frame to frame and found again in one pass
        // when the store moved one (looking each checked record up on its own cost the square of
        // their count every frame).
        const auto indexOf = [&](const QUuid &id) {
            for (bool rebuilt = false;; rebuilt = true) {
                const int i = liveRecordIndexes.value(id, -1);
                if (i >= 0 && i < store->count() && store->recordAt(i).value(idKey).toUuid() == id)
                    return i;
                if (rebuilt)
                    return -1;
                liveRecordIndexes.clear();
                liveRecordIndexes.reserve(store->count());
                for (int k = store->count() - 1; k >= 0; --k)
                    liveRecordIndexes.insert(store->recordAt(k).value(idKey).toUuid(), k);
            }
        };
        for (const QUuid &id : checked) {
            if (id == live) {
                const int liveAt = liveIndex();
                if (liveAt < 0)
                    continue;
                const SpectrumArraySet &live = store->arraysOf(liveAt);
                const QVector<double> shifts = live.ramanShifts;
                // Counts, shown where the view shows counts.
                QVector<double> raw = live.rawSpectra;
                if (host->liveRawShown() && shownOnAxis(store->recordAt(liveAt), -1, ListQuantity(), raw))
                    addLiveCurve(shifts, raw, Qt::darkRed, liveNames.raw);
                QVector<double> left = live.darkSubtractedSpectra;
                if (host->liveDarkSubtractedShown() && shownOnAxis(store->recordAt(liveAt), -1, ListQuantity(), left))
                    addLiveCurve(shifts, left, Qt::darkGreen, liveNames.darkSubtracted);
                continue;
            }
            const int i = axisKnown ? indexOf(id) : -1;
            QVector<double> x, y;
            if (i >= 0 && shownCurve(i, -1, x, y))
                addLiveCurve(x, y, store->recordAt(i).value(colourKey).value<QColor>(),
                             store->recordAt(i).value(nameKey).toString(), id);
        }
    }
    QVector<double> liveX, liveY;
    const int liveAt = liveIndex();
    if (axisKnown && liveAt >= 0 && shownCurve(liveAt, -1, liveX, liveY))
        addLiveCurve(liveX, liveY, store->recordAt(liveAt).value(RecordKey::PlotColor).value<QColor>(), liveNames.live);
    // The dark-subtracted view shows the dark it took off beside what is left.
    if (displayMode == DISPLAY_DARK_SUBTRACTED) {
        QVector<double> x;
        if (liveDark(x, darkY)) {
            // The dark keeps its overlay name and is called the dark; the live curve beside it
            // says the dark is taken off it.
            const QString dark = DataSource::tr("暗光谱");
            for (LiveCurve &curve : wantedLive)
                if (curve.id.isNull() && curve.name == liveNames.live)
                    curve.legend = curve.name + QStringLiteral("-") + dark;
            wantedLive.append(LiveCurve{x, darkY, Qt::darkGray, liveNames.dark, QUuid(), dark});
        }
    }

    if (host) {
        host->resetCurrentPlotItems();
        ListQuantity view;
        if (stoodIn && host->shownQuantity(store->resolveKind(displayMode), &view))
            host->quantityDrawn(plot, view);
    }
    const bool inPlace = liveCurvesShown(plot);
    if (!inPlace) {
        plot->clearGraphs();
        QCPLayer *layer = liveLayer(plot);
        QCPLayer *recordsLayer = liveRecordsLayer(plot);
        livePlot = plot;
        liveGraphs.clear();
        liveColours.clear();
        liveIds.clear();
        liveWrittenX.clear();
        liveWrittenY.clear();
        for (const LiveCurve &curve : qAsConst(wantedLive)) {
            QCPGraph *graph = plot->addGraph();
            graph->setLayer(curve.id.isNull() ? layer : recordsLayer);
            graph->setName(curve.legend.isEmpty() ? curve.name : curve.legend);
            if (curve.id.isNull())
                graph->setProperty(OverlayProperty, curve.name);
            else
                graph->setProperty("id", curve.id);
            liveGraphs.append(graph);
            liveColours.append(QColor());
            liveIds.append(curve.id);
            liveWrittenX.append(QVector<double>());
            liveWrittenY.append(QVector<double>());
        }
    }
    bool restyled = false;
    bool recordsChanged = false;
    for (int k = 0; k < wantedLive.size(); ++k) {
        const LiveCurve &curve = wantedLive[k];
        if (curve.id.isNull()) {
            writeCurve(liveGraphs[k], curve.x, curve.y, false);
        } else if (!inPlace || !sameArrays(curve.x, liveWrittenX[k]) || !sameArrays(curve.y, liveWrittenY[k])) {
            // A record's curve is written (and its layer drawn) only when it changed.
            writeCurve(liveGraphs[k], curve.x, curve.y, keysAscending(curve.x));
            liveWrittenX[k] = curve.x;
            liveWrittenY[k] = curve.y;
            recordsChanged = true;
        }
        if (liveColours[k] != curve.colour || !liveColours[k].isValid()) {
            liveGraphs[k]->setPen(QPen(curve.colour));
            liveColours[k] = curve.colour;
            restyled = true;
        }
    }
    // Release the frame's arrays, so the store's next frame writes into unshared memory.
    wantedLive.clear();
    // New axes redraw the whole plot, as a new pen does.
    if (followLiveShape(plot, displayMode, false))
        restyled = true;
    markLiveClipping(plot);
    // A new pen shows in the legend too. Otherwise only the live layer changed: a layer that was
    // just made, or graphs or items added or removed, leave the plot's buffers invalid, and the
    // layer's replot then redraws the whole plot by itself.
    if (restyled) {
        plot->replot(QCustomPlot::rpRefreshHint);
        return;
    }
    if (recordsChanged)
        liveRecordsLayer(plot)->replot();
    replotLive(plot);
}

namespace {
// Whether the plot's paint buffers wait for a full redraw, which a layer's replot then does at
// once (the plot keeps the question to itself).
struct PlotBuffers : QCustomPlot
{
    static bool invalidated(QCustomPlot *plot)
    {
        bool (QCustomPlot::*ask)() = &PlotBuffers::hasInvalidatedPaintBuffers;
        return (plot->*ask)();
    }
};
} // namespace

void SpectrumPlotter::replotLive(QCustomPlot *plot)
{
    // About one refresh of a 60 Hz screen: drawing more often shows nothing more. A plot whose
    // buffers are invalid (items or layers changed) is redrawn whole at once, as before.
    constexpr qint64 RefreshMs = 16;
    if (!liveDrawn.isValid() || liveDrawn.elapsed() >= RefreshMs || PlotBuffers::invalidated(plot)) {
        if (liveRedraw)
            liveRedraw->stop();
        pendingLivePlot = nullptr;
        liveDrawn.start();
        liveLayer(plot)->replot();
        return;
    }
    pendingLivePlot = plot;
    if (!liveRedraw) {
        liveRedraw = new QTimer(this);
        liveRedraw->setSingleShot(true);
        connect(liveRedraw, &QTimer::timeout, this, [this] {
            QCustomPlot *pending = pendingLivePlot;
            pendingLivePlot = nullptr;
            if (!pending)
                return;
            liveDrawn.start();
            liveLayer(pending)->replot();
        });
    }
    if (!liveRedraw->isActive())
        liveRedraw->start(int(std::max<qint64>(1, RefreshMs - liveDrawn.elapsed())));
}

void SpectrumPlotter::plotSpectra(QCustomPlot *plot, const QList<QUuid> &ids, bool rescale)
{
    if (plotting || !plot || !store)
        return;
    PlottingGuard guard(plotting);

    const KeptPictures kept(plot);
    plot->clearGraphs();
    if (host)
        host->resetCurrentPlotItems();
    shownPlot = plot;
    shownIds = ids;

    if (ids.isEmpty()) {
        standingIn = false;
        ListQuantity view;
        if (host && host->shownQuantity(store->resolveKind(mode), &view))
            host->quantityDrawn(plot, view);
        plot->replot(QCustomPlot::rpRefreshHint);
        return;
    }

    standingIn = false;
    ListQuantity shown;
    const bool stated = host && host->shownQuantity(store->resolveKind(mode), &shown);
    if (stated) {
        // Files read in are shown as they are while nothing of the view's quantity is.
        static const ListQuantity unnamed{SpectrumFileHeader::YUnit::Arbitrary, QString()};
        int fileRecord = -1;
        bool viewShown = false;
        for (const QUuid &id : ids) {
            const int i = store->indexOfId(id);
            if (i < 0 || store->yDataAt(i, mode).isEmpty())
                continue;
            QVector<double> y = store->yDataAt(i, mode);
            if (shownOnAxis(store->recordAt(i), mode, y)) {
                viewShown = true;
                break;
            }
            if (fileRecord < 0 && !store->recordAt(i).value(RecordKey::ImportedFilePath).toString().isEmpty())
                fileRecord = i;
        }
        if (!viewShown && fileRecord >= 0) {
            shown = RecordQuantity::ofList(store->recordAt(fileRecord), store->resolveKind(mode), unnamed);
            standingIn = true;
            standInUnit = int(shown.unit);
            standInWord = shown.word;
        }
    }
    // The curves as drawn, by store index (empty for a record the view does not show): the axes
    // are fitted to them and the peaks marked on them.
    QVector<QVector<double>> xLists(store->count());
    QVector<QVector<double>> yLists(store->count());
    for (const QUuid &id : ids) {
        const int i = store->indexOfId(id);
        if (i >= 0)
            shownCurve(i, mode, xLists[i], yLists[i]);
    }
    const QUuid liveId = host ? host->liveRecordId() : QUuid();
    // The intensity axis follows what is drawn: a plot that shows another quantity than the one
    // it showed is fitted anew, and the fixed range of the maximum scale mode, a count range, is
    // for counts only.
    const bool rescaleAsked = rescale;
    const bool counts = !stated || ShownQuantity::sameAxis(shown, ListQuantity());
    if (stated) {
        const QString key = QString::number(int(shown.unit)) + QLatin1Char('|') + shown.word;
        const auto drawnBefore = drawnQuantities.constFind(plot);
        if (drawnBefore == drawnQuantities.constEnd() ? !counts : *drawnBefore != key)
            rescale = true;
        drawnQuantities.insert(plot, key);
    }

    for (const QUuid &id : ids) {
        const int liveAt = !liveId.isNull() && id == liveId ? liveIndex() : -1;
        if (liveAt >= 0) {
            // The live acquisition's two switches, always against its Raman shifts: counts.
            const QVector<double> &shifts = store->arraysOf(liveAt).ramanShifts;
            const SpectrumRecord &live = store->recordAt(liveAt);
            QVector<double> raw = store->arraysOf(liveAt).rawSpectra;
            if (host->liveRawShown() && shownOnAxis(live, mode, ListQuantity(), raw)) {
                applyDisplayNormalization(shifts, raw);
                addRecordCurve(plot, shifts, raw, QPen(Qt::darkRed), DataSource::tr("采集图谱-原始谱图"));
            }
            QVector<double> left = store->arraysOf(liveAt).darkSubtractedSpectra;
            if (host->liveDarkSubtractedShown() && shownOnAxis(live, mode, ListQuantity(), left)) {
                applyDisplayNormalization(shifts, left);
                addRecordCurve(plot, shifts, left, QPen(Qt::darkGreen), DataSource::tr("采集图谱-扣暗谱图"));
            }
        }
        drawRecord(plot, id, nullptr);
        if (!liveId.isNull() && id == liveId && store->resolveKind(mode) == DISPLAY_DARK_SUBTRACTED)
            showLiveDark(plot);
    }

    if (rescale) {
        // The axes come from the first record drawn, else (none drawn) from the first record.
        int first = -1;
        for (bool drawnOnly : {true, false}) {
            for (const QUuid &id : ids) {
                const int i = store->indexOfId(id);
                if (i >= 0 && store->arraysOf(i).processedRamanShifts.size() > 1 && (!drawnOnly || !yLists.at(i).isEmpty())) {
                    first = i;
                    break;
                }
            }
            if (first >= 0)
                break;
        }
        if (first >= 0) {
            ConfigManager *settings = ConfigManager::getInstance();
            double xLow = 0.0;
            double xHigh = DefaultXMax;
            const QVector<double> xs = first < xLists.size() ? xLists.at(first) : QVector<double>();
            switch (settings->getXAxisType()) {
            case 0: {
                const int n = store->arraysOf(first).rawSpectra.size();
                xHigh = n > 1 ? n - 1 : DefaultXMax;
                break;
            }
            case 1:
            case 2:
                if (!xs.isEmpty()) {
                    xLow = xs.first();
                    xHigh = xs.last();
                }
                break;
            case 3:
                // The wavenumber axis descends along the samples.
                if (!xs.isEmpty()) {
                    xLow = xs.last();
                    xHigh = xs.first();
                }
                break;
            default:
                break;
            }

            const int scaleMode = host ? host->currentPlotScaleMode() : 1;
            if (scaleMode == 1 && !counts) {
                // Fitted, over the whole x axis as the maximum mode shows it.
                double lo = 0.0;
                double hi = 0.0;
                computeYRange(ids, 0.0, 0.0, lo, hi);
                const double margin = (hi - lo) * 0.1;
                plot->yAxis->setRange(lo - margin, hi + margin);
                plot->xAxis->setRange(xLow, xHigh);
            } else if (scaleMode == 1) {
                const bool wide = host && host->wideRangeDevice();
                plot->yAxis->setRange(wide ? WideRangeLow : NarrowRangeLow, wide ? WideRangeHigh : NarrowRangeHigh);
                plot->xAxis->setRange(xLow, xHigh);
            } else if (scaleMode == 2 || scaleMode == 3) {
                const bool xAuto = settings->getXAxisAutoRange();
                if (xAuto) {
                    const double margin = (xHigh - xLow) * 0.05;
                    plot->xAxis->setRange(xLow - margin, xHigh + margin);
                } else {
                    plot->xAxis->setRange(settings->getXAxisMin(), settings->getXAxisMax());
                }
                if (settings->getYAxisAutoRange()) {
                    double lo = 0.0;
                    double hi = 0.0;
                    const double xFrom = xAuto ? 0.0 : plot->xAxis->range().lower;
                    const double xTo = xAuto ? 0.0 : plot->xAxis->range().upper;
                    computeYRange(ids, xFrom, xTo, lo, hi);
                    const double margin = (hi - lo) * 0.1;
                    plot->yAxis->setRange(lo - margin, hi + margin);
                } else {
                    plot->yAxis->setRange(settings->getYAxisMin(), settings->getYAxisMax());
                }
            }
        }
    }

    if (!liveId.isNull() && ids.contains(liveId)) {
        // A new kind of live frame is fitted as the live frames are, unless the caller fitted it.
        followLiveShape(plot, mode, rescaleAsked);
        markLiveClipping(plot);
    }

    if (host) {
        QUuid markId = host->peakMarkedRecord(ids);
        if (liveMarksHeld && markId == liveId)
            markId = QUuid();
        const int i = markId.isNull() ? -1 : store->indexOfId(markId);
        if (i >= 0 && i < xLists.size() && i < yLists.size() && !yLists.at(i).isEmpty()) {
            if (QCustomPlot *markPlot = host->currentPlot())
                markPeaks(markPlot, xLists.at(i), yLists.at(i), true);
        }
    }

    if (stated)
        host->quantityDrawn(plot, shown);
    plot->xAxis->setTickLabelRotation(0);
    plot->xAxis->setTicker(axisTicker);
    plot->replot(QCustomPlot::rpRefreshHint);
    plotting = false;
    if (host)
        host->startFillPeakTimer();
}

void SpectrumPlotter::computeYRange(const QList<QUuid> &ids, double xFrom, double xTo, double &lo, double &hi)
{
    lo = 999999.0;
    hi = 0.0;
    if (!store)
        return;
    const bool bounded = xFrom != xTo;
    for (const QUuid &id : ids) {
        QVector<double> x;
        QVector<double> y;
        // Only the curves drawn, in the quantity drawn.
        if (!shownCurve(store->indexOfId(id), mode, x, y))
            continue;
        applyDisplayNormalization(x, y);
        for (int k = 0; k < y.size(); ++k) {
            const double v = y.at(k);
            if (!std::isfinite(v))
                continue;
            if (bounded) {
                // A point without an x value cannot be placed inside the range.
                if (k >= x.size())
                    continue;
                if ((xFrom > 0 && xFrom > x.at(k)) || (xTo > 0 && xTo < x.at(k)))
                    continue;
            }
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    const double d = (hi - lo) / 8.0;
    if (d == 0.0) {
        lo -= 1.0;
        hi += 1.0;
    } else if (d < 0.0) {
        hi = hi > 65535.0 ? 250000.0 : 60000.0;
        lo = -1000.0;
    } else {
        lo -= d;
        hi += d;
    }
}

void SpectrumPlotter::clearPlot(QCustomPlot *plot)
{
    if (!plot)
        return;
    plot->clearGraphs();
    if (host)
        host->resetCurrentPlotItems();
    if (plot == shownPlot)
        shownIds.clear();
    plot->replot(QCustomPlot::rpRefreshHint);
}

// ---- the store's signals ---------------------------------------------------------------------

void SpectrumPlotter::recordRemoved(const QUuid &id)
{
    keptQuantities.remove(id);
    shownIds.removeAll(id);
    if (QCPGraph *graph = recordGraph(shownPlot, id)) {
        shownPlot->removeGraph(graph);
        shownPlot->replot(QCustomPlot::rpQueuedReplot);
    }
}

void SpectrumPlotter::recordChanged(const QUuid &id)
{
    if (plotting)
        return;
    if (QCPGraph *graph = recordGraph(shownPlot, id)) {
        drawRecord(shownPlot, id, graph);
        shownPlot->replot(QCustomPlot::rpQueuedReplot);
    }
}

void SpectrumPlotter::recordAppended(const QUuid &id)
{
    if (!followNew || !shownPlot || plotting || shownIds.contains(id))
        return;
    if (drawRecord(shownPlot, id, nullptr)) {
        shownIds.append(id);
        shownPlot->replot(QCustomPlot::rpQueuedReplot);
    }
}

void SpectrumPlotter::storeCleared()
{
    keptQuantities.clear();
    if (!shownPlot)
        return;
    bool removed = false;
    for (int g = shownPlot->graphCount() - 1; g >= 0; --g) {
        if (!shownPlot->graph(g)->property("id").toUuid().isNull()) {
            shownPlot->removeGraph(g);
            removed = true;
        }
    }
    shownIds.clear();
    if (removed)
        shownPlot->replot(QCustomPlot::rpQueuedReplot);
}

// ---- overlays --------------------------------------------------------------------------------

QCPGraph *SpectrumPlotter::overlay(QCustomPlot *plot, const QString &name) const
{
    if (!plot)
        return nullptr;
    for (int g = 0; g < plot->graphCount(); ++g) {
        QCPGraph *graph = plot->graph(g);
        if (graph->property(OverlayProperty).toString() == name && !name.isEmpty())
            return graph;
    }
    return nullptr;
}

QCPGraph *SpectrumPlotter::setOverlay(QCustomPlot *plot, const QString &name, const QVector<double> &x,
                                      const QVector<double> &y, const QPen &pen)
{
    QCPGraph *graph = setOverlay(plot, name, x, y);
    if (graph)
        graph->setPen(pen);
    return graph;
}

QCPGraph *SpectrumPlotter::setOverlay(QCustomPlot *plot, const QString &name, const QVector<double> &x,
                                      const QVector<double> &y, const QPen &pen, const QString &legend)
{
    QCPGraph *graph = setOverlay(plot, name, x, y, pen);
    if (graph)
        graph->setName(legend);
    return graph;
}

QCPGraph *SpectrumPlotter::setOverlay(QCustomPlot *plot, const QString &name, const QVector<double> &x,
                                      const QVector<double> &y, const PlotStyle::Curve &style)
{
    QCPGraph *graph = setOverlay(plot, name, x, y);
    if (!graph)
        return nullptr;
    if (style.colour.isValid())
        graph->setPen(PlotStyle::curvePen(style.colour));
    graph->setScatterStyle(style.pointShape != 0
                               ? QCPScatterStyle(QCPScatterStyle::ScatterShape(style.pointShape), style.pointSize)
                               : QCPScatterStyle());
    graph->setLineStyle(style.line ? QCPGraph::lsLine : QCPGraph::lsNone);
    if (style.name.isEmpty()) {
        graph->removeFromLegend();
    } else {
        graph->setName(style.name);
        graph->addToLegend();
    }
    return graph;
}

QCPGraph *SpectrumPlotter::setOverlay(QCustomPlot *plot, const QString &name, const QVector<double> &x,
                                      const QVector<double> &y, const QString &legend)
{
    QCPGraph *graph = setOverlay(plot, name, x, y);
    if (graph)
        graph->setName(legend);
    return graph;
}

QCPGraph *SpectrumPlotter::setOverlay(QCustomPlot *plot, const QString &name, const QVector<double> &x,
                                      const QVector<double> &y)
{
    if (!plot || name.isEmpty())
        return nullptr;
    QCPGraph *graph = overlay(plot, name);
    if (!graph) {
        graph = plot->addGraph();
        graph->setProperty(OverlayProperty, name);
    }
    // Overlays come in any order of x; the plot sorts them.
    graph->setData(x, y);
    graph->setName(name);
    return graph;
}

bool SpectrumPlotter::removeOverlay(QCustomPlot *plot, const QString &name)
{
    if (!plot)
        return false;
    bool removed = false;
    for (int g = plot->graphCount() - 1; g >= 0; --g) {
        const QString tag = plot->graph(g)->property(OverlayProperty).toString();
        if (!tag.isEmpty() && (name.isEmpty() || tag == name)) {
            plot->removeGraph(g);
            removed = true;
        }
    }
    return removed;
}

// ---- the plot the window shows -----------------------------------------------------------------

void SpectrumPlotter::setPlot(QCustomPlot *plot)
{
    givenPlot = plot;
}

QCustomPlot *SpectrumPlotter::plot() const
{
    return host ? host->currentPlot() : givenPlot.data();
}

bool SpectrumPlotter::hasPlot() const
{
    return plot() != nullptr;
}

void SpectrumPlotter::plotSpectra(const QList<QUuid> &ids, bool rescale)
{
    plotSpectra(plot(), ids, rescale);
}

void SpectrumPlotter::clearPlot()
{
    clearPlot(plot());
}

QVector<PeakRecord> SpectrumPlotter::markPeaks(const QVector<double> &x, const QVector<double> &y, bool fillTable)
{
    QCustomPlot *shown = plot();
    return shown ? markPeaks(shown, x, y, fillTable) : QVector<PeakRecord>();
}

void SpectrumPlotter::showAcquisition(int displayMode)
{
    showAcquisition(plot(), displayMode);
}

void SpectrumPlotter::followLiveAcquisition(std::function<bool(int *)> rule)
{
    liveFollow = std::move(rule);
    if (!store || liveFollowing)
        return;
    // Connected once, after the record tree's own connection: the tree has the live record's
    // item when the curves are drawn.
    liveFollowing = connect(store, &DataSource::liveAcquisitionCommitted, this, [this] {
        int displayMode = 0;
        if (liveFollow && liveFollow(&displayMode))
            showAcquisition(plot(), displayMode);
    });
}

void SpectrumPlotter::markClippedPixels(const QVector<int> &pixels)
{
    markClippedPixels(plot(), pixels);
}

bool SpectrumPlotter::setOverlay(const QString &name, const QVector<double> &x, const QVector<double> &y,
                                 const QPen &pen)
{
    return setOverlay(plot(), name, x, y, pen) != nullptr;
}

bool SpectrumPlotter::setOverlay(const QString &name, const QVector<double> &x, const QVector<double> &y,
                                 const QPen &pen, const QString &legend)
{
    return setOverlay(plot(), name, x, y, pen, legend) != nullptr;
}

bool SpectrumPlotter::setOverlay(const QString &name, const QVector<double> &x, const QVector<double> &y,
                                 const QString &legend)
{
    return setOverlay(plot(), name, x, y, legend) != nullptr;
}

bool SpectrumPlotter::clearOverlay(const QString &name)
{
    return removeOverlay(plot(), name);
}

void SpectrumPlotter::labelPeak(double x, double y, const QString &text, PlotStyle::PeakLabel style)
{
    if (QCustomPlot *shown = plot())
        PlotStyle::addPeakLabel(shown, x, y, text, style);
}

void SpectrumPlotter::setLegendVisible(bool visible)
{
    if (QCustomPlot *shown = plot())
        shown->legend->setVisible(visible);
}

void SpectrumPlotter::setXRange(double lower, double upper)
{
    if (QCustomPlot *shown = plot())
        shown->xAxis->setRange(lower, upper);
}

void SpectrumPlotter::setYRange(double lower, double upper)
{
    if (QCustomPlot *shown = plot())
        shown->yAxis->setRange(lower, upper);
}

bool SpectrumPlotter::xRange(double *lower, double *upper) const
{
    QCustomPlot *shown = plot();
    *lower = shown ? shown->xAxis->range().lower : 0.0;
    *upper = shown ? shown->xAxis->range().upper : 0.0;
    return shown != nullptr;
}

void SpectrumPlotter::rescaleAxes(bool onlyEnlarge)
{
    if (QCustomPlot *shown = plot())
        shown->rescaleAxes(onlyEnlarge);
}

void SpectrumPlotter::rescaleYAxis(bool onlyVisible)
{
    if (QCustomPlot *shown = plot())
        shown->yAxis->rescale(onlyVisible);
}

void SpectrumPlotter::replot()
{
    if (QCustomPlot *shown = plot())
        shown->replot(QCustomPlot::rpRefreshHint);
}

QPixmap SpectrumPlotter::picture() const
{
    QCustomPlot *shown = plot();
    return shown ? shown->grab() : QPixmap();
}

// ---- the points of a curve ---------------------------------------------------------------------

void SpectrumPlotter::curvePoints(const QCPGraph *graph, QVector<double> &x, QVector<double> &y)
{
    x.clear();
    y.clear();
    if (!graph)
        return;
    if (const auto *curve = dynamic_cast<const SampledRecordCurve *>(graph); curve && curve->sampled()) {
        const int n = curve->pointCount();
        x.resize(n);
        y.resize(n);
        for (int p = 0; p < n; ++p) {
            x[p] = curve->keyAt(p);
            y[p] = curve->valueAt(p);
        }
        return;
    }
    const QSharedPointer<QCPGraphDataContainer> data = graph->data();
    x.reserve(data->size());
    y.reserve(data->size());
    for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
        x.append(it->key);
        y.append(it->value);
    }
}

void SpectrumPlotter::setCurvePoints(QCPGraph *graph, const QVector<double> &x, const QVector<double> &y)
{
    if (!graph)
        return;
    auto *curve = dynamic_cast<SampledRecordCurve *>(graph);
    if (!curve || !curve->setPoints(x, y))
        graph->setData(x, y, keysAscending(x));
}

bool SpectrumPlotter::curvePointAt(const QCPGraph *graph, double key, double &pointKey, double &pointValue)
{
    const auto *curve = dynamic_cast<const SampledRecordCurve *>(graph);
    if (!curve || !curve->sampled())
        return false;
    // The nearest point by key, as a tracer on the whole data finds it.
    const int n = curve->pointCount();
    int p = curve->positionOf(key, false);
    if (p >= n)
        p = n - 1;
    else if (p > 0 && key - curve->keyAt(p - 1) < curve->keyAt(p) - key)
        p -= 1;
    pointKey = curve->keyAt(p);
    pointValue = curve->valueAt(p);
    return true;
}
