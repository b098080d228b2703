// The time-series plot page: its axes, the scroll bar that follows the newest data, the zoom
// axis switched by Ctrl and the range commands of the window.
#include "ui/timeseries/SequencePlot.h"
#include "PlotOf.h"

#include <gtest/gtest.h>

#include "ui/plots/QcpInclude.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLayout>
#include <QMetaMethod>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A time extent the test sets by hand.
class FakeExtent : public TimeExtentSource
{
public:
    // Counts each query before handing out the bounds, so a test can prove that the page really
    // asked instead of using values it had kept.
    void timeExtent(double &minKey, double &maxKey) override
    {
        ++asked;
        minKey = lo;
        maxKey = hi;
    }
    // The defaults form an inverted extent, with lo far above hi. The span hi - lo is then hugely
    // negative, which stands for a source that holds no data.
    double lo = std::numeric_limits<double>::max();
    double hi = 0.0;
    int asked = 0;
};

class SequencePlotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The source is set before any range change, because a change of the time axis makes the
        // page ask for the extent. Showing and replotting give the axis rectangle the real
        // geometry that wheel() aims at.
        plot.setTimeExtentSource(&extent);
        plot.resize(800, 600);
        plot.show();
        plotOf(plot)->replot();
    }
    // A new sample at key moves the window the way the settings page does.
    void sampleAt(double key) { plotOf(plot)->xAxis->setRange(key + 2.0, 17.0, Qt::AlignRight); }

    // Declared before the plot so that it is destroyed after it; the plot is given its address in
    // SetUp.
    FakeExtent extent;
    SequencePlot plot;
};

