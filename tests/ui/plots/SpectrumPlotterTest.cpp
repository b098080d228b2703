#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "SettingsSandbox.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/plots/SpectrumPlotterHost.h"
#include "ui/plots/PeakMarkingControls.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include "ui/plots/QcpInclude.h"

#include <QColor>
#include <QStringList>

#include <cmath>
#include <functional>
#include <memory>

namespace {
// The window side of the plotter: a bare plot, no record page.
class PlotterTestHost : public SpectrumPlotterHost
{
public:
    QCustomPlot *currentPlot() override { return &plot; }
    void resetCurrentPlotItems() override { plot.clearItems(); }
    int currentPlotScaleMode() const override { return 1; }
    QUuid liveRecordId() const override { return live; }
    bool wideRangeDevice() const override { return false; }
    void startFillPeakTimer() override {}
    PeakMarkingControls *peakControls() override { return nullptr; }

    QCustomPlot plot;
    QUuid live;
};

// Record k of a test: n points; wavelengths from 400 + k, processed wavelengths from 600 + k; raw
// values 1000 k + i, dark-subtracted 2000 k + i, processed 3000 k + i.
SpectrumArraySet arraysOf(int k, int n = 5)
{
    SpectrumArraySet a;
    for (int i = 0; i < n; ++i) {
        a.wavelengths << 400.0 + k + i;
        a.processedWavelengths << 600.0 + k + i;
        a.ramanShifts << 100.0 + i;
        a.processedRamanShifts << 100.0 + i;
        a.wavenumbers << 20000.0 - i;
        a.processedWavenumbers << 20000.0 - i;
        a.darkSpectra << 0.0;
        a.resampledDarkSpectra << 0.0;
        a.rawSpectra << 1000.0 * k + i;
        a.darkSubtractedSpectra << 2000.0 * k + i;
        a.resampledSpectra << 3000.0 * k + i;
        a.processedSpectra << 3000.0 * k + i;
    }
    return a;
}

SpectrumRecord recordOf(const QUuid &id, const QString &name, const QColor &colour)
{
    SpectrumRecord r;
    r[RecordKey::Id] = id;
    r[RecordKey::Name] = name;
    r[RecordKey::PlotColor] = colour;
    return r;
}

class SpectrumPlotterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("plotter");
        ConfigManager::getInstance()->setXAxisType(1);
        workbench.setDisplayMode(3);
        host.plot.resize(600, 400);
        plotter = std::make_unique<SpectrumPlotter>(&store, &host);
    }
    void TearDown() override
    {
        plotter.reset();
        sandbox.reset();
    }

    QUuid add(int k, const QString &name, const QColor &colour = Qt::blue)
    {
        const QUuid id = QUuid::createUuid();
        store.append(arraysOf(k), recordOf(id, name, colour));
        return id;
    }
    QStringList graphNames() const
    {
        QStringList names;
        for (int g = 0; g < host.plot.graphCount(); ++g)
            names << host.plot.graph(g)->name();
        return names;
    }
    static QVector<double> keys(QCPGraph *graph)
    {
        QVector<double> v;
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
            v << it->key;
        return v;
    }
    static QVector<double> values(QCPGraph *graph)
    {
        QVector<double> v;
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
            v << it->value;
        return v;
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    WorkbenchState workbench;
    DataSource store{workbench};
    PlotterTestHost host;
    std::unique_ptr<SpectrumPlotter> plotter;
};

} // namespace

// Each display mode draws its own intensities against its own axis, styled from the record.
TEST_F(SpectrumPlotterTest, drawsEachDisplayModeFromTheStore)
{
    const QUuid a = add(1, "a", Qt::red);
    const QUuid b = add(2, "b", Qt::green);
    struct Case {
        int mode;
        double xStart; // first wavelength of record 1
        double yScale; // the list: 1000 raw, 2000 dark-subtracted, 3000 processed
    };
    for (const Case &c : {Case{1, 401, 1000}, Case{2, 401, 2000}, Case{3, 601, 3000}}) {
        SCOPED_TRACE(c.mode);
        plotter->setDisplayMode(c.mode);
        plotter->plotSpectra(&host.plot, {b, a}, false);
        ASSERT_EQ(graphNames(), QStringList({"b", "a"}));
        QCPGraph *ga = SpectrumPlotter::recordGraph(&host.plot, a);
        ASSERT_NE(ga, nullptr);
        EXPECT_EQ(ga, host.plot.graph(1));
        EXPECT_EQ(keys(ga), QVector<double>({c.xStart, c.xStart + 1, c.xStart + 2, c.xStart + 3, c.xStart + 4}));
        EXPECT_EQ(values(ga), QVector<double>({c.yScale, c.yScale + 1, c.yScale + 2, c.yScale + 3, c.yScale + 4}));
        EXPECT_EQ(ga->pen().color(), QColor(Qt::red));
        EXPECT_EQ(host.plot.graph(0)->pen().color(), QColor(Qt::green));
        EXPECT_EQ(values(host.plot.graph(0)).first(), 2 * c.yScale);
    }
    // Mode -1 reads the workbench's display mode.
    workbench.setDisplayMode(2);
    plotter->setDisplayMode(-1);
    plotter->plotSpectra(&host.plot, {a}, false);
    ASSERT_EQ(host.plot.graphCount(), 1);
    EXPECT_EQ(values(host.plot.graph(0)).first(), 2000.0);
    EXPECT_FALSE(plotter->plotting);
}

