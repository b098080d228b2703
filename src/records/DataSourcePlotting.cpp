// Drawing stored records on a spectrum plot: the curves, the axis ranges and the hand-over to the
// peak marking of the current record.
#include "DataSource.h"

#include "ConfigManager.h"
#include "DataSourcePanel.h"
#include "RecordColor.h"
#include "RecordPageHost.h"
#include "SpectrumNormalization.h"

#include <qcustomplot.h>

#include <cmath>

namespace {
// The intensity ranges of the fixed scale mode: wide for spectrometers beyond 16 bits.
constexpr double WideRangeLow = -20000.0;
constexpr double WideRangeHigh = 300000.0;
constexpr double NarrowRangeLow = -10000.0;
constexpr double NarrowRangeHigh = 70000.0;
// The x range when a record gives none.
constexpr double DefaultXMax = 4096.0;

// Clears the plotting flag on every way out.
class PlottingGuard
{
public:
    // The flag is held by reference, so the guard must not outlive the variable it was given.
    explicit PlottingGuard(bool &flag)
        : flag(flag)
    {
        flag = true;
    }
    ~PlottingGuard() { flag = false; }

private:
    bool &flag;
};

void addCurve(QCustomPlot *plot, const QVector<double> &x, const QVector<double> &y, const QPen &pen,
              const QString &name)
{
    QCPGraph *graph = plot->addGraph();
    // True tells QCustomPlot that x already ascends, so it skips its own sort; callers have to
    // pass x in that order.
    graph->setData(x, y, true);
    graph->setPen(pen);
    graph->setName(name);
}
} // namespace

