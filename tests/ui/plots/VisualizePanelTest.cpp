#include "app/ConfigManager.h"
#include "VisualizePanelProbe.h"
#include "ui/plots/PlotPanelHost.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/plots/SpectrumPlotterHost.h"
#include "app/WorkbenchState.h"
#include "ui/plots/VisualizePanel.h"
#include "PlotOf.h"

#include <gtest/gtest.h>

#include "ui/plots/QcpInclude.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <memory>

namespace {
// Records what the panel asks of its window.
class RecordingHost : public PlotPanelHost
{
public:
    void reapplyScaleMode() override { calls << "reapplyScaleMode"; }
    void setAxisTitles() override { calls << "setAxisTitles"; }
    QVector<double> firstRecordXAxis() override { return recordX; }
    void setCurrentPointIndex(int index) override { pointIndex = index; }
    void showPointValues(const QStringList &n, const QVector<double> &k, const QVector<double> &,
                         const QVector<double> &v) override
    {
        names = n;
        keys = k;
        values = v;
    }
    QVector<PeakRecord> peaks() override { return peakList; }
    void showPeakInfo(double wavelength, double ramanShift, double, double) override
    {
        shownPeak = {wavelength, ramanShift};
    }
    bool mapStageActionChecked() override { return false; }
    void buildGrayImage(double x) override { grayAt << x; }
    void showSlopeAtWavelength(double x) override { slopeAt << x; }
    void startFillPeakTimer() override { ++fillRequests; }

    QStringList calls;
    QVector<double> recordX;
    int pointIndex = -1;
    QStringList names;
    QVector<double> keys;
    QVector<double> values;
    QVector<PeakRecord> peakList;
    QVector<double> shownPeak;
    QVector<double> grayAt;
    QVector<double> slopeAt;
    int fillRequests = 0;
};

class VisualizePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("plots");
        Prompter::setInstance(&prompter);
    }
    void TearDown() override
    {
        panel.reset();
        Prompter::setInstance(nullptr);
        sandbox.reset();
    }

    VisualizePanel *make()
    {
        panel = std::make_unique<VisualizePanel>();
        panel->setHost(&host);
        panel->setFixedSize(800, 600);
        panel->show();
        QApplication::processEvents();
        plotOf(*panel)->replot();
        return panel.get();
    }

    // A curve of five points on the wavelength axis, named and carrying its record id.
    QCPGraph *addCurve(const QString &name, const QUuid &id, double offset = 0)
    {
        QCPGraph *graph = plotOf(*panel)->addGraph();
        graph->setData({500, 600, 700, 800, 900}, {10 + offset, 20 + offset, 30 + offset, 40 + offset, 50 + offset});
        graph->setName(name);
        graph->setProperty("id", id);
        graph->setPen(QPen(Qt::blue));
        plotOf(*panel)->xAxis->setRange(400, 1000);
        plotOf(*panel)->yAxis->setRange(-1000, 1000);
        plotOf(*panel)->replot();
        return graph;
    }

    // The widget position of a plot coordinate, through the plot's own conversion.
    QPoint at(double x, double y) const
    {
        return QPoint(qRound(plotOf(*panel)->xAxis->coordToPixel(x)),
                      qRound(plotOf(*panel)->yAxis->coordToPixel(y)));
    }

    void press(Qt::MouseButton button, QPoint pos)
    {
        QMouseEvent event(QEvent::MouseButtonPress, pos, plotOf(*panel)->mapToGlobal(pos), button, button,
                          Qt::NoModifier);
        panel->mousePressEvent(&event);
    }
    void release(Qt::MouseButton button, QPoint pos)
    {
        QMouseEvent event(QEvent::MouseButtonRelease, pos, plotOf(*panel)->mapToGlobal(pos), button,
                          Qt::NoButton, Qt::NoModifier);
        panel->mouseReleaseEvent(&event);
    }
    void move(QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent event(QEvent::MouseMove, pos, plotOf(*panel)->mapToGlobal(pos), Qt::NoButton, buttons,
                          Qt::NoModifier);
        panel->onMouseMove(&event);
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    RecordingHost host;
    std::unique_ptr<VisualizePanel> panel;
};

struct UnitStart
{
    int unit;
    const char *button;
    double xUpper;
    const char *title;
};
}