// The dark taken off the live record is drawn as a curve of its own on the dark-subtracted view
// only, where the dark itself is taken away; a record with nothing taken off gets none.
TEST_F(SpectrumPlotterTest, theDarkSubtractedViewShowsTheLiveDark)
{
    // The store's first record is the live one.
    host.live = QUuid::createUuid();
    SpectrumArraySet live = arraysOf(1);
    live.darkSpectra = {800, 801, 802, 803, 804};
    for (int i = 0; i < live.rawSpectra.size(); ++i)
        live.darkSubtractedSpectra[i] = live.rawSpectra[i] - live.darkSpectra[i];
    store.append(live, recordOf(host.live, "live", Qt::blue));
    const QUuid other = add(2, "other");
    const struct { int mode; bool shown; } cases[] = {{2, true}, {1, false}, {3, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        plotter->setDisplayMode(c.mode);
        plotter->plotSpectra(&host.plot, {host.live, other}, false);
        QCPGraph *dark = plotter->overlay(&host.plot, QString::fromUtf8("采集图谱-暗光谱"));
        ASSERT_EQ(dark != nullptr, c.shown);
        // On the dark-subtracted view the live curve says the dark is off it, and the dark's
        // own curve says it is the dark.
        EXPECT_EQ(graphNames().contains(c.shown ? QString::fromUtf8("live-暗光谱") : QString("live")), true);
        EXPECT_EQ(graphNames().contains("other"), true);
        if (!dark)
            continue;
        EXPECT_EQ(dark->name(), QString::fromUtf8("暗光谱"));
        EXPECT_EQ(keys(dark), QVector<double>({401, 402, 403, 404, 405}));
        EXPECT_EQ(values(dark), QVector<double>({800, 801, 802, 803, 804}));
        EXPECT_EQ(dark->pen().color(), QColor(Qt::darkGray));
    }
    // Without a dark there is nothing to show.
    SpectrumArraySet undarkened = store.arraysOf(0);
    undarkened.darkSubtractedSpectra = undarkened.rawSpectra;
    store.setArraysAt(0, undarkened);
    plotter->setDisplayMode(2);
    plotter->plotSpectra(&host.plot, {host.live}, false);
    EXPECT_EQ(plotter->overlay(&host.plot, QString::fromUtf8("采集图谱-暗光谱")), nullptr);
    EXPECT_EQ(plotter->showLiveDark(&host.plot), nullptr);
}

// The pixels a frame clipped at full scale are marked on the live curve, at the curve's own
// values, and the mark goes when no pixel clips.
TEST_F(SpectrumPlotterTest, clippedPixelsAreMarkedOnTheLiveCurve)
{
    host.live = QUuid::createUuid();
    store.append(arraysOf(1), recordOf(host.live, "live", Qt::blue));
    plotter->setDisplayMode(1);
    plotter->plotSpectra(&host.plot, {host.live}, false);
    QCPGraph *live = SpectrumPlotter::recordGraph(&host.plot, host.live);
    ASSERT_NE(live, nullptr);
    QCPGraph *mark = plotter->markClippedPixels(&host.plot, {1, 3, 99});
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->name(), QString::fromUtf8("饱和像素"));
    EXPECT_EQ(mark->lineStyle(), QCPGraph::lsNone);
    EXPECT_EQ(mark->scatterStyle().shape(), QCPScatterStyle::ssCross);
    // Pixel 99 lies outside the frame: two marks, at the curve's points 1 and 3.
    ASSERT_EQ(mark->dataCount(), 2);
    EXPECT_EQ(mark->data()->at(0)->key, live->data()->at(1)->key);
    EXPECT_EQ(mark->data()->at(0)->value, live->data()->at(1)->value);
    EXPECT_EQ(mark->data()->at(1)->value, live->data()->at(3)->value);
    const int graphs = host.plot.graphCount();
    EXPECT_EQ(plotter->markClippedPixels(&host.plot, {}), nullptr);
    EXPECT_EQ(host.plot.graphCount(), graphs - 1);
}

// The pixels the live frame clipped travel with it in the store: every drawing of the live
// record marks them, in each data kind and by either way of drawing, and the next frame handed
// over without clipped pixels takes the marks away.
TEST_F(SpectrumPlotterTest, theLiveFramesClippedPixelsAreMarkedAtEveryDrawing)
{
    host.live = QUuid::createUuid();
    // The processed view on the acquisition axis, as without interpolation.
    SpectrumArraySet frame = arraysOf(1);
    frame.processedWavelengths = frame.wavelengths;
    const auto handOver = [&](const QVector<int> &clipped) {
        store.setLastAcquisition(frame, recordOf(host.live, "live", Qt::blue));
        store.setLastAcquisitionFacts(clipped, 0);
        store.commitLiveAcquisition();
    };
    handOver({1, 3});
    const std::function<void(int)> draws[] = {
        [&](int) { plotter->plotSpectra(&host.plot, {host.live}, false); },
        [&](int kind) { plotter->showAcquisition(&host.plot, kind); },
    };
    for (int kind : {1, 2, 3}) {
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(QString("kind %1, way %2").arg(kind).arg(way).toStdString());
            plotter->setDisplayMode(kind);
            draws[way](kind);
            QCPGraph *mark = plotter->overlay(&host.plot, "clipped");
            ASSERT_NE(mark, nullptr);
            ASSERT_EQ(mark->dataCount(), 2);
            // At the pixels' places on the acquisition axis (401 + i nm), on the drawn curve.
            EXPECT_EQ(mark->data()->at(0)->key, 402.0);
            EXPECT_EQ(mark->data()->at(1)->key, 404.0);
            QCPGraph *live = plotter->overlay(&host.plot, QString::fromUtf8("采集图谱"));
            if (!live)
                live = SpectrumPlotter::recordGraph(&host.plot, host.live);
            ASSERT_NE(live, nullptr);
            EXPECT_EQ(mark->data()->at(0)->value, live->data()->at(1)->value);
            EXPECT_EQ(mark->data()->at(1)->value, live->data()->at(3)->value);
        }
    }
    handOver({});
    for (int way = 0; way < 2; ++way) {
        draws[way](3);
        EXPECT_EQ(plotter->overlay(&host.plot, "clipped"), nullptr) << way;
    }
}