// Sends one wheel notch (120 units) to the centre of the axis rectangle, synchronously. The event
// carries no modifier even in the Ctrl test, so the zoom axis there can only depend on the key
// events the page received earlier.
void wheel(QCustomPlot *target, bool up)
{
    const QPoint at = target->axisRect()->rect().center();
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(SequencePlotTest, ConstructionSetsTheAxesAndTheScrollBar)
{
    SequencePlot fresh;
    // Taken after construction, so the upper edge of the initial window cannot lie beyond it. The
    // 60 s allowed below leaves room for a slow run.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    QCustomPlot *p = plotOf(fresh);
    EXPECT_EQ(fresh.count(), 0); // no tab pages
    EXPECT_EQ(p->xAxis->label(), QString::fromUtf8("时间"));
    auto ticker = p->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
    ASSERT_FALSE(ticker.isNull());
    EXPECT_EQ(ticker->dateTimeFormat(), QString("MM-dd\nhh:mm:ss"));
    EXPECT_EQ(ticker->tickCount(), 10);
    EXPECT_EQ(p->xAxis->tickLabelRotation(), 30.0);
    EXPECT_NEAR(p->xAxis->range().size(), 15.0, 1e-9);
    EXPECT_LE(p->xAxis->range().upper, now);
    EXPECT_GT(p->xAxis->range().upper, now - 60);
    EXPECT_EQ(p->yAxis->label(), QString("Intensity"));
    EXPECT_EQ(p->yAxis2->label(), QString::fromUtf8("温度"));
    EXPECT_EQ(p->yAxis2->range(), QCPRange(-40, 100));
    EXPECT_FALSE(p->yAxis2->visible());
    EXPECT_TRUE(p->legend->visible());
    EXPECT_EQ(p->interactions(), QCP::iRangeZoom | QCP::iSelectPlottables);
    // Only the intensity axis takes part in wheel zoom at the start; neither the time axis nor the
    // temperature axis is scaled.
    EXPECT_EQ(p->axisRect()->rangeZoomAxes(Qt::Vertical), QList<QCPAxis *>{p->yAxis});
    EXPECT_TRUE(p->axisRect()->rangeZoomAxes(Qt::Horizontal).isEmpty());
    EXPECT_EQ(childNamed<QScrollBar>(fresh, "scrollBar")->orientation(), Qt::Horizontal);
    EXPECT_EQ(childNamed<QScrollBar>(fresh, "scrollBar")->minimum(), 0);
    EXPECT_EQ(childNamed<QScrollBar>(fresh, "scrollBar")->maximum(), 0);
    EXPECT_EQ(childNamed<QScrollBar>(fresh, "scrollBar")->singleStep(), 1);
    EXPECT_EQ(childNamed<QScrollBar>(fresh, "scrollBar")->pageStep(), 10);
    // Plot first, scroll bar below it.
    ASSERT_EQ(fresh.layout()->count(), 2);
    EXPECT_EQ(fresh.layout()->itemAt(0)->widget(), p);
    EXPECT_EQ(fresh.layout()->itemAt(1)->widget(), childNamed<QScrollBar>(fresh, "scrollBar"));

    const QMetaObject *meta = fresh.metaObject();
    // The offset skips inherited methods, so the two slots are checked by position. A signal or
    // another slot placed ahead of them shifts the indexes and fails here.
    const int first = meta->methodOffset();
    ASSERT_GE(meta->methodCount() - first, 2);
    EXPECT_EQ(meta->method(first).methodSignature(), QByteArray("horzScrollBarChanged(int)"));
    EXPECT_EQ(meta->method(first + 1).methodSignature(), QByteArray("xAxisChanged(QCPRange)"));
}

TEST_F(SequencePlotTest, TheScrollBarFollowsOnlyBeyondFifteenSecondsOfData)
{
    struct Case
    {
        const char *what;
        // A negative span leaves the source at its empty defaults.
        double span;
        bool follows;
    };
    // The fraction makes truncation visible. With 40.7 s of data the bar's maximum comes from
    // 1700000025.95 and must be 1700000025, where rounding would give 1700000026. A quarter is
    // exact in binary, so the 15 s case sits precisely on the limit.
    const double t0 = 1700000000.25;
    const Case cases[] = {
        {"nothing held", -1, false},
        {"10 s of data", 10.0, false},
        {"exactly 15 s", 15.0, false},
        {"15.001 s", 15.001, true},
        {"40.7 s", 40.7, true},
    };
    for (const Case &c : cases) {
        // A new page for each case, so that no bar range is carried over from the case before.
        SequencePlot page;
        FakeExtent source;
        page.setTimeExtentSource(&source);
        if (c.span >= 0) {
            source.lo = t0;
            source.hi = t0 + c.span;
        }
        QSignalSpy moved(childNamed<QScrollBar>(page, "scrollBar"), &QScrollBar::valueChanged);
        QSignalSpy replots(plotOf(page), &QCustomPlot::afterReplot);
        // This range change is the only trigger: the page has to query the source and adjust the
        // bar from within it.
        plotOf(page)->xAxis->setRange(source.hi + 2.0, 17.0, Qt::AlignRight);
        EXPECT_GE(source.asked, 1) << c.what;
        if (!c.follows) {
            EXPECT_EQ(childNamed<QScrollBar>(page, "scrollBar")->minimum(), 0) << c.what;
            EXPECT_EQ(childNamed<QScrollBar>(page, "scrollBar")->maximum(), 0) << c.what;
            continue;
        }
        // Truncated toward zero; the bar's own signal stays quiet, so the window is not reset.
        EXPECT_EQ(childNamed<QScrollBar>(page, "scrollBar")->minimum(), int(t0)) << c.what;
        EXPECT_EQ(childNamed<QScrollBar>(page, "scrollBar")->maximum(), int(t0 + c.span - 15.0)) << c.what;
        EXPECT_EQ(childNamed<QScrollBar>(page, "scrollBar")->value(), childNamed<QScrollBar>(page, "scrollBar")->maximum()) << c.what;
        EXPECT_TRUE(moved.isEmpty()) << c.what;
        EXPECT_TRUE(replots.isEmpty()) << c.what;
        // Had the bar's slot run, the window would start at the truncated bar value: for 40.7 s it
        // would end at 1700000042 instead of 1700000042.95.
        EXPECT_EQ(plotOf(page)->xAxis->range().upper, source.hi + 2.0) << c.what;
    }
}

TEST_F(SequencePlotTest, AnyBarValueShowsSeventeenSecondsFromIt)
{
    const double t0 = 1700000000.0;
    extent.lo = t0;
    extent.hi = t0 + 100.0;
    sampleAt(extent.hi);
    // 100 s of data less the 15 s shown. Without this maximum the bar would clamp the values set
    // below.
    ASSERT_EQ(childNamed<QScrollBar>(plot, "scrollBar")->maximum(), int(t0 + 85));
    QSignalSpy replots(plotOf(plot), &QCustomPlot::afterReplot);
    // Each value differs from the one before, starting from the bar's present t0 + 85, because a
    // scroll bar emits valueChanged only on a real change.
    for (int v : {int(t0), int(t0) + 3, int(t0) + 84, int(t0) + 85}) {
        childNamed<QScrollBar>(plot, "scrollBar")->setValue(v);
        EXPECT_EQ(plotOf(plot)->xAxis->range(), QCPRange(v, v + 17.0)) << v;
    }
    EXPECT_GE(replots.size(), 4);
    // The slot itself takes values the data never reached.
    plot.horzScrollBarChanged(int(t0) + 500);
    EXPECT_EQ(plotOf(plot)->xAxis->range(), QCPRange(t0 + 500, t0 + 517));
}

TEST_F(SequencePlotTest, ABarMovedBackStopsFollowingUntilItIsAtTheEndAgain)
{
    const double t0 = 1700000000.0;
    extent.lo = t0;
    extent.hi = t0 + 30.0;
    sampleAt(extent.hi);
    ASSERT_EQ(childNamed<QScrollBar>(plot, "scrollBar")->value(), int(t0 + 15));
    childNamed<QScrollBar>(plot, "scrollBar")->setValue(int(t0 + 5));

    // New samples move the window, but neither the bar's position nor its range follow.
    extent.hi = t0 + 50.0;
    sampleAt(extent.hi);
    // The window ends 2 s after the sample at 50 and is 17 s wide, hence 35 to 52, although the
    // bar still stands at 5.
    EXPECT_EQ(plotOf(plot)->xAxis->range(), QCPRange(t0 + 35, t0 + 52));
    EXPECT_EQ(childNamed<QScrollBar>(plot, "scrollBar")->value(), int(t0 + 5));
    // The maximum stays at the old 15 rather than 35, so the end the bar must return to is the one
    // it had when it was moved back.
    EXPECT_EQ(childNamed<QScrollBar>(plot, "scrollBar")->maximum(), int(t0 + 15));

    // Back at the right end, the next sample takes the bar along again.
    childNamed<QScrollBar>(plot, "scrollBar")->setValue(childNamed<QScrollBar>(plot, "scrollBar")->maximum());
    extent.hi = t0 + 60.0;
    sampleAt(extent.hi);
    // Following has resumed: 60 s of data less 15 s gives 45, for the maximum and the value alike.
    EXPECT_EQ(childNamed<QScrollBar>(plot, "scrollBar")->maximum(), int(t0 + 45));
    EXPECT_EQ(childNamed<QScrollBar>(plot, "scrollBar")->value(), int(t0 + 45));
}

TEST_F(SequencePlotTest, TheWheelScalesIntensityUnlessCtrlIsHeld)
{
    QCustomPlot *p = plotOf(plot);
    p->yAxis->setRange(0, 1000);
    p->xAxis->setRange(1700000000.0, 1700000017.0);
    const QCPRange x0 = p->xAxis->range();
    wheel(p, true);
    EXPECT_EQ(p->xAxis->range(), x0);
    EXPECT_LT(p->yAxis->range().size(), 1000.0);

    // Read again after the first zoom; it is the reference both for the Ctrl step, which must not
    // touch it, and for zooming out afterwards.
    const QCPRange y1 = p->yAxis->range();
    // The key goes to the page while the wheel goes to the plot inside it, so the page has to pass
    // the switch on to the zoom axes.
    QTest::keyPress(&plot, Qt::Key_Control);
    wheel(p, true);
    EXPECT_EQ(p->yAxis->range(), y1);
    EXPECT_LT(p->xAxis->range().size(), 17.0);

    QTest::keyRelease(&plot, Qt::Key_Control);
    const QCPRange x2 = p->xAxis->range();
    wheel(p, false);
    EXPECT_EQ(p->xAxis->range(), x2);
    EXPECT_GT(p->yAxis->range().size(), y1.size());

    // Other keys leave the zoom axis alone.
    QTest::keyPress(&plot, Qt::Key_A);
    EXPECT_EQ(p->axisRect()->rangeZoomAxes(Qt::Vertical), QList<QCPAxis *>{p->yAxis});
}

TEST_F(SequencePlotTest, MaximumAndFitDisplay)
{
    QCustomPlot *p = plotOf(plot);
    QCPGraph *g = p->addGraph();
    g->addData(1700000000.0, 5.0);
    g->addData(1700000100.0, 25.0);
    QCPGraph *t = p->addGraph(p->xAxis, p->yAxis2);
    t->addData(1700000000.0, 20.0);
    t->addData(1700000100.0, 30.0);

    QSignalSpy replots(p, &QCustomPlot::afterReplot);
    plot.setDefaultYRange();
    // A fixed range that ignores the curves, whose intensities run only from 5 to 25.
    EXPECT_EQ(p->yAxis->range(), QCPRange(-10000, 70000));
    EXPECT_EQ(replots.size(), 1);

    // This window contains none of the data points, which lie at 0 and 100 s. The fit below still
    // reaches 5 to 25 and 20 to 30, so it uses all the data, not just the visible part.
    p->xAxis->setRange(1700000040.0, 1700000057.0);
    plot.rescaleKeepRange();
    EXPECT_EQ(p->xAxis->range(), QCPRange(1700000040.0, 1700000057.0));
    EXPECT_EQ(p->yAxis->range(), QCPRange(5, 25));
    EXPECT_EQ(p->yAxis2->range(), QCPRange(20, 30));
    EXPECT_EQ(replots.size(), 2);
}

TEST_F(SequencePlotTest, CurvesComeAndGo)
{
    QCustomPlot *p = plotOf(plot);
    // QPointer turns null when its object is deleted, which shows that removal destroys the graph
    // and does not merely detach it.
    QPointer<QCPGraph> a = p->addGraph();
    QPointer<QCPGraph> b = p->addGraph();
    QSignalSpy replots(p, &QCustomPlot::afterReplot);
    plot.removeCurve(a);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(p->graphCount(), 1);
    EXPECT_EQ(replots.size(), 1);
    plot.removeCurve(a); // already gone: nothing
    plot.removeCurve(QPointer<QCPGraph>());
    EXPECT_EQ(replots.size(), 1);
    // Gives clearPlot two graphs to remove, for which a single replot is expected.
    p->addGraph();
    plot.clearPlot();
    EXPECT_EQ(p->graphCount(), 0);
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(replots.size(), 2);

    plot.showTemperatureAxis(true);
    EXPECT_TRUE(p->yAxis2->visible());
    plot.showTemperatureAxis(false);
    EXPECT_FALSE(p->yAxis2->visible());
}

TEST_F(SequencePlotTest, ThePagesDrawThroughThePlot)
{
    QCustomPlot *p = plotOf(plot);
    QCPGraph *intensity = plot.addCurve({Qt::red, "500"});
    // The last member, true, puts the curve on the temperature axis; the first curve leaves it out
    // and lands on the intensity axis.
    QCPGraph *temperature = plot.addCurve({Qt::blue, "温度", QCPScatterStyle::ssCircle, 6.0, true});
    EXPECT_EQ(p->graphCount(), 2);
    EXPECT_EQ(intensity->valueAxis(), p->yAxis);
    EXPECT_EQ(temperature->valueAxis(), p->yAxis2);
    EXPECT_TRUE(plot.hasCurve(intensity));
    // A curve belongs to the page that added it, so another page must deny having it, and a null
    // pointer belongs to none.
    SequencePlot other;
    EXPECT_FALSE(other.hasCurve(intensity));
    EXPECT_FALSE(plot.hasCurve(nullptr));

    // Takes the upper edge and the width: 1000 - 17 = 983.
    plot.showTimeUpTo(1000.0, 17.0);
    EXPECT_EQ(p->xAxis->range(), QCPRange(983.0, 1000.0));
    plot.setTimeRange(10.0, 20.0);
    EXPECT_EQ(p->xAxis->range(), QCPRange(10.0, 20.0));
    plot.setIntensityRange(-3.0, 8.0);
    EXPECT_EQ(p->yAxis->range(), QCPRange(-3.0, 8.0));
    QSharedPointer<QCPAxisTicker> ticker(new QCPAxisTicker);
    plot.setTimeAxis(ticker, 60);
    plot.setTimeAxisLabel("Counter");
    // Compares pointers: the axis must share the given ticker, not hold a copy.
    EXPECT_EQ(p->xAxis->ticker(), ticker);
    EXPECT_EQ(p->xAxis->tickLabelRotation(), 60);
    EXPECT_EQ(p->xAxis->label(), QString("Counter"));

    QScrollBar *bar = childNamed<QScrollBar>(plot, "scrollBar");
    {
        // Blocking the bar's signals sets its state without moving the window. The range comes
        // first, since setValue(100) would be clamped to the old maximum.
        const QSignalBlocker blocker(bar);
        bar->setRange(0, 100);
        bar->setValue(100);
    }
    EXPECT_TRUE(plot.followsNewest());
    {
        const QSignalBlocker blocker(bar);
        bar->setValue(40);
    }
    EXPECT_FALSE(plot.followsNewest());

    // Unlike clearPlot, clearCurves leaves the replot to the caller, so curves can be cleared and
    // added again with one refresh at the end.
    QSignalSpy replots(p, &QCustomPlot::afterReplot);
    plot.clearCurves();
    EXPECT_EQ(p->graphCount(), 0);
    EXPECT_EQ(replots.count(), 0) << "clearing waits for the next refresh";
    plot.refresh();
    EXPECT_EQ(replots.count(), 1);
}

// The time labels stand apart however wide the page is: two turned labels a distance d apart do
// not overlap when d·cos(angle) reaches their width or d·sin(angle) their height.
TEST(SequencePlot, TimeLabelsNeverLieOverEachOther)
{
    for (int width : {360, 700, 1400}) {
        SequencePlot page;
        page.resize(width, 400);
        page.show();
        QCustomPlot *plot = plotOf(page);
        const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        plot->xAxis->setRange(now - 3600, now);
        // Ticks depend on the axis width, and the automatic margins depend on the tick labels. The
        // second replot computes the ticks from the layout that the first one settled.
        plot->replot();
        plot->replot();
        const QVector<double> ticks = plot->xAxis->tickVector();
        const QVector<QString> labels = plot->xAxis->tickVectorLabels();
        // With fewer than two ticks the loop below would compare nothing and pass.
        ASSERT_GE(ticks.size(), 2) << width;
        const QFontMetrics metrics(plot->xAxis->tickLabelFont());
        // The axis keeps its rotation in degrees while the standard functions take radians; the
        // direction of the turn does not matter for the distance.
        const double angle = qDegreesToRadians(std::abs(plot->xAxis->tickLabelRotation()));
        for (int i = 1; i < ticks.size(); ++i) {
            const double apart = std::abs(plot->xAxis->coordToPixel(ticks[i]) - plot->xAxis->coordToPixel(ticks[i - 1]));
            // A label may span several lines, so its width is that of the widest line and its
            // height that of all lines together.
            const QStringList lines = labels[i].split('\n');
            int w = 0;
            for (const QString &line : lines)
                w = std::max(w, metrics.horizontalAdvance(line));
            const double h = metrics.height() * lines.size();
            // One condition is enough. At 30 degrees, a label 60 px wide and 30 px high needs
            // about 69.3 px by its width but only 60 px by its height, so 60 px apart already
            // passes.
            EXPECT_TRUE(apart * std::cos(angle) >= w || apart * std::sin(angle) >= h)
                << width << " px: labels " << i - 1 << " and " << i << " are " << apart << " px apart";
        }
    }
}