TEST_F(VisualizePanelTest, ConstructionFollowsTheStoredUnit)
{
    const UnitStart cases[] = {{0, "像素(Pixel)", 2048, "Pixel"},
                               {1, "波长(nm)", 1600, "Wavelength(nm)"},
                               {2, "拉曼位移(cm-1)", 3200, "Raman Shift(cm-1)"},
                               {3, "波数(cm-1)", 99999, "Wave Number(cm-1)"}};
    for (const UnitStart &c : cases) {
        sandbox->store()->setXAxisType(c.unit);
        VisualizePanel p;
        QStringList checked;
        for (QRadioButton *b : {p.findChild<QRadioButton *>("pixelButton"), p.findChild<QRadioButton *>("wavelengthButton"), p.findChild<QRadioButton *>("wavenumberButton"), p.findChild<QRadioButton *>("ramanShiftButton")})
            if (b->isChecked())
                checked << b->text();
        EXPECT_EQ(checked, QStringList{QString::fromUtf8(c.button)}) << c.unit;
        EXPECT_EQ(plotOf(p)->xAxis->range().lower, 0);
        EXPECT_EQ(plotOf(p)->xAxis->range().upper, c.xUpper);
        EXPECT_EQ(plotOf(p)->xAxis->label(), QString(c.title));
        EXPECT_EQ(plotOf(p)->yAxis->range().lower, -10000);
        EXPECT_EQ(plotOf(p)->yAxis->range().upper, 70000);
        EXPECT_EQ(plotOf(p)->yAxis->label(), QString("Intensity"));
        EXPECT_FALSE(VisualizePanelProbe::markerLine(p)->visible());
        EXPECT_FALSE(VisualizePanelProbe::tracerLayer(p)->visible());
    }
    // Button order under the plot.
    VisualizePanel p;
    QStringList order;
    for (QRadioButton *b : p.findChildren<QRadioButton *>())
        order << b->text();
    EXPECT_EQ(order, (QStringList{"像素(Pixel)", "波长(nm)", "波数(cm-1)", "拉曼位移(cm-1)"}));

    sandbox->store()->setXAxisType(7);
    VisualizePanel other;
    for (QRadioButton *b : other.findChildren<QRadioButton *>())
        EXPECT_FALSE(b->isChecked());
}