// A live frame of a new quantity is shown on an intensity axis fitted to it, even in the
// maximum scale mode, whose fixed range is one of counts; the next frame of the same quantity
// keeps the operator's view, and counts go back to the fixed range over the frame's x span.
TEST_F(SpectrumPlotterTest, aNewQuantityIsFittedAtItsFirstFrame)
{
    host.live = QUuid::createUuid();
    const auto handOver = [&](int quantity) {
        store.setLastAcquisition(arraysOf(1), recordOf(host.live, "live", Qt::blue));
        store.setLastAcquisitionFacts({}, quantity);
        store.commitLiveAcquisition();
    };
    plotter->setDisplayMode(3);
    handOver(22);
    plotter->showAcquisition(&host.plot, 3);
    // Processed values 3000 .. 3004, widened by a tenth of the span each side.
    EXPECT_DOUBLE_EQ(host.plot.yAxis->range().lower, 2999.6);
    EXPECT_DOUBLE_EQ(host.plot.yAxis->range().upper, 3004.4);
    // The processed wavelengths 601 .. 605 (unit 1, maximum mode: the span itself).
    EXPECT_DOUBLE_EQ(host.plot.xAxis->range().lower, 601.0);
    EXPECT_DOUBLE_EQ(host.plot.xAxis->range().upper, 605.0);
    host.plot.yAxis->setRange(0.0, 5000.0);
    handOver(22);
    plotter->showAcquisition(&host.plot, 3);
    EXPECT_EQ(host.plot.yAxis->range().lower, 0.0);
    EXPECT_EQ(host.plot.yAxis->range().upper, 5000.0);
    // Counts: the fixed range of the maximum mode.
    handOver(0);
    plotter->showAcquisition(&host.plot, 3);
    EXPECT_EQ(host.plot.yAxis->range().lower, -10000.0);
    EXPECT_EQ(host.plot.yAxis->range().upper, 70000.0);
}

// The live frame is drawn on its own layer before its marks are set: setting or taking off the
// marks draws the plot again, so they show with the frame they belong to.
TEST_F(SpectrumPlotterTest, clippedPixelMarksAreDrawnWithTheirFrame)
{
    host.live = QUuid::createUuid();
    store.append(arraysOf(1), recordOf(host.live, "live", Qt::blue));
    plotter->setDisplayMode(1);
    plotter->plotSpectra(&host.plot, {host.live}, false);
    QCoreApplication::processEvents();
    int replots = 0;
    QObject::connect(&host.plot, &QCustomPlot::afterReplot, [&] { ++replots; });
    for (const QVector<int> &pixels : {QVector<int>{1, 3}, QVector<int>{2}, QVector<int>{}}) {
        SCOPED_TRACE(pixels.size());
        const int before = replots;
        plotter->markClippedPixels(&host.plot, pixels);
        QCoreApplication::processEvents();
        EXPECT_GT(replots, before);
    }
    // No mark before and none after: nothing to draw again.
    const int before = replots;
    plotter->markClippedPixels(&host.plot, {});
    QCoreApplication::processEvents();
    EXPECT_EQ(replots, before);
}

// After drawing, the store's signals keep the curves: removed records lose theirs, edited and
// replaced ones are drawn again in place, in the display mode given.
TEST_F(SpectrumPlotterTest, followsTheStoresChangeSignals)
{
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        store.clear();
        const QUuid a = add(1, "a", Qt::red);
        const QUuid b = add(2, "b", Qt::green);
        const QUuid c = add(3, "c", Qt::blue);
        plotter->setDisplayMode(mode);
        plotter->plotSpectra(&host.plot, {a, b, c}, false);
        plotter->setOverlay(&host.plot, "reference", {1, 2}, {3, 4}, QPen(Qt::black));
        ASSERT_EQ(graphNames(), QStringList({"a", "b", "c", "reference"}));

        store.removeAt(store.indexOfId(b));
        EXPECT_EQ(graphNames(), QStringList({"a", "c", "reference"}));

        QList<SpectrumRecord> edited = store.recordList();
        edited[1][RecordKey::Name] = "c renamed";
        edited[1][RecordKey::PlotColor] = QColor(Qt::magenta);
        store.setRecords(edited);
        EXPECT_EQ(graphNames(), QStringList({"a", "c renamed", "reference"}));
        EXPECT_EQ(host.plot.graph(1)->pen().color(), QColor(Qt::magenta));

        // Record 0 replaced by a new acquisition under the same id: new values in place.
        store.setLastAcquisition(arraysOf(7), recordOf(a, "a again", Qt::red));
        store.replaceFirstWithLastAcquisition();
        EXPECT_EQ(graphNames(), QStringList({"a again", "c renamed", "reference"}));
        EXPECT_EQ(values(host.plot.graph(0)).first(), 7 * 1000.0 * mode);

        // Records appended are drawn only when the plotter follows new records.
        const QUuid d = add(4, "d");
        EXPECT_EQ(SpectrumPlotter::recordGraph(&host.plot, d), nullptr);
        plotter->setFollowNewRecords(true);
        const QUuid e = add(5, "e", Qt::cyan);
        QCPGraph *ge = SpectrumPlotter::recordGraph(&host.plot, e);
        ASSERT_NE(ge, nullptr);
        EXPECT_EQ(values(ge).first(), 5 * 1000.0 * mode);
        EXPECT_EQ(ge->pen().color(), QColor(Qt::cyan));
        plotter->setFollowNewRecords(false);

        // Clearing the store removes every record curve; the overlay stays.
        store.clear();
        EXPECT_EQ(graphNames(), QStringList({"reference"}));
        plotter->removeOverlay(&host.plot);
    }
}

