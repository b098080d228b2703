/*
 * Plots stored records through the host's SpectrumPlotter and checks the curves, items and axis
 * ranges left on a QCustomPlot. A test stores its records with addRecord or commitLive, sets
 * ConfigManager and the host's plain fields, and only then plots, because the expectations depend
 * on the settings in force during that call. The tests of axis ranges pass true as the last
 * argument of plotSpectra, the others false. The fixture resets ConfigManager around each test, so
 * settings don't carry over.
 */
#include "RecordTestHost.h"

#include <QTreeWidget>

#include <limits>

namespace {

class RecordPlotTest : public RecordPageFixture
{
protected:
    QCPRange xRange() const { return host->plot.xAxis->range(); }
    QCPRange yRange() const { return host->plot.yAxis->range(); }
};

} // namespace

TEST_F(RecordPlotTest, emptyListClearsGraphsAndItems)
{
    const QUuid id = addRecord(makeArrays(5, 100, 10, [](int i) { return i; }), makeRecord("a"));
    host->spectrumPlotter().plotSpectra(&host->plot, {id}, false);
    ASSERT_EQ(host->plot.graphCount(), 1);
    // The constructor registers the item with the plot, which owns it from then on. It makes the
    // later item count of 0 meaningful.
    new QCPItemText(&host->plot);
    // Compared relative to this value, since the first plotSpectra may already have raised the
    // counter.
    const int resets = host->itemResets;
    host->spectrumPlotter().plotSpectra(&host->plot, {}, false);
    EXPECT_EQ(host->plot.graphCount(), 0);
    EXPECT_EQ(host->plot.itemCount(), 0);
    EXPECT_EQ(host->itemResets, resets + 1);
    EXPECT_FALSE(host->spectrumPlotter().plotting);
}