TEST_F(VisualizePanelTest, ChoosingWavenumbersStoresReappliesAndEmits)
{
    sandbox->store()->setXAxisType(1);
    make();
    QSignalSpy spy(panel.get(), &VisualizePanel::viewModeChange);
    panel->findChild<QRadioButton *>("wavenumberButton")->click();
    EXPECT_EQ(sandbox->store()->getXAxisType(), 3);
    EXPECT_EQ(host.calls, (QStringList{"reapplyScaleMode", "setAxisTitles"}));
    EXPECT_EQ(plotOf(*panel)->xAxis->label(), QString("Wave Number(cm-1)"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
}

TEST_F(VisualizePanelTest, NoTracerWithoutASelectedCurve)
{
    make();
    addCurve("a", QUuid::createUuid());
    move(at(650, 0));
    EXPECT_FALSE(VisualizePanelProbe::tracerLayer(*panel)->visible());

    plotOf(*panel)->graph(0)->setSelection(QCPDataSelection(QCPDataRange(0, 5)));
    move(at(650, 0));
    EXPECT_TRUE(VisualizePanelProbe::tracerLayer(*panel)->visible());
    EXPECT_TRUE(VisualizePanelProbe::tracerLabel(*panel)->text().startsWith("a\n["));
    // Ten pixels right of the mouse.
    EXPECT_NEAR(VisualizePanelProbe::tracerLabel(*panel)->position->coords().x(), at(650, 0).x() + 10, 1e-9);
}

TEST_F(VisualizePanelTest, MiddleDragShiftsOnlyTheDisplayedCurve)
{
    make();
    QCPGraph *graph = addCurve("a", QUuid::createUuid());
    addCurve("b", QUuid::createUuid(), 100);
    graph->setSelection(QCPDataSelection(QCPDataRange(0, 5)));
    const QPoint start = at(700, 0);
    press(Qt::MiddleButton, start);
    ASSERT_TRUE(VisualizePanelProbe::dragging(*panel));
    const double startY = VisualizePanelProbe::dragStartY(*panel);
    const QPoint end(start.x(), qRound(plotOf(*panel)->yAxis->coordToPixel(startY + 500)));
    move(end, Qt::MiddleButton);
    const double shift = plotOf(*panel)->yAxis->pixelToCoord(end.y()) - startY;
    EXPECT_NEAR(shift, 500, 5);
    EXPECT_NEAR(graph->data()->at(0)->value, 10 + shift, 1e-9);
    EXPECT_NEAR(graph->data()->at(4)->value, 50 + shift, 1e-9);
    // The other curve stays.
    EXPECT_EQ(plotOf(*panel)->graph(1)->data()->at(0)->value, 110);
    release(Qt::MiddleButton, end);
    EXPECT_FALSE(VisualizePanelProbe::dragging(*panel));
    EXPECT_TRUE(VisualizePanelProbe::dragKeys(*panel).isEmpty());
    EXPECT_NEAR(graph->data()->at(0)->value, 10 + shift, 1e-9);
}

TEST_F(VisualizePanelTest, LeftClickPlacesTheMarkerAndListsValues)
{
    make();
    addCurve("a", QUuid::createUuid());
    host.recordX = {500, 600, 700, 800, 900};
    // The pixel whose coordinate is exactly 600 is hard to hit: take the coordinate of a pixel.
    const QPoint pos = at(650, 5);
    release(Qt::LeftButton, pos);
    const double x = plotOf(*panel)->xAxis->pixelToCoord(pos.x());
    EXPECT_TRUE(VisualizePanelProbe::markerLine(*panel)->visible());
    EXPECT_DOUBLE_EQ(panel->selectedPosition(), x);
    EXPECT_EQ(host.pointIndex, 1);
    EXPECT_EQ(host.names, QStringList{"a"});
    EXPECT_EQ(host.fillRequests, 1);

    // A click exactly on a key keeps the current index (strict interval test).
    host.pointIndex = 42;
    host.recordX = {x - 100, x, x + 100};
    release(Qt::LeftButton, pos);
    EXPECT_EQ(host.pointIndex, 42);
}

TEST_F(VisualizePanelTest, ReadOutLeftOfTheFirstKey)
{
    make();
    addCurve("a", QUuid::createUuid());
    panel->listValuesAt(100); // nearer to 0 than to 500
    EXPECT_EQ(host.keys, QVector<double>{0});
    EXPECT_EQ(host.values, QVector<double>{0});
    panel->listValuesAt(400); // nearer to 500
    EXPECT_EQ(host.keys, QVector<double>{500});
    EXPECT_EQ(host.values, QVector<double>{10});
}

TEST_F(VisualizePanelTest, PixelUnitRefusesPeakSnappingOnlyWithPeaks)
{
    sandbox->store()->setXAxisType(0);
    make();
    addCurve("a", QUuid::createUuid());
    release(Qt::RightButton, at(650, 0));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(host.fillRequests, 1);

    PeakRecord peak;
    peak.peakRamanShift = 700;
    host.peakList = {peak};
    release(Qt::RightButton, at(650, 0));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("问题"));
    EXPECT_EQ(prompter.prompts[0].text, QString("不支持在PIXEL坐标轴下进行寻峰"));
    // The refusal asks for no fill.
    EXPECT_EQ(host.fillRequests, 1);
}

TEST_F(VisualizePanelTest, RightClickSnapsToTheNearestPeak)
{
    sandbox->store()->setXAxisType(1);
    make();
    addCurve("a", QUuid::createUuid());
    PeakRecord far;
    far.peakWavelength = 900;
    far.peakRamanShift = 1;
    PeakRecord near;
    near.peakWavelength = 700;
    near.peakRamanShift = 2;
    host.peakList = {far, near};
    release(Qt::RightButton, at(680, 0));
    EXPECT_EQ(host.shownPeak, (QVector<double>{700, 2}));
    // The read-out scans every second key: 900 is the first above 700, and its left neighbour
    // 800 is taken since 700 - 800 is not larger than 900 - 700.
    EXPECT_EQ(host.keys, QVector<double>{800});
    EXPECT_FALSE(VisualizePanelProbe::markerLine(*panel)->visible());
}

TEST_F(VisualizePanelTest, SelectionPensAndAnnouncedId)
{
    make();
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    QCPGraph *ga = addCurve("a", a);
    QCPGraph *gb = addCurve("b", b, 100);
    QSignalSpy spy(panel.get(), &VisualizePanel::graphSelectedChange);
    ga->setSelection(QCPDataSelection(QCPDataRange(0, 5)));
    panel->selectShow();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUuid(), a);
    EXPECT_DOUBLE_EQ(ga->selectionDecorator()->pen().widthF(), 1.5);
    EXPECT_DOUBLE_EQ(gb->pen().widthF(), 1);
    EXPECT_NEAR(gb->pen().color().alphaF(), 0.5, 0.01);

    panel->setGraphSelected(b);
    EXPECT_TRUE(gb->selected());
    EXPECT_DOUBLE_EQ(gb->selectionDecorator()->pen().widthF(), 1.5);
    EXPECT_NEAR(ga->pen().color().alphaF(), 0.5, 0.01);
    EXPECT_TRUE(plotOf(*panel)->legend->itemWithPlottable(gb)->selected());
}