// Overlays are named curves that other panels ask for: set, replaced in place, removed by name.
TEST_F(SpectrumPlotterTest, overlaysAreKeptByName)
{
    const QUuid a = add(1, "a");
    plotter->plotSpectra(&host.plot, {a}, false);
    QCPGraph *fit = plotter->setOverlay(&host.plot, "fit", {1, 2, 3}, {4, 5, 6}, QPen(Qt::red));
    QCPGraph *hit = plotter->setOverlay(&host.plot, "hit", {1, 2}, {7, 8}, QPen(Qt::blue));
    ASSERT_NE(fit, nullptr);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(plotter->setOverlay(&host.plot, "fit", {9, 8}, {1, 2}, QPen(Qt::green)), fit);
    EXPECT_EQ(host.plot.graphCount(), 3);
    EXPECT_EQ(keys(fit), QVector<double>({8, 9})); // sorted by x
    EXPECT_EQ(values(fit), QVector<double>({2, 1}));
    EXPECT_EQ(fit->pen().color(), QColor(Qt::green));
    EXPECT_EQ(plotter->overlay(&host.plot, "hit"), hit);
    EXPECT_EQ(plotter->overlay(&host.plot, "none"), nullptr);
    EXPECT_EQ(plotter->setOverlay(&host.plot, QString(), {1}, {1}, QPen()), nullptr);

    EXPECT_TRUE(plotter->removeOverlay(&host.plot, "hit"));
    EXPECT_FALSE(plotter->removeOverlay(&host.plot, "hit"));
    EXPECT_EQ(graphNames(), QStringList({"a", "fit"}));
    EXPECT_TRUE(plotter->removeOverlay(&host.plot));
    EXPECT_EQ(graphNames(), QStringList({"a"}));
    // A redraw of the records starts from an empty plot.
    plotter->setOverlay(&host.plot, "fit", {1}, {1}, QPen());
    plotter->plotSpectra(&host.plot, {a}, false);
    EXPECT_EQ(graphNames(), QStringList({"a"}));
}

// An overlay in a curve style: its colour, points without a line, and the legend entry only when
// the style names one; replacing it in another style takes that style whole.
TEST_F(SpectrumPlotterTest, aStyledOverlayTakesItsColourPointsAndLegendFromTheStyle)
{
    host.plot.legend->setVisible(true);
    PlotStyle::Curve points;
    points.colour = Qt::red;
    points.pointShape = QCPScatterStyle::ssCross;
    points.pointSize = 1;
    points.line = false;
    QCPGraph *step = plotter->setOverlay(&host.plot, "step 1", {1, 2}, {3, 4}, points);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->pen().color(), QColor(Qt::red));
    EXPECT_EQ(step->lineStyle(), QCPGraph::lsNone);
    EXPECT_EQ(step->scatterStyle().shape(), QCPScatterStyle::ssCross);
    EXPECT_FALSE(host.plot.legend->hasItemWithPlottable(step)) << "no name, no legend entry";

    PlotStyle::Curve line;
    line.colour = Qt::blue;
    line.name = "校准后";
    EXPECT_EQ(plotter->setOverlay(&host.plot, "step 1", {1, 2}, {5, 6}, line), step);
    EXPECT_EQ(step->pen().color(), QColor(Qt::blue));
    EXPECT_EQ(step->lineStyle(), QCPGraph::lsLine);
    EXPECT_EQ(step->scatterStyle().shape(), QCPScatterStyle::ssNone);
    EXPECT_EQ(step->name(), QString("校准后"));
    EXPECT_TRUE(host.plot.legend->hasItemWithPlottable(step));
    EXPECT_EQ(plotter->overlay(&host.plot, "step 1"), step) << "the key stays the name asked for";
}

// A curve shown alone (calibration data, a peak-detection preview): the plot is cleared of every
// curve and item, and the overlay carries a legend text apart from its name.
TEST_F(SpectrumPlotterTest, aCurveShownAloneReplacesEverythingOnThePlot)
{
    const QUuid a = add(1, "a");
    plotter->plotSpectra(&host.plot, {a}, false);
    plotter->setOverlay(&host.plot, "fit", {1}, {1}, QPen());
    new QCPItemText(&host.plot);
    plotter->clearPlot(&host.plot);
    EXPECT_EQ(host.plot.graphCount(), 0);
    EXPECT_EQ(host.plot.itemCount(), 0);
    QCPGraph *shown = plotter->setOverlay(&host.plot, "calibration", {3, 1, 2}, {30, 10, 20}, QPen(Qt::blue), "s");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(keys(shown), QVector<double>({1, 2, 3}));
    EXPECT_EQ(values(shown), QVector<double>({10, 20, 30}));
    EXPECT_EQ(graphNames(), QStringList({"s"}));
    EXPECT_EQ(plotter->overlay(&host.plot, "calibration"), shown);
    EXPECT_EQ(plotter->setOverlay(&host.plot, "calibration", {5}, {6}, QPen(Qt::red), QString()), shown);
    EXPECT_EQ(graphNames(), QStringList({QString()}));
    EXPECT_EQ(shown->pen().color(), QColor(Qt::red));
    // A legend text alone keeps the pen the overlay has.
    EXPECT_EQ(plotter->setOverlay(&host.plot, "calibration", {7}, {8}, QString("t")), shown);
    EXPECT_EQ(graphNames(), QStringList({"t"}));
    EXPECT_EQ(shown->pen().color(), QColor(Qt::red));
    EXPECT_EQ(values(shown), QVector<double>({8}));
    // The record no longer shown is not drawn back by a change of it.
    emit store.recordChanged(a);
    EXPECT_EQ(host.plot.graphCount(), 1);
}