TEST_F(RecordPlotTest, liveRecordWithBothSwitchesGivesThreeCurves)
{
    SpectrumArraySet live = makeArrays(6, 200, 50, [](int i) { return 10.0 * i; });
    // Replaces the 200..450 that makeArrays filled in, so a key of 3.0 at index 2 can only come
    // from this array. It keeps six values to match the other arrays.
    live.ramanShifts = {1, 2, 3, 4, 5, 6};
    commitLive(live);
    // commitLive has to run first: the tree item and its two children are dereferenced without a
    // check.
    QTreeWidgetItem *item = panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(0);
    item->setCheckState(0, Qt::Checked);
    item->child(0)->setCheckState(0, Qt::Checked);
    item->child(1)->setCheckState(0, Qt::Checked);
    host->spectrumPlotter().plotSpectra(&host->plot, {host->liveId}, false);
    EXPECT_EQ(graphNames(), QStringList({"采集图谱-原始谱图", "采集图谱-扣暗谱图", "采集图谱"}));
    EXPECT_EQ(host->plot.graph(0)->pen().color(), QColor(Qt::darkRed));
    EXPECT_EQ(host->plot.graph(1)->pen().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(host->plot.graph(2)->pen().color(), QColor(Qt::blue));
    EXPECT_EQ(host->plot.graph(2)->property("id").toUuid(), host->liveId);
    // The switches draw against the Raman shifts whatever the axis.
    EXPECT_EQ(host->plot.graph(0)->data()->at(2)->key, 3.0);
    // makeArrays adds a dark level of 100 to the raw values, so index 2 gives 10 * 2 + 100 = 120
    // raw and 20 after dark subtraction.
    EXPECT_EQ(host->plot.graph(0)->data()->at(2)->value, 120.0);
    EXPECT_EQ(host->plot.graph(1)->data()->at(2)->value, 20.0);
    EXPECT_EQ(host->fillPeakStarts, 1);
}

TEST_F(RecordPlotTest, rescaleByAxisType)
{
    // 2048 raw points; wavelengths 400 .. ascending, wavenumbers descending.
    const QUuid id = addRecord(makeArrays(2048, 400, 0.25, [](int i) { return 100.0 + i % 50; }), makeRecord("a"));
    // Mode 1 gives fixed intensities: the data only span 100..149, yet every case below expects
    // -10000..70000.
    host->scaleMode = 1;
    struct Case {
        int axisType;
        double lower, upper;
    };
    const double lastNm = 400 + 0.25 * 2047;
    // Type 0 runs over point indices, 0..2047. Types 1 and 2 expect the same range because
    // makeArrays fills wavelengths and Raman shifts with the same x. For type 3 the values
    // descend, so the lower bound comes from the last point: 1e7 / 911.75 is about 10968, and the
    // upper is 25000. The unlisted type 7 falls back to 0..4096.
    for (const Case &c : {Case{0, 0, 2047}, Case{1, 400, lastNm}, Case{2, 400, lastNm},
                          Case{3, 1e7 / lastNm, 1e7 / 400}, Case{7, 0, 4096}}) {
        SCOPED_TRACE(c.axisType);
        // The host's workbench follows this setting through keepXAxisType, so the type is set here
        // only.
        ConfigManager::getInstance()->setXAxisType(c.axisType);
        host->spectrumPlotter().plotSpectra(&host->plot, {id}, true);
        EXPECT_DOUBLE_EQ(xRange().lower, c.lower);
        EXPECT_DOUBLE_EQ(xRange().upper, c.upper);
        EXPECT_DOUBLE_EQ(yRange().lower, -10000);
        EXPECT_DOUBLE_EQ(yRange().upper, 70000);
    }
}

TEST_F(RecordPlotTest, fixedModeWithWideRangeDevice)
{
    const QUuid id = addRecord(makeArrays(10, 400, 1, [](int i) { return i; }), makeRecord("a"));
    host->scaleMode = 1;
    // Changes the fixed intensity range from -10000..70000 to -20000..300000.
    host->wideRange = true;
    ConfigManager::getInstance()->setXAxisType(1);
    host->spectrumPlotter().plotSpectra(&host->plot, {id}, true);
    EXPECT_DOUBLE_EQ(yRange().lower, -20000);
    EXPECT_DOUBLE_EQ(yRange().upper, 300000);
}

TEST_F(RecordPlotTest, fitModeWidensByFiveAndTenPercent)
{
    // x 400..490, y 100..900.
    const QUuid id = addRecord(makeArrays(10, 400, 10, [](int i) { return 100.0 + i * 800.0 / 9; }), makeRecord("a"));
    ConfigManager *settings = ConfigManager::getInstance();
    settings->setXAxisType(1);
    host->scaleMode = 2;
    host->spectrumPlotter().plotSpectra(&host->plot, {id}, true);
    // The x span is 90, and 5 % of it is 4.5 on each side.
    EXPECT_NEAR(xRange().lower, 400 - 4.5, 1e-9);
    EXPECT_NEAR(xRange().upper, 490 + 4.5, 1e-9);
    // computeYRange gives 0 .. 1000, then 10 % of that span on each side.
    EXPECT_NEAR(yRange().lower, -100, 1e-9);
    EXPECT_NEAR(yRange().upper, 1100, 1e-9);

    // Stored ranges when automatic ranging is off.
    settings->setXAxisAutoRange(false);
    settings->setXAxisMin(420);
    settings->setXAxisMax(450);
    settings->setYAxisAutoRange(false);
    settings->setYAxisMin(-5);
    settings->setYAxisMax(55);
    host->scaleMode = 3;
    host->spectrumPlotter().plotSpectra(&host->plot, {id}, true);
    EXPECT_DOUBLE_EQ(xRange().lower, 420);
    EXPECT_DOUBLE_EQ(xRange().upper, 450);
    EXPECT_DOUBLE_EQ(yRange().lower, -5);
    EXPECT_DOUBLE_EQ(yRange().upper, 55);

    // Automatic intensities within the stored x range: points 420..450 give 277.8 .. 544.4.
    settings->setYAxisAutoRange(true);
    host->spectrumPlotter().plotSpectra(&host->plot, {id}, true);
    // Indices 2 to 5 lie at 420..450, both ends included. An eighth of their span is d = 33.3,
    // giving 244.4..577.8; another 10 % of that span leads to about 211.1..611.1.
    const double lo = 100 + 2 * 800.0 / 9, hi = 100 + 5 * 800.0 / 9, d = (hi - lo) / 8;
    const double span = (hi + d) - (lo - d);
    EXPECT_NEAR(yRange().lower, lo - d - 0.1 * span, 1e-9);
    EXPECT_NEAR(yRange().upper, hi + d + 0.1 * span, 1e-9);
}

TEST_F(RecordPlotTest, computeYRangeTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ConfigManager::getInstance()->setXAxisType(1);
    // Here x runs 1..9 and y is 100 * x, so an x window translates directly into the intensities
    // it keeps.
    const QUuid a = addRecord(makeArrays(9, 1, 1, [](int i) { return 100.0 * (i + 1); }), makeRecord("100..900"));
    SpectrumArraySet odd = makeArrays(4, 1, 1, [](int) { return 0.0; });
    // Only the processed values are non-finite; the raw ones stay at 100, so a range taken from
    // them would show up.
    odd.processedSpectra = {nan, inf, -inf, nan};
    const QUuid nonFinite = addRecord(odd, makeRecord("no finite value"));
    const QUuid flat = addRecord(makeArrays(3, 1, 1, [](int) { return 7.0; }), makeRecord("flat"));
    const QUuid big = addRecord(makeArrays(3, 1, 1, [](int i) { return 70000.0 * (i + 1); }), makeRecord("big"));

    struct Case {
        const char *name;
        QList<QUuid> ids;
        double xFrom, xTo, lo, hi;
    };
    // The bounds are padded by an eighth of the span: 100..900 becomes 0..1000, and 300..500
    // becomes 275..525. A window of 0, 0 means no limit. A single value gets 1 on each side, and
    // no usable value gives -1000..60000. Values above 65535 aren't capped.
    const std::vector<Case> cases = {
        {"100..900", {a}, 0, 0, 0, 1000},
        {"non-finite values skipped", {a, nonFinite}, 0, 0, 0, 1000},
        {"nothing usable", {nonFinite}, 0, 0, -1000, 60000},
        {"unknown id", {QUuid::createUuid()}, 0, 0, -1000, 60000},
        {"one value", {flat}, 0, 0, 6, 8},
        {"x window 3..5 keeps 300..500", {a}, 3, 5, 275, 525},
        {"open lower bound", {a}, 0, 2, 87.5, 212.5},
        {"beyond 65535", {big}, 0, 0, 70000 - 17500, 210000 + 17500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double lo = 0, hi = 0;
        host->spectrumPlotter().computeYRange(c.ids, c.xFrom, c.xTo, lo, hi);
        EXPECT_DOUBLE_EQ(lo, c.lo);
        EXPECT_DOUBLE_EQ(hi, c.hi);
    }
}

TEST_F(RecordPlotTest, nestedCallDrawsNothing)
{
    const QUuid a = addRecord(makeArrays(5, 1, 1, [](int i) { return i; }), makeRecord("a"));
    const QUuid b = addRecord(makeArrays(5, 1, 1, [](int i) { return i; }), makeRecord("b"));
    QCustomPlot other;
    int nested = 0;
    // The host runs this callback from resetCurrentPlotItems, so the inner plotSpectra arrives
    // while the outer one is still in progress.
    host->onReset = [&] {
        if (nested++ == 0)
            host->spectrumPlotter().plotSpectra(&other, {b}, false);
    };
    host->spectrumPlotter().plotSpectra(&host->plot, {a}, false);
    // A count of 1 shows that the inner call returned before reaching its own reset; otherwise the
    // callback would have run twice.
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(other.graphCount(), 0);
    EXPECT_EQ(host->plot.graphCount(), 1);
    EXPECT_FALSE(host->spectrumPlotter().plotting);
}

TEST_F(RecordPlotTest, displayNormalisationScalesOnlyTheDrawnCopy)
{
    ConfigManager::getInstance()->setXAxisType(1);
    ConfigManager::getInstance()->setDisplayNormalization(true);
    const QUuid a = addRecord(makeArrays(5, 1, 1, [](int i) { return 50.0 * (i + 1); }), makeRecord("a"));
    host->spectrumPlotter().plotSpectra(&host->plot, {a}, false);
    ASSERT_EQ(host->plot.graphCount(), 1);
    double peak = 0;
    for (auto it = host->plot.graph(0)->data()->constBegin(); it != host->plot.graph(0)->data()->constEnd(); ++it)
        peak = std::max(peak, it->value);
    // The largest stored value, 250, is drawn as 10000.
    EXPECT_DOUBLE_EQ(peak, 10000);
    EXPECT_EQ(host->store.arraysOf(0).processedSpectra, QVector<double>({50, 100, 150, 200, 250}));
}

TEST_F(RecordPlotTest, recordCurvesCarryIdNameAndColour)
{
    SpectrumRecord byName = makeRecord("named colour", QString("#00ff00"));
    // Both colours are stored as strings, not as QColor; this one can't be parsed.
    SpectrumRecord none = makeRecord("no colour", QString("not a colour"));
    const QUuid a = addRecord(makeArrays(5, 1, 1, [](int i) { return i; }), byName);
    const QUuid b = addRecord(makeArrays(5, 1, 1, [](int i) { return i; }), none);
    // Curves follow the order of this list, not of the store, and the unknown id in the middle is
    // skipped without leaving a gap.
    host->spectrumPlotter().plotSpectra(&host->plot, {b, QUuid::createUuid(), a}, false);
    ASSERT_EQ(host->plot.graphCount(), 2);
    EXPECT_EQ(host->plot.graph(0)->property("id").toUuid(), b);
    // Passes for an invalid pen colour or for black; only a valid colour other than black fails.
    EXPECT_FALSE(host->plot.graph(0)->pen().color().isValid() && host->plot.graph(0)->pen().color() != Qt::black);
    EXPECT_EQ(host->plot.graph(1)->name(), "named colour");
    EXPECT_EQ(host->plot.graph(1)->pen().color(), QColor(0, 255, 0));
    // The axis shares the plotter's own ticker object.
    EXPECT_EQ(host->plot.xAxis->ticker(), host->spectrumPlotter().axisTicker);
    EXPECT_EQ(host->plot.xAxis->tickLabelRotation(), 0);
}

TEST_F(RecordPlotTest, clearPlot)
{
    const QUuid a = addRecord(makeArrays(5, 1, 1, [](int i) { return i; }), makeRecord("a"));
    host->spectrumPlotter().plotSpectra(&host->plot, {a}, false);
    new QCPItemLine(&host->plot);
    // Removes both the curve and the separately added line item.
    host->spectrumPlotter().clearPlot(&host->plot);
    EXPECT_EQ(host->plot.graphCount(), 0);
    EXPECT_EQ(host->plot.itemCount(), 0);
}