TEST_F(VisualizePanelTest, CopyDataPutsTheFirstCurveOnTheClipboard)
{
    make();
    QApplication::clipboard()->setText("before");
    panel->copydata();
    EXPECT_EQ(QApplication::clipboard()->text(), QString("before"));
    addCurve("a", QUuid::createUuid());
    panel->copydata();
    EXPECT_EQ(QApplication::clipboard()->text(), QString("500\t10\r\n600\t20\r\n700\t30\r\n800\t40\r\n900\t50\r\n"));

    prompter.menuAnswers << "保存光谱图片";
    press(Qt::RightButton, at(650, 0));
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.last().kind, QString("menu"));
    EXPECT_EQ(prompter.prompts.last().text, QString("复制采集图谱数据|保存光谱图片"));
    EXPECT_FALSE(QApplication::clipboard()->pixmap().isNull());
}

TEST_F(VisualizePanelTest, MarkerLineAndItemsAreRecreated)
{
    make();
    plotOf(*panel)->clearItems();
    panel->setMarkerLine(650);
    ASSERT_NE(VisualizePanelProbe::markerLine(*panel), nullptr);
    EXPECT_EQ(VisualizePanelProbe::markerLine(*panel)->property("name").toString(), QString("line"));
    EXPECT_TRUE(VisualizePanelProbe::markerLine(*panel)->visible());
    EXPECT_EQ(VisualizePanelProbe::markerLine(*panel)->point1->coords(), QPointF(650, 10));

    panel->resetItems();
    EXPECT_EQ(plotOf(*panel)->itemCount(), 3); // marker line, tracer, label
    EXPECT_FALSE(VisualizePanelProbe::markerLine(*panel)->visible());
    EXPECT_EQ(plotOf(*panel)->layer("TracerLayer"), VisualizePanelProbe::tracerLayer(*panel));
}

// The legend is a box of curve names: without a named curve there is no box to draw.
TEST_F(VisualizePanelTest, TheLegendShowsOnlyWithACurveInIt)
{
    VisualizePanel *p = make();
    QCustomPlot *plot = plotOf(*p);
    p->replot();
    EXPECT_FALSE(plot->legend->visible());
    QCPGraph *graph = plot->addGraph();
    graph->setName("a curve");
    graph->setData({1, 2}, {3, 4});
    p->replot();
    EXPECT_TRUE(plot->legend->visible());
    // Asked away, it stays away with curves in it.
    p->setLegendVisible(false);
    p->replot();
    EXPECT_FALSE(plot->legend->visible());
    p->setLegendVisible(true);
    // A curve left without points (the live curve after a mode change) names nothing drawn.
    graph->data()->clear();
    p->replot();
    EXPECT_FALSE(plot->legend->visible());
    plot->clearGraphs();
    p->replot();
    EXPECT_FALSE(plot->legend->visible());
}

TEST_F(VisualizePanelTest, TheWindowsCommandsReachThePlot)
{
    VisualizePanel *p = make();
    QCustomPlot *plot = plotOf(*p);
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);

    p->setYAxisLabel("Absorb (log)");
    p->setLegendVisible(false);
    p->setXAxisReversed(true);
    p->setXRange(450, 650);
    p->setYRange(-5, 5);
    EXPECT_EQ(replots.count(), 0) << "the settings wait for the next replot";
    p->replot();
    EXPECT_EQ(replots.count(), 1);
    EXPECT_EQ(plot->yAxis->label(), QString("Absorb (log)"));
    EXPECT_FALSE(plot->legend->visible());
    EXPECT_TRUE(plot->xAxis->rangeReversed());
    EXPECT_EQ(plot->xAxis->range(), QCPRange(450, 650));
    EXPECT_EQ(plot->yAxis->range(), QCPRange(-5, 5));

    // A preview curve on its own overlay, both axes spanning its first and last x and its
    // smallest and largest value.
    SpectrumPlotter plotter(nullptr, nullptr);
    p->showPreviewCurve(plotter, "preview", {400, 500, 600, 700}, {3, 9, 1, 4});
    ASSERT_NE(plotter.overlay(plot, "preview"), nullptr);
    EXPECT_EQ(plotter.overlay(plot, "preview")->dataCount(), 4);
    EXPECT_EQ(plot->xAxis->range(), QCPRange(400, 700));
    EXPECT_EQ(plot->yAxis->range(), QCPRange(1, 9));

    // The picture is the plot at its on-screen size.
    EXPECT_EQ(p->picture().size(), plot->size());
    EXPECT_EQ(p->plotterCanvas(), plot);
}