// The peak marking keeps the data it was last given, which the peak centres are measured on.
TEST_F(SpectrumPlotterTest, markingKeepsTheDataItWasGiven)
{
    plotter->markPeaks(&host.plot, {1, 2, 3}, {4, 5, 6}, false);
    EXPECT_EQ(plotter->markedX, QVector<double>({1, 2, 3}));
    EXPECT_EQ(plotter->markedY, QVector<double>({4, 5, 6}));
    // Without peak controls nothing is marked.
    EXPECT_TRUE(plotter->markPeaks(&host.plot, {1}, {1}, true).isEmpty());
}

// The calls that name no plot draw on the host's current plot: curves by name, peak labels,
// ranges and the legend, as the window's pages ask for them.
TEST_F(SpectrumPlotterTest, callsWithoutAPlotDrawOnTheHostsCurrentPlot)
{
    EXPECT_TRUE(plotter->hasPlot());
    EXPECT_EQ(plotter->plot(), &host.plot);
    const QUuid a = add(1, "a");
    plotter->plotSpectra({a}, false);
    EXPECT_EQ(graphNames(), QStringList({"a"}));

    EXPECT_TRUE(plotter->setOverlay("fit", {3, 1, 2}, {30, 10, 20}, QPen(Qt::red), "legend"));
    EXPECT_TRUE(plotter->setOverlay("hit", {1, 2}, {7, 8}, QPen(Qt::blue)));
    EXPECT_TRUE(plotter->setOverlay("hit", {5}, {6}, QString("other")));
    EXPECT_FALSE(plotter->setOverlay(QString(), {1}, {1}, QPen()));
    EXPECT_EQ(graphNames(), QStringList({"a", "legend", "other"}));
    QCPGraph *fit = plotter->overlay(&host.plot, "fit");
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(keys(fit), QVector<double>({1, 2, 3}));
    EXPECT_EQ(fit->pen().color(), QColor(Qt::red));
    // The legend text alone keeps the pen the overlay had.
    EXPECT_EQ(plotter->overlay(&host.plot, "hit")->pen().color(), QColor(Qt::blue));
    EXPECT_TRUE(plotter->clearOverlay("hit"));
    EXPECT_FALSE(plotter->clearOverlay("hit"));
    EXPECT_EQ(graphNames(), QStringList({"a", "legend"}));

    // A label is a text at the peak with an arrow pointing at it.
    host.plot.xAxis->setRange(0, 10);
    host.plot.yAxis->setRange(0, 100);
    host.plot.replot();
    plotter->labelPeak(2, 20, "2.5", PlotStyle::PeakLabel::LiftedArrow);
    ASSERT_EQ(host.plot.itemCount(), 2);
    auto *text = qobject_cast<QCPItemText *>(host.plot.item(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "2.5");
    EXPECT_EQ(text->position->key(), 2.0);
    EXPECT_GT(text->position->value(), 20.0);
    EXPECT_NE(qobject_cast<QCPItemLine *>(host.plot.item(1)), nullptr);

    plotter->setXRange(100, 200);
    plotter->setYRange(-5, 5);
    double lower = 0, upper = 0;
    EXPECT_TRUE(plotter->xRange(&lower, &upper));
    EXPECT_EQ(lower, 100.0);
    EXPECT_EQ(upper, 200.0);
    EXPECT_EQ(host.plot.yAxis->range().lower, -5.0);
    EXPECT_EQ(host.plot.yAxis->range().upper, 5.0);

    // Fitting the intensity axis alone leaves the x range; the curve "legend" holds 10 .. 30 and
    // the record 3000 .. 3004, the hidden record is left out on request.
    host.plot.graph(0)->setVisible(false);
    plotter->rescaleYAxis(true);
    EXPECT_EQ(host.plot.yAxis->range().lower, 10.0);
    EXPECT_EQ(host.plot.yAxis->range().upper, 30.0);
    EXPECT_EQ(host.plot.xAxis->range().lower, 100.0);
    plotter->rescaleYAxis(false);
    EXPECT_EQ(host.plot.yAxis->range().upper, 3004.0);
    plotter->rescaleAxes();
    EXPECT_EQ(host.plot.xAxis->range().lower, 1.0);
    EXPECT_EQ(host.plot.xAxis->range().upper, 605.0);

    plotter->setLegendVisible(true);
    EXPECT_TRUE(host.plot.legend->visible());
    plotter->setLegendVisible(false);
    EXPECT_FALSE(host.plot.legend->visible());
    EXPECT_EQ(plotter->picture().size(), host.plot.size());

    plotter->clearPlot();
    EXPECT_EQ(host.plot.graphCount(), 0);
    EXPECT_EQ(host.plot.itemCount(), 0);
}

// A plotter without a host draws on the plot it is given, and on nothing before or after it.
TEST_F(SpectrumPlotterTest, aPlotterWithoutAHostDrawsOnTheGivenPlot)
{
    SpectrumPlotter bare(nullptr, nullptr);
    EXPECT_FALSE(bare.hasPlot());
    EXPECT_FALSE(bare.setOverlay("fit", {1}, {1}, QPen()));
    EXPECT_FALSE(bare.clearOverlay());
    double lower = 1, upper = 1;
    EXPECT_FALSE(bare.xRange(&lower, &upper));
    EXPECT_EQ(lower, 0.0);
    EXPECT_EQ(upper, 0.0);
    EXPECT_TRUE(bare.picture().isNull());
    EXPECT_TRUE(bare.markPeaks({1, 2}, {3, 4}, false).isEmpty());
    EXPECT_TRUE(bare.markedX.isEmpty());
    bare.labelPeak(1, 1, "x", PlotStyle::PeakLabel::DropLine);
    bare.replot();

    auto own = std::make_unique<QCustomPlot>();
    bare.setPlot(own.get());
    EXPECT_EQ(bare.plot(), own.get());
    EXPECT_TRUE(bare.setOverlay("fit", {1, 2}, {3, 4}, QPen(Qt::green), "f"));
    ASSERT_EQ(own->graphCount(), 1);
    EXPECT_EQ(own->graph(0)->name(), "f");
    EXPECT_EQ(host.plot.graphCount(), 0);
    EXPECT_TRUE(bare.clearOverlay());
    EXPECT_EQ(own->graphCount(), 0);
    // A plot that goes is no longer drawn on.
    own.reset();
    EXPECT_FALSE(bare.hasPlot());
    EXPECT_FALSE(bare.setOverlay("fit", {1}, {1}, QPen()));
}

namespace {
// The peak-marking boxes, ticked, with a signal-to-noise threshold.
class MarkingControls : public PeakMarkingControls
{
public:
    bool isPeakMarkingChecked() const override { return true; }
    bool isSnrSelected() const override { return true; }
    QString snrText() const override { return "1"; }
    QString minPeakText() const override { return "0"; }
    bool isDynamicPeakChecked() const override { return false; }
    void updatePeakTable(QVector<PeakRecord>) override {}
    void showDynamicPeakInfo(double, double, double, double, double, double) override {}
};

class MarkingHost : public PlotterTestHost
{
public:
    PeakMarkingControls *peakControls() override { return &controls; }
    MarkingControls controls;
};
} // namespace

TEST_F(SpectrumPlotterTest, PeakLabelsStayInsideThePlot)
{
    ConfigManager::getInstance()->setShowPeakX(1);
    ConfigManager::getInstance()->setShowPeakY(1);
    MarkingHost marking;
    marking.plot.resize(600, 400);
    SpectrumPlotter plotter(&store, &marking);
    // One tall peak reaching the top of the y range, and a smaller one.
    QVector<double> x, y;
    for (int i = 0; i < 400; ++i) {
        x << 500.0 + i;
        y << 10 + 1000 * std::exp(-std::pow((i - 150) / 6.0, 2)) + 300 * std::exp(-std::pow((i - 280) / 6.0, 2));
    }
    marking.plot.xAxis->setRange(500, 900);
    marking.plot.yAxis->setRange(0, 1015);
    marking.plot.replot();
    plotter.markPeaks(&marking.plot, x, y, false);
    marking.plot.replot();
    const QRect inside = marking.plot.axisRect()->rect();
    int labels = 0;
    for (int i = 0; i < marking.plot.itemCount(); ++i) {
        auto *label = qobject_cast<QCPItemText *>(marking.plot.item(i));
        if (!label || label->text().isEmpty())
            continue;
        ++labels;
        for (const QCPItemAnchor *corner : {label->topLeft, label->topRight, label->bottomLeft, label->bottomRight}) {
            const QPointF p = corner->pixelPosition();
            EXPECT_GE(p.y(), inside.top() - 0.5) << label->text().toStdString();
            EXPECT_LE(p.y(), inside.bottom() + 0.5) << label->text().toStdString();
        }
    }
    EXPECT_GE(labels, 1);
}

// A record of millions of points is drawn per pixel column: what is drawn in each column of the
// view has the same lowest and highest value as the record's points there, at the full view and
// zoomed in, for keys running up or down; the record's own points stay whole for readouts.
TEST_F(SpectrumPlotterTest, aLargeRecordIsDrawnPerColumnAndKeepsItsPoints)
{
    constexpr int n = 400000;
    struct Case {
        const char *what;
        bool descending;
        double zoomFrom; // of the key span; 0..1 is the full view
        double zoomTo;
    };
    const Case cases[] = {{"ascending, full view", false, 0.0, 1.0},
                          {"ascending, zoomed", false, 0.31, 0.33},
                          {"descending, full view", true, 0.0, 1.0},
                          {"descending, zoomed", true, 0.7, 0.75}};
    host.plot.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        store.clear();
        SpectrumArraySet a = arraysOf(1, n);
        // Spiky values from a linear congruential generator, a gap among them.
        quint32 seed = 12345;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            a.processedWavelengths[i] = c.descending ? 2000.0 - i * 0.003 : 600.0 + i * 0.003;
            a.processedSpectra[i] = (seed >> 8) % 100000 + (i % 5000 == 0 ? 1e6 : 0.0);
        }
        a.processedSpectra[n / 3] = qQNaN();
        const QUuid id = QUuid::createUuid();
        store.append(a, recordOf(id, "large", Qt::blue));
        plotter->setDisplayMode(3);
        plotter->plotSpectra(&host.plot, {id}, false);
        QCPGraph *graph = SpectrumPlotter::recordGraph(&host.plot, id);
        ASSERT_NE(graph, nullptr);

        // Fitting uses every point.
        host.plot.rescaleAxes();
        const QVector<double> &x = a.processedWavelengths;
        const QVector<double> &y = a.processedSpectra;
        const double keyLow = std::min(x.first(), x.last()), keyHigh = std::max(x.first(), x.last());
        EXPECT_DOUBLE_EQ(host.plot.xAxis->range().lower, keyLow);
        EXPECT_DOUBLE_EQ(host.plot.xAxis->range().upper, keyHigh);
        double low = qInf(), high = -qInf();
        for (double v : y)
            if (std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        EXPECT_DOUBLE_EQ(host.plot.yAxis->range().lower, low);
        EXPECT_DOUBLE_EQ(host.plot.yAxis->range().upper, high);

        const double span = keyHigh - keyLow;
        const QCPRange view(keyLow + c.zoomFrom * span, keyLow + c.zoomTo * span);
        host.plot.xAxis->setRange(view);
        host.plot.replot();
        const int columns = host.plot.axisRect()->width();
        ASSERT_GT(columns, 100);
        // The record's lowest and highest finite value in each column, and the drawn ones.
        const auto columnOf = [&](double key) {
            return std::min(columns - 1, int((key - view.lower) / view.size() * columns));
        };
        QVector<double> dataLow(columns, qInf()), dataHigh(columns, -qInf());
        QVector<bool> dataGap(columns, false);
        for (int i = 0; i < n; ++i) {
            if (x[i] < view.lower || x[i] > view.upper)
                continue;
            const int col = columnOf(x[i]);
            if (!std::isfinite(y[i])) {
                dataGap[col] = true;
                continue;
            }
            dataLow[col] = std::min(dataLow[col], y[i]);
            dataHigh[col] = std::max(dataHigh[col], y[i]);
        }
        QVector<double> drawnLow(columns, qInf()), drawnHigh(columns, -qInf());
        QVector<bool> drawnGap(columns, false);
        double lastKey = -qInf();
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
            EXPECT_GE(it->key, lastKey);
            lastKey = it->key;
            if (it->key < view.lower || it->key > view.upper)
                continue;
            const int col = columnOf(it->key);
            if (!std::isfinite(it->value)) {
                drawnGap[col] = true;
                continue;
            }
            drawnLow[col] = std::min(drawnLow[col], it->value);
            drawnHigh[col] = std::max(drawnHigh[col], it->value);
        }
        EXPECT_LE(graph->data()->size(), 5 * columns + 2);
        int compared = 0;
        for (int col = 0; col < columns; ++col) {
            ASSERT_EQ(drawnLow[col], dataLow[col]) << "column " << col;
            ASSERT_EQ(drawnHigh[col], dataHigh[col]) << "column " << col;
            ASSERT_EQ(drawnGap[col], dataGap[col]) << "column " << col;
            compared += std::isfinite(dataLow[col]) ? 1 : 0;
        }
        EXPECT_GT(compared, columns / 2);

        // Every point of the record stays on the curve for readouts and copies, in key order.
        QVector<double> keys, values;
        SpectrumPlotter::curvePoints(graph, keys, values);
        ASSERT_EQ(keys.size(), n);
        for (int p = 0; p < n; ++p) {
            const int i = c.descending ? n - 1 - p : p;
            ASSERT_EQ(keys[p], x[i]);
            ASSERT_TRUE(values[p] == y[i] || (std::isnan(values[p]) && std::isnan(y[i])));
        }
        // The readout finds the record's nearest point, not a drawn one.
        double key = 0, value = 0;
        const int probe = n / 2 + 17;
        ASSERT_TRUE(SpectrumPlotter::curvePointAt(graph, x[probe] + 0.001, key, value));
        EXPECT_EQ(key, x[probe]);
        EXPECT_EQ(value, y[probe]);
    }
}