// Rebuilds the graphs from nothing: the old ones go, each id with data gets its curve, the ranges
// follow if rescale is true, and the current record's peaks are marked last. Stored curves, ranges
// and peak marks all address a record by the position indexOfId returns, so the per-record lists
// must keep the same order as records.
void DataSource::plotSpectra(QCustomPlot *plot, const QList<QUuid> &ids, bool rescale)
{
    // A call that arrives while another is still drawing is dropped, not queued, so a nested call
    // cannot clear the graphs the outer one is building.
    if (plotting || !plot)
        return;
    PlottingGuard guard(plotting);

    plot->clearGraphs();
    if (pageHost)
        pageHost->resetCurrentPlotItems();

    // With no ids the emptied plot is shown, and the axis settings and the fill timer are left
    // alone.
    if (ids.isEmpty()) {
        plot->replot(QCustomPlot::rpRefreshHint);
        return;
    }

    const QList<QVector<double>> xLists = getXAxisList(-1);
    const QList<QVector<double>> &yLists = getYDataList(-1);
    // Without a page host both the panel and the live id are null, which turns off the live curves
    // and the peak marking below.
    DataSourcePanel *panel = pageHost ? pageHost->recordPanel() : nullptr;
    const QUuid liveId = pageHost ? pageHost->liveRecordId() : QUuid();

    for (const QUuid &id : ids) {
        if (!liveId.isNull() && id == liveId && panel && !ramanShifts.isEmpty()) {
            // The live acquisition's two switches, always against its Raman shifts.
            const QVector<double> &shifts = ramanShifts.at(0);
            if (panel->isRawChecked() && !rawSpectra.isEmpty()) {
                // Normalization works on this copy, so the stored spectrum keeps its values.
                QVector<double> y = rawSpectra.at(0);
                applyDisplayNormalization(shifts, y);
                addCurve(plot, shifts, y, QPen(Qt::darkRed), tr("采集图谱-原始谱图"));
            }
            if (panel->isDarkSubtractedChecked() && !darkSubtractedSpectra.isEmpty()) {
                QVector<double> y = darkSubtractedSpectra.at(0);
                applyDisplayNormalization(shifts, y);
                addCurve(plot, shifts, y, QPen(Qt::darkGreen), tr("采集图谱-扣暗谱图"));
            }
        }
        // The live branch does not end the pass, so a live id that also has stored data gets its
        // stored curve as well.
        const int i = indexOfId(id);
        // Each list is checked by itself because its length is not tied to that of records here.
        // An unknown id or one without data is passed over and the remaining ids are still drawn.
        if (i < 0 || i >= processedRamanShifts.size() || i >= xLists.size() || i >= yLists.size())
            continue;
        QVector<double> x = xLists.at(i);
        QVector<double> y = yLists.at(i);
        applyDisplayNormalization(x, y);
        QCPGraph *graph = plot->addGraph();
        graph->setData(x, y, true);
        graph->setPen(QPen(variantToColor(records.at(i).value(RecordKey::PlotColor))));
        graph->setName(records.at(i).value(RecordKey::Name).toString());
        // The id ties the curve to its record; the live curves made by addCurve carry no such
        // property.
        graph->setProperty("id", id);
    }

    // The x range comes from the first id with at least two Raman shifts, not from the union of
    // all curves. If no id qualifies, both axes keep their ranges.
    if (rescale) {
        int first = -1;
        for (const QUuid &id : ids) {
            const int i = indexOfId(id);
            if (i >= 0 && i < processedRamanShifts.size() && processedRamanShifts.at(i).size() > 1) {
                first = i;
                break;
            }
        }
        if (first >= 0) {
            ConfigManager *store = ConfigManager::getInstance();
            double xLow = 0.0;
            double xHigh = DefaultXMax;
            const QVector<double> xs = first < xLists.size() ? xLists.at(first) : QVector<double>();
            switch (store->getXAxisType()) {
            case 0: {
                // Sample positions count from 0, so 2048 samples give a range of 0 to 2047; with
                // one sample or none the default end is used.
                const int n = first < rawSpectra.size() ? rawSpectra.at(first).size() : 0;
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

            // Without a host the fixed mode 1 applies. A mode other than 1, 2 or 3 changes neither
            // axis.
            const int scaleMode = pageHost ? pageHost->currentPlotScaleMode() : 1;
            if (scaleMode == 1) {
                const bool wide = pageHost && pageHost->wideRangeDevice();
                plot->yAxis->setRange(wide ? WideRangeLow : NarrowRangeLow, wide ? WideRangeHigh : NarrowRangeHigh);
                plot->xAxis->setRange(xLow, xHigh);
            } else if (scaleMode == 2 || scaleMode == 3) {
                const bool xAuto = store->getXAxisAutoRange();
                if (xAuto) {
                    // Five percent on each side: 200 to 3200 gives a margin of 150 and a range of
                    // 50 to 3350.
                    const double margin = (xHigh - xLow) * 0.05;
                    plot->xAxis->setRange(xLow - margin, xHigh + margin);
                } else {
                    plot->xAxis->setRange(store->getXAxisMin(), store->getXAxisMax());
                }
                if (store->getYAxisAutoRange()) {
                    double lo = 0.0;
                    double hi = 0.0;
                    // The x axis has to be set before this point, because a fixed x range limits
                    // which samples count for y. Two equal bounds, here 0 and 0, tell
                    // computeYRange to use the whole spectrum.
                    const double xFrom = xAuto ? 0.0 : plot->xAxis->range().lower;
                    const double xTo = xAuto ? 0.0 : plot->xAxis->range().upper;
                    computeYRange(ids, xFrom, xTo, lo, hi);
                    // This margin comes on top of the padding computeYRange has added: data from 0
                    // to 800 returns as -100 to 900 and is shown as -200 to 1000.
                    const double margin = (hi - lo) * 0.1;
                    plot->yAxis->setRange(lo - margin, hi + margin);
                } else {
                    plot->yAxis->setRange(store->getYAxisMin(), store->getYAxisMax());
                }
            }
        }
    }

    // The record whose peaks are marked: a current child names its record by id; a current
    // top-level item is marked when it is drawn, or when it is the only one drawn.
    if (panel && pageHost) {
        QUuid markId;
        if (panel->currentItemIsChild()) {
            markId = panel->getCurrentId();
        } else if (panel->hasCurrentItem()) {
            const QUuid current = panel->getCurrentId();
            if (ids.contains(current))
                markId = current;
            else if (ids.size() == 1)
                markId = ids.first();
        }
        const int i = markId.isNull() ? -1 : indexOfId(markId);
        if (i >= 0 && i < resampledSpectra.size() && i < xLists.size() && i < yLists.size()) {
            // The marks go to the host's current plot, which need not be the plot passed in.
            if (QCustomPlot *markPlot = pageHost->currentPlot())
                markPeaks(markPlot, xLists.at(i), yLists.at(i), true);
        }
    }

    plot->xAxis->setTickLabelRotation(0);
    plot->xAxis->setTicker(axisTicker);
    plot->replot(QCustomPlot::rpRefreshHint);
    // Cleared by hand ahead of the guard, so that a plotSpectra call made from within
    // startFillPeakTimer would not be turned away.
    plotting = false;
    if (pageHost)
        pageHost->startFillPeakTimer();
}

void DataSource::computeYRange(const QList<QUuid> &ids, double xFrom, double xTo, double &lo, double &hi)
{
    // The start values lie the wrong way round, so hi below lo later means that no sample was
    // counted. As hi starts at 0, the upper end is never negative.
    lo = 999999.0;
    hi = 0.0;
    const QList<QVector<double>> xLists = getXAxisList(-1);
    const QList<QVector<double>> &yLists = getYDataList(-1);
    const bool bounded = xFrom != xTo;
    for (const QUuid &id : ids) {
        const int i = indexOfId(id);
        if (i < 0 || i >= processedRamanShifts.size() || i >= xLists.size() || i >= yLists.size())
            continue;
        QVector<double> x = xLists.at(i);
        QVector<double> y = yLists.at(i);
        // The same normalization as in plotSpectra, so the range fits the curves as drawn.
        applyDisplayNormalization(x, y);
        for (int k = 0; k < y.size(); ++k) {
            const double v = y.at(k);
            // An infinite value would otherwise become lo or hi and leave no usable range.
            if (!std::isfinite(v))
                continue;
            if (bounded) {
                // A point without an x value cannot be placed inside the range.
                if (k >= x.size())
                    continue;
                // A bound at or below zero is not tested: with -50 to 3000 only samples beyond
                // 3000 are left out.
                if ((xFrom > 0 && xFrom > x.at(k)) || (xTo > 0 && xTo < x.at(k)))
                    continue;
            }
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    const double d = (hi - lo) / 8.0;
    // All counted samples are equal, so the range is opened by one each way: a constant 500 gives
    // 499 to 501.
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

// Does not look at the plotting flag, and leaves the axis ranges as they were.
void DataSource::clearPlot(QCustomPlot *plot)
{
    if (!plot)
        return;
    plot->clearGraphs();
    if (pageHost)
        pageHost->resetCurrentPlotItems();
    plot->replot(QCustomPlot::rpRefreshHint);
}