namespace {
// The window's side of the plotter around the panel: a redraw resets the panel's items.
class PanelPlotterHost : public SpectrumPlotterHost
{
public:
    explicit PanelPlotterHost(VisualizePanel &p)
        : panel(p)
    {
    }
    QCustomPlot *currentPlot() override { return panel.plotterCanvas(); }
    void resetCurrentPlotItems() override { panel.resetItems(); }
    int currentPlotScaleMode() const override { return 1; }
    QUuid liveRecordId() const override { return QUuid(); }
    bool wideRangeDevice() const override { return false; }
    void startFillPeakTimer() override {}
    PeakMarkingControls *peakControls() override { return nullptr; }

    VisualizePanel &panel;
};

// The window's side as the window gives it: the plot panel of the display mode, whose canvas is
// then the current plot.
class PanelOnlyHost : public SpectrumPlotterHost
{
public:
    VisualizePanel *currentPlotPanel() const override { return panel; }
    void resetCurrentPlotItems() override {}
    int currentPlotScaleMode() const override { return 1; }
    QUuid liveRecordId() const override { return QUuid(); }
    bool wideRangeDevice() const override { return false; }
    void startFillPeakTimer() override {}
    PeakMarkingControls *peakControls() override { return nullptr; }

    VisualizePanel *panel = nullptr;
};

// A live frame of five points whose intensities start at first.
SpectrumArraySet liveFrame(double first)
{
    SpectrumArraySet a;
    for (int i = 0; i < 5; ++i) {
        a.wavelengths << 500.0 + 100 * i;
        a.processedWavelengths << 500.0 + 100 * i;
        a.ramanShifts << 100.0 + i;
        a.processedRamanShifts << 100.0 + i;
        a.wavenumbers << 20000.0 - i;
        a.processedWavenumbers << 20000.0 - i;
        a.darkSpectra << 0.0;
        a.resampledDarkSpectra << 0.0;
        a.rawSpectra << first + i;
        a.darkSubtractedSpectra << first + i;
        a.resampledSpectra << first + i;
        a.processedSpectra << first + i;
    }
    return a;
}
} // namespace

// Frame after frame the panel's own items stay on the plot untouched, so the plot's paint buffers
// stay valid and a frame redraws the live layer alone, without a replot of the whole plot. A shown
// marker line, a shown tracer and an item another page added go with the next frame, which then
// redraws the whole plot once.
TEST_F(VisualizePanelTest, aLiveFrameRedrawsTheLiveLayerOnly)
{
    make();
    QCustomPlot *plot = plotOf(*panel);
    plot->xAxis->setRange(400, 1000);
    plot->yAxis->setRange(-100, 100);
    WorkbenchState workbench;
    workbench.setDisplayMode(3);
    DataSource store(workbench);
    SpectrumRecord record;
    record[RecordKey::Id] = QUuid::createUuid();
    record[RecordKey::Name] = QString("live");
    record[RecordKey::PlotColor] = QColor(Qt::blue);
    store.append(liveFrame(10), record);
    PanelPlotterHost plotterHost(*panel);
    SpectrumPlotter plotter(&store, &plotterHost);
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);

    const auto frame = [&](double first) {
        store.setLastAcquisition(liveFrame(first), record);
        store.replaceFirstWithLastAcquisition();
        plotter.showAcquisition(plot, 3);
    };
    frame(10); // the first frame makes the live layer and the curve's pen
    ASSERT_NE(plot->layer("live"), nullptr);

    struct Step
    {
        const char *what;
        std::function<void()> before;
        int replots;
    };
    const Step steps[] = {
        {"a plain frame", [] {}, 0},
        {"another plain frame", [] {}, 0},
        {"a shown marker line", [&] { panel->setMarkerLine(650); }, 1},
        {"a shown tracer",
         [&] {
             plot->graph(0)->setSelection(QCPDataSelection(QCPDataRange(0, 5)));
             move(at(700, 30));
             ASSERT_TRUE(VisualizePanelProbe::tracerLayer(*panel)->visible());
         },
         1},
        {"an item of another page", [&] { new QCPItemText(plot); }, 1},
        {"a plain frame after them", [] {}, 0},
    };
    double first = 20;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        const QCPAbstractItem *line = VisualizePanelProbe::markerLine(*panel);
        const QCPAbstractItem *label = VisualizePanelProbe::tracerLabel(*panel);
        replots.clear();
        frame(first);
        EXPECT_EQ(replots.count(), step.replots);
        // Only a full replot may follow new own items.
        if (step.replots == 0) {
            EXPECT_EQ(VisualizePanelProbe::markerLine(*panel), line);
            EXPECT_EQ(VisualizePanelProbe::tracerLabel(*panel), label);
        }
        ASSERT_EQ(plot->graphCount(), 1);
        EXPECT_EQ(plot->graph(0)->data()->at(0)->value, first);
        EXPECT_EQ(plot->itemCount(), 3); // marker line, tracer, label
        EXPECT_FALSE(VisualizePanelProbe::markerLine(*panel)->visible());
        EXPECT_FALSE(VisualizePanelProbe::tracerLayer(*panel)->visible());
        first += 10;
    }
}