// A record of a spectrometer's size is drawn whole.
// Records of millions of points drawn again from the same arrays keep the picture they had (the
// window is not held by scanning each open record at every import); a record whose arrays changed
// is drawn from its new points.
TEST_F(SpectrumPlotterTest, aLargeRecordDrawnAgainKeepsItsPictureAndAChangedOneIsDrawnAfresh)
{
    constexpr int n = 300000;
    host.plot.show();
    plotter->setDisplayMode(3);
    QList<QUuid> ids;
    for (int k = 0; k < 2; ++k) {
        SpectrumArraySet a = arraysOf(k, n);
        for (int i = 0; i < n; ++i)
            a.processedSpectra[i] = (i * 7919) % 1000 + 1000.0 * k;
        ids << QUuid::createUuid();
        store.append(a, recordOf(ids.last(), QString("large %1").arg(k), Qt::blue));
    }
    plotter->plotSpectra(&host.plot, ids, false);
    host.plot.rescaleAxes();
    host.plot.replot();
    const QVector<double> keysA = keys(SpectrumPlotter::recordGraph(&host.plot, ids[0]));
    const QVector<double> valuesA = values(SpectrumPlotter::recordGraph(&host.plot, ids[0]));
    // Drawn per column: more than the two ends, far fewer than the points, as strokes that are
    // not smoothed.
    ASSERT_GT(keysA.size(), 100);
    ASSERT_LT(keysA.size(), n / 10);
    EXPECT_FALSE(SpectrumPlotter::recordGraph(&host.plot, ids[0])->antialiased());

    // The second record's intensities change; the first stays as it was.
    SpectrumArraySet changed = store.arraysAt(1);
    for (int i = 0; i < n; ++i)
        changed.processedSpectra[i] = 50000.0 + i % 10;
    store.setArraysAt(1, changed);
    plotter->plotSpectra(&host.plot, ids, false);
    // Before any drawing the first curve holds its picture again, not just its two ends.
    EXPECT_EQ(keys(SpectrumPlotter::recordGraph(&host.plot, ids[0])), keysA);
    EXPECT_EQ(values(SpectrumPlotter::recordGraph(&host.plot, ids[0])), valuesA);
    host.plot.replot();
    const QVector<double> valuesB = values(SpectrumPlotter::recordGraph(&host.plot, ids[1]));
    ASSERT_GT(valuesB.size(), 100);
    for (double v : valuesB)
        EXPECT_GE(v, 50000.0);
    bool found = false;
    const QCPRange range = SpectrumPlotter::recordGraph(&host.plot, ids[1])->getValueRange(found, QCP::sdBoth);
    EXPECT_TRUE(found);
    EXPECT_EQ(range.lower, 50000.0);
    EXPECT_EQ(range.upper, 50009.0);
    EXPECT_EQ(values(SpectrumPlotter::recordGraph(&host.plot, ids[0])), valuesA);
}