// A host that gives only its plot panel has the panel's canvas as its current plot, and the
// plotter draws there; without a panel there is no plot.
TEST_F(VisualizePanelTest, thePanelsCanvasIsTheCurrentPlot)
{
    make();
    PanelOnlyHost windowSide;
    SpectrumPlotter plotter(nullptr, &windowSide);
    EXPECT_EQ(windowSide.currentPlot(), nullptr);
    EXPECT_FALSE(plotter.hasPlot());
    windowSide.panel = panel.get();
    EXPECT_EQ(windowSide.currentPlot(), plotOf(*panel));
    const int before = plotOf(*panel)->graphCount();
    EXPECT_TRUE(plotter.setOverlay("fit", {1, 2}, {3, 4}, QPen(Qt::red)));
    EXPECT_EQ(plotOf(*panel)->graphCount(), before + 1);
}

// A record of many points is drawn per pixel column, yet the readouts, the tracer and the copy
// give the record's own points: the nearest of all of them, and every one of them.
TEST_F(VisualizePanelTest, ALargeRecordsReadoutsUseAllItsPoints)
{
    make();
    constexpr int n = 300000;
    QVector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = 1000.0 + i;
        // Low in the middle of each run of 100, so a middle point is never one a column draws.
        y[i] = 10.0 * std::abs(i % 100 - 50) + i % 3;
    }
    QCPGraph *graph = SpectrumPlotter::addRecordCurve(plotOf(*panel), x, y, QPen(Qt::blue), "large", QUuid::createUuid());
    plotOf(*panel)->xAxis->setRange(1000, 1000 + n);
    plotOf(*panel)->yAxis->setRange(-10, 600);
    plotOf(*panel)->replot();
    ASSERT_LT(graph->data()->size(), 10000);

    // The point readout: the record's point nearest to the key asked for.
    const int probe = 123457; // its value, 10 * 7 + 1, lies inside its column's range
    panel->listValuesAt(x[probe] + 0.3);
    EXPECT_EQ(host.names, QStringList{"large"});
    EXPECT_EQ(host.keys, QVector<double>{x[probe]});
    EXPECT_EQ(host.values, QVector<double>{y[probe]});

    // The tracer on the selected curve, where the mouse is.
    graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
    const QPoint pos = at(x[probe], 0);
    move(pos);
    const double key = plotOf(*panel)->xAxis->pixelToCoord(pos.x());
    const int nearest = qBound(0, int(std::lround(key - 1000.0)), n - 1);
    ASSERT_TRUE(VisualizePanelProbe::tracerLayer(*panel)->visible());
    EXPECT_EQ(VisualizePanelProbe::tracerLabel(*panel)->text(),
              QString::asprintf("large\n[%.3f,%.3f]", x[nearest], y[nearest]));

    // The copy holds every point.
    panel->copydata();
    const QStringList lines = QApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), n);
    EXPECT_EQ(lines.first(), QString("1000\t500"));
    EXPECT_EQ(lines.at(probe), QString("124457\t71"));
    EXPECT_EQ(lines.last(), QString("300999\t492"));
}