TEST_F(SpectrumPlotterTest, aSmallRecordIsDrawnWhole)
{
    const QUuid id = add(1, "small");
    plotter->plotSpectra(&host.plot, {id}, false);
    host.plot.replot();
    QCPGraph *graph = SpectrumPlotter::recordGraph(&host.plot, id);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(values(graph), QVector<double>({3000, 3001, 3002, 3003, 3004}));
    EXPECT_TRUE(graph->antialiased());
    double key = 0, value = 0;
    EXPECT_FALSE(SpectrumPlotter::curvePointAt(graph, 602.0, key, value));
}

namespace {
// A record page that overlays its checked records on the live acquisition.
class OverlayingHost : public PlotterTestHost
{
public:
    bool overlaysRecords() const override { return true; }
    QList<QUuid> checkedRecordIds() const override { return checked; }
    QList<QUuid> checked;
};
} // namespace

// The checked records drawn beside the live curve sit on a layer of their own, below the live
// one, and a frame that leaves them as they were neither writes their curves again nor draws
// their layer: only the live curve follows the frame. A record that changes is drawn anew.
TEST_F(SpectrumPlotterTest, checkedRecordsBesideTheLiveCurveAreDrawnOnlyWhenTheyChange)
{
    OverlayingHost page;
    page.plot.resize(600, 400);
    page.live = QUuid::createUuid();
    SpectrumPlotter overlaying(&store, &page);
    overlaying.setDisplayMode(3);
    const auto handOver = [&](int k) {
        store.setLastAcquisition(arraysOf(k), recordOf(page.live, "live", Qt::blue));
        store.setLastAcquisitionFacts({}, 0);
        store.commitLiveAcquisition();
    };
    handOver(1);
    const QUuid a = add(2, "a", Qt::red);
    const QUuid b = add(3, "b", Qt::green);
    page.checked = {a, b};
    overlaying.showAcquisition(&page.plot, 3);
    ASSERT_EQ(page.plot.graphCount(), 3);
    QCPLayer *records = page.plot.layer("liveRecords");
    QCPLayer *live = page.plot.layer("live");
    ASSERT_NE(records, nullptr);
    ASSERT_NE(live, nullptr);
    EXPECT_LT(records->index(), live->index());
    EXPECT_GT(records->index(), page.plot.layer("main")->index());
    EXPECT_EQ(page.plot.graph(0)->layer(), records);
    EXPECT_EQ(page.plot.graph(1)->layer(), records);
    EXPECT_EQ(page.plot.graph(2)->layer(), live);
    EXPECT_EQ(values(page.plot.graph(0)), (QVector<double>{6000, 6001, 6002, 6003, 6004}));
    EXPECT_EQ(values(page.plot.graph(1)), (QVector<double>{9000, 9001, 9002, 9003, 9004}));
    EXPECT_EQ(values(page.plot.graph(2)), (QVector<double>{3000, 3001, 3002, 3003, 3004}));

    // The records' curves as drawn: a frame that rewrote one would set its points again.
    const QCPGraph *first = page.plot.graph(0);
    page.plot.graph(0)->data()->begin()->value = -1.0;
    page.plot.graph(1)->data()->begin()->value = -2.0;
    handOver(4);
    overlaying.showAcquisition(&page.plot, 3);
    ASSERT_EQ(page.plot.graphCount(), 3);
    EXPECT_EQ(page.plot.graph(0), first);
    EXPECT_EQ(page.plot.graph(0)->data()->constBegin()->value, -1.0);
    EXPECT_EQ(page.plot.graph(1)->data()->constBegin()->value, -2.0);
    EXPECT_EQ(values(page.plot.graph(2)), (QVector<double>{12000, 12001, 12002, 12003, 12004}));

    // A record whose arrays change is written again; the other stays.
    store.setArraysAt(store.indexOfId(b), arraysOf(5));
    overlaying.showAcquisition(&page.plot, 3);
    EXPECT_EQ(page.plot.graph(0)->data()->constBegin()->value, -1.0);
    EXPECT_EQ(values(page.plot.graph(1)), (QVector<double>{15000, 15001, 15002, 15003, 15004}));

    // Checking another record builds the curves again, in tree order.
    page.checked = {b};
    overlaying.showAcquisition(&page.plot, 3);
    ASSERT_EQ(page.plot.graphCount(), 2);
    EXPECT_EQ(page.plot.graph(0)->name(), "b");
    EXPECT_EQ(page.plot.graph(0)->layer(), records);
    EXPECT_EQ(values(page.plot.graph(0)), (QVector<double>{15000, 15001, 15002, 15003, 15004}));
}

namespace {
class FittingOverlayHost : public OverlayingHost
{
public:
    int currentPlotScaleMode() const override { return SCALE_FIT; }
};
} // namespace

// The first live frame of a kind fits the axis over what is drawn: the records checked beside
// it (in its quantity) lie inside the y range, whether above or below the live curve.
TEST_F(SpectrumPlotterTest, theLiveFitTakesTheCheckedRecordsBesideItIn)
{
    FittingOverlayHost page;
    page.plot.resize(600, 400);
    page.live = QUuid::createUuid();
    SpectrumPlotter overlaying(&store, &page);
    overlaying.setDisplayMode(3);
    store.setLastAcquisition(arraysOf(2), recordOf(page.live, "live", Qt::blue));
    store.setLastAcquisitionFacts({}, 0);
    store.commitLiveAcquisition();
    page.checked = {add(1, "below", Qt::red), add(3, "above", Qt::green)};
    overlaying.showAcquisition(&page.plot, 3);
    ASSERT_EQ(page.plot.graphCount(), 3);
    const QCPRange y = page.plot.yAxis->range();
    EXPECT_LE(y.lower, 3000.0);
    EXPECT_GE(y.upper, 9004.0);
}
