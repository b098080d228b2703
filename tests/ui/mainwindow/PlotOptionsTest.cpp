/*
 * Checks the plot options of the real window: the switches that flip a stored setting together
 * with the check mark of its action, the normalised drawing, the rainbow fill with its delay
 * timer, and the colour and filter dialogs. Most tests call the option slots straight through the
 * window probe and then compare the config store, the actions and the plots. Records enter through
 * the data source and the record panel and are drawn when the selected spectra are viewed. The
 * window has to be open before the helpers or the probe are used, and a drawing made earlier does
 * not show a later change of normalisation.
 */
#include "FilterDialogProbe.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/filters/FilterDialog.h"
#include "MainWindowFixture.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"
#include "ui/plots/VisualizePanel.h"
#include "PlotOf.h"
#include "app/WorkbenchState.h"

#include "ui/plots/QcpInclude.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include "MainWindowProbe.h"

namespace {
// Adds helpers for feeding records to the window and for sending mouse input to its raw plot
// panel; both work on `window`, so open() comes first.
class PlotOptionsTest : public MainWindowTest
{
protected:
    // A record whose every axis runs from 300 to 900 over 61 points, with the given intensities.
    QUuid addRecord(const QString &name, const QVector<double> &y)
    {
        // The points are spread evenly, so 61 of them lie 10 apart: 300, 310, up to 900. At least
        // two are needed, since a single one would divide zero by zero.
        QVector<double> x;
        for (int i = 0; i < y.size(); ++i)
            x << 300 + 600.0 * i / (y.size() - 1);
        SpectrumArraySet arrays;
        arrays.ramanShifts = arrays.processedRamanShifts = x;
        arrays.wavelengths = arrays.processedWavelengths = x;
        arrays.wavenumbers = arrays.processedWavenumbers = x;
        arrays.rawSpectra = arrays.darkSubtractedSpectra = arrays.resampledSpectra = arrays.processedSpectra = y;
        arrays.darkSpectra = arrays.resampledDarkSpectra = QVector<double>(y.size(), 0.0);
        SpectrumRecord record;
        const QUuid id = QUuid::createUuid();
        record.insert(RecordKey::Id, id);
        record.insert(RecordKey::Name, name);
        record.insert(RecordKey::PlotColor, QColor(Qt::black));
        panelsOf(window).dataSource->append(arrays, record);
        panelsOf(window).dataSourcePanel->addSpectrumItem(record, true);
        // The record is ticked and then made the current item by its name, not by its id.
        panelsOf(window).dataSourcePanel->setCurrentItemByName(name);
        return id;
    }

    // The default length matches the 61 points that addRecord spreads over 300 to 900.
    static QVector<double> flat(double value, int n = 61) { return QVector<double>(n, value); }

    // Releases the mouse over the raw plot and turns the wheel once.
    void releaseAndWheel()
    {
        // The handlers are called directly on the panel, so the effect is there on return, without
        // the event loop running in between.
        VisualizePanel *panel = panelsOf(window).rawPlotPanel;
        const QPoint pos(100, 100);
        // On a release the left button is the one that changed, and none is held any more, hence
        // the two different button arguments.
        QMouseEvent release(QEvent::MouseButtonRelease, pos, panel->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        panel->mouseReleaseEvent(&release);
        // An angle of 120 is one notch of an ordinary mouse wheel.
        QWheelEvent wheel(QPointF(pos), QPointF(panel->mapToGlobal(pos)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        panel->wheelEvent(&wheel);
    }
};

// One row of the switch table: the slot to call, the action whose mark has to follow, and a reader
// for the stored value.
struct Switch
{
    // Used only in failure messages, to tell which row went wrong.
    const char *name;
    void (WindowPlotOptions::*slot)();
    const char *action;
    // Returns the setting as a number, 1 meaning on, so that the one boolean setting fits the same
    // comparisons as the others.
    std::function<int(ConfigManager *)> stored;
};

TEST_F(PlotOptionsTest, EverySwitchInvertsItsSettingAndMarkAndTwiceRestoresThem)
{
    const Switch switches[] = {
        {"show_legend", &WindowPlotOptions::openShowGraphicItem, "showGraphicItemAct",
         [](ConfigManager *c) { return c->getShowLegend(); }},
        {"showpeakx", &WindowPlotOptions::openShowPeakX, "showPeakXAct",
         [](ConfigManager *c) { return c->getShowPeakX(); }},
        {"showpeaky", &WindowPlotOptions::openShowPeakY, "showPeakYAct",
         [](ConfigManager *c) { return c->getShowPeakY(); }},
        {"showpeakline", &WindowPlotOptions::openShowPeakLine, "showPeakLineAct",
         [](ConfigManager *c) { return c->getShowPeakLine(); }},
        {"showfillpeak", &WindowPlotOptions::openShowFillPeak, "showFillPeakAct",
         [](ConfigManager *c) { return c->getShowFillPeak(); }},
        {"DisplayNormalization", &WindowPlotOptions::openDisplayNormalization, "displayNormalizationAct",
         [](ConfigManager *c) { return c->getDisplayNormalization() ? 1 : 0; }},
        {"xAxisReversed", &WindowPlotOptions::XAisReversed, "xAxisReversedAct",
         [](ConfigManager *c) { return c->getXAxisReversed(); }},
    };
    MainWindow *w = open();
    for (const Switch &s : switches) {
        SCOPED_TRACE(s.name);
        const int before = s.stored(store);
        const bool markBefore = before == 1;
        QAction *action = w->action(s.action);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isCheckable());
        // The mark is brought in line with the setting by hand, so that both start from the same
        // state and the slot has to flip both.
        action->setChecked(markBefore);
        (MainWindowProbe(w).plotOptions().*(s.slot))();
        // A setting of 1 has to become 0, and anything else 1. The second call brings 1 back to 1
        // by way of 0, and the mark moves with it each time.
        EXPECT_EQ(s.stored(store), before == 1 ? 0 : 1);
        EXPECT_EQ(action->isChecked(), !markBefore);
        (MainWindowProbe(w).plotOptions().*(s.slot))();
        EXPECT_EQ(s.stored(store), before == 1 ? 1 : 0);
        EXPECT_EQ(action->isChecked(), markBefore);
    }
    // The defaults: the legend and the three peak switches on, the rest off.
    const int expectedDefaults[] = {1, 1, 1, 1, 0, 0, 0};
    // The values stand in the order of the rows above, so a new row needs its default at the same
    // place. They can be read after the loop because each switch was flipped twice and is back
    // where it started.
    for (size_t i = 0; i < std::size(switches); ++i)
        EXPECT_EQ(switches[i].stored(store), expectedDefaults[i]) << switches[i].name;
}

TEST_F(PlotOptionsTest, LegendAndXReversalTouchOnlyTheRawPlot)
{
    MainWindow *w = open();
    QCustomPlot *raw = plotOf(*panelsOf(w).rawPlotPanel);
    QCustomPlot *dark = plotOf(*panelsOf(w).darkPlotPanel);
    QCustomPlot *processed = plotOf(*panelsOf(w).processedPlotPanel);
    // The legend states of the other two plots are remembered, not assumed, and only have to be
    // unchanged at the end.
    const bool darkLegend = panelsOf(w).darkPlotPanel->isLegendWanted();
    const bool processedLegend = panelsOf(w).processedPlotPanel->isLegendWanted();

    MainWindowProbe(w).plotOptions().openShowGraphicItem();
    // The legend is on by default, so the first call turns it off. Both the panel's wish and the
    // legend object of the plot have to agree.
    EXPECT_FALSE(panelsOf(w).rawPlotPanel->isLegendWanted());
    EXPECT_FALSE(raw->legend->visible());
    MainWindowProbe(w).plotOptions().openShowGraphicItem();
    EXPECT_TRUE(panelsOf(w).rawPlotPanel->isLegendWanted());
    EXPECT_EQ(panelsOf(w).darkPlotPanel->isLegendWanted(), darkLegend);
    EXPECT_EQ(panelsOf(w).processedPlotPanel->isLegendWanted(), processedLegend);

    MainWindowProbe(w).plotOptions().XAisReversed();
    EXPECT_TRUE(raw->xAxis->rangeReversed());
    EXPECT_FALSE(dark->xAxis->rangeReversed());
    EXPECT_FALSE(processed->xAxis->rangeReversed());
    MainWindowProbe(w).plotOptions().XAisReversed();
    EXPECT_FALSE(raw->xAxis->rangeReversed());
}

TEST_F(PlotOptionsTest, NormalisationScalesTheNextDrawingToAMaximumOf10000)
{
    MainWindow *w = open();
    QVector<double> y;
    for (int i = 0; i < 61; ++i)
        y << 50 + 3 * i; // maximum 230 at the last point
    addRecord("norm", y);
    panelsOf(w).dataSourcePanel->viewSelSpectrum();
    QCustomPlot *plot = plotOf(*w->visualizePanel());
    // Looks at the plot afresh on each call, over every point of every graph. Without any point it
    // returns -1e300, which is why the graph count is asserted before the first use.
    auto maximum = [&] {
        double top = -1e300;
        for (int g = 0; g < plot->graphCount(); ++g)
            for (auto it = plot->graph(g)->data()->constBegin(); it != plot->graph(g)->data()->constEnd(); ++it)
                top = std::max(top, it->value);
        return top;
    };
    ASSERT_GT(plot->graphCount(), 0);
    EXPECT_DOUBLE_EQ(maximum(), 230);
    MainWindowProbe(w).plotOptions().openDisplayNormalization();
    EXPECT_DOUBLE_EQ(maximum(), 230); // nothing at once
    panelsOf(w).dataSourcePanel->viewSelSpectrum();
    // Viewing the spectra again is what applies the option: the peak of 230 is now drawn at 10000.
    // The small tolerance allows for rounding in the scaling.
    EXPECT_NEAR(maximum(), 10000, 1e-9);
}

// The colour under a flat curve on the raw plot at the given wavelength, half way down to zero.
QColor colourUnderCurve(QCustomPlot *plot, const QImage &image, double x, int dx = 0)
{
    // The shift dx is added after rounding, so it moves the sample by whole screen pixels and not
    // by wavelength.
    const int px = qRound(plot->xAxis->coordToPixel(x)) + dx;
    const int py = qRound(plot->yAxis->coordToPixel(50));
    return image.pixelColor(px, py);
}

// Compares channel by channel and ignores alpha. With the default tolerance an expected 128
// accepts 120 to 136, both ends included.
bool near(const QColor &seen, int r, int g, int b, int tolerance = 8)
{
    return std::abs(seen.red() - r) <= tolerance && std::abs(seen.green() - g) <= tolerance &&
           std::abs(seen.blue() - b) <= tolerance;
}

TEST_F(PlotOptionsTest, RainbowFillRunsVioletToRedUnderAFlatCurve)
{
    MainWindow *w = open();
    store->setShowFillPeak(1);
    w->originalMode(); // the raw plot on top, so it has its on-screen geometry
    QCustomPlot *plot = plotOf(*panelsOf(w).rawPlotPanel);
    // A fixed size gives the curve enough pixels for sampling single wavelengths; the wait below
    // makes sure the size has really reached the plot before anything is measured.
    plot->setFixedSize(900, 500);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_TRUE(waitFor([&] { return plot->viewport().size() == QSize(900, 500); }));
    plot->clearGraphs();
    QVector<double> x, y;
    for (int i = 0; i <= 600; ++i) {
        x << 300 + i;
        y << 100;
    }
    // The last argument tells the plot that the keys are already in ascending order, which holds
    // for x as built above.
    plot->addGraph()->setData(x, y, true);
    // The ranges are fixed before the picture is taken, because the sampling helper converts
    // wavelengths to pixels through them.
    plot->xAxis->setRange(300, 900);
    plot->yAxis->setRange(0, 200);
    plot->replot();
    w->drawRainbowFill();
    const QImage image = plot->toPixmap().toImage().copy();

    const QColor at380 = colourUnderCurve(plot, image, 380);
    EXPECT_TRUE(near(at380, 128, 0, 128)) << at380.name().toStdString();
    // 500 nm sits at position 0.3 (pure green); a pixel to the right stays on the slow slope to yellow.
    const QColor at500 = colourUnderCurve(plot, image, 500, 1);
    // The position 0.3 follows from a gradient running from 380 to 780: (500 - 380) / (780 - 380)
    // = 120 / 400.
    EXPECT_TRUE(near(at500, 0, 255, 0)) << at500.name().toStdString();
    // From 780 on the red end colour has to continue. The sample is taken one pixel to the right,
    // so that the one at 780 falls past the end and not on the slope before it.
    for (double beyond : {780.0, 800.0, 880.0}) {
        const QColor c = colourUnderCurve(plot, image, beyond, 1);
        EXPECT_TRUE(near(c, 128, 0, 0)) << beyond << " " << c.name().toStdString();
    }
    // Before 380 the violet end colour continues.
    const QColor at320 = colourUnderCurve(plot, image, 320);
    EXPECT_TRUE(near(at320, 128, 0, 128)) << at320.name().toStdString();
    // Above the curve nothing is filled.
    const QColor above = image.pixelColor(qRound(plot->xAxis->coordToPixel(613)), qRound(plot->yAxis->coordToPixel(163)));
    // The sample at height 163 lies between the curve at 100 and the top of the axis at 200, so
    // the white background has to show there.
    EXPECT_TRUE(near(above, 255, 255, 255)) << above.name().toStdString();
}

TEST_F(PlotOptionsTest, RainbowFillOffOnlyReplots)
{
    // The fill setting is left at its default, off, so drawRainbowFill must not give the graph a
    // brush.
    MainWindow *w = open();
    QCustomPlot *plot = plotOf(*panelsOf(w).rawPlotPanel);
    plot->clearGraphs();
    QCPGraph *graph = plot->addGraph();
    graph->setData({300, 900}, {100, 100});
    w->drawRainbowFill();
    EXPECT_EQ(graph->brush().style(), Qt::NoBrush);
}

TEST_F(PlotOptionsTest, FillTimerOnlyWithTheOptionAndOnePerBurst)
{
    MainWindow *w = open();
    ASSERT_FALSE(w->action("showFillPeakAct")->isChecked());
    releaseAndWheel();
    // An id of 0 means that no timer is running. Neither mouse input nor a direct request may
    // start one while the option is off.
    EXPECT_EQ(MainWindowProbe(w).fillPeakTimerId(), 0);
    w->startFillPeakTimer();
    EXPECT_EQ(MainWindowProbe(w).fillPeakTimerId(), 0);

    // The start-up timer's search redraws the plots; let it pass first.
    ASSERT_TRUE(waitFor([&] { return MainWindowProbe(w).startupTimerId() == 0; }));
    w->originalMode(); // the records are drawn on the raw plot, the one that is filled
    MainWindowProbe(w).plotOptions().openShowFillPeak(); // on: checked and stored
    ASSERT_TRUE(w->action("showFillPeakAct")->isChecked());
    addRecord("fill", flat(100));
    // Drawing the records asks for the fill; a second request within the burst reuses the timer.
    panelsOf(w).dataSourcePanel->viewSelSpectrum();
    // From here to the comparison of the ids nothing runs the event loop, so the timer cannot fire
    // in between and a changed id could only come from a second start.
    const int first = MainWindowProbe(w).fillPeakTimerId();
    EXPECT_NE(first, 0);
    w->startFillPeakTimer();
    releaseAndWheel();
    EXPECT_EQ(MainWindowProbe(w).fillPeakTimerId(), first);
    // Waiting runs the event loop, which lets the timer fire and clear its id; the gradient brush
    // below is the result of that.
    ASSERT_TRUE(waitFor([&] { return MainWindowProbe(w).fillPeakTimerId() == 0; }));
    QCustomPlot *raw = plotOf(*panelsOf(w).rawPlotPanel);
    ASSERT_GT(raw->graphCount(), 0);
    EXPECT_EQ(raw->graph(0)->brush().style(), Qt::LinearGradientPattern);
}

TEST_F(PlotOptionsTest, ClosingTheColourDialogSelectsTheFitScale)
{
    MainWindow *w = open();
    // Moves the scale away from 2 first, since otherwise the final check would pass even if the
    // dialog changed nothing.
    w->maxDisplayMode();
    ASSERT_NE(MainWindowProbe(w).workbenchState().plotScaleMode(), 2);
    MainWindowProbe(w).plotOptions().setGraphicItemColorFunc();
    // Fatal when empty, because the lines below read the last entry.
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.last().kind, QString("dialog"));
    EXPECT_EQ(prompter.prompts.last().title, QString("设置图例颜色"));
    EXPECT_EQ(MainWindowProbe(w).workbenchState().plotScaleMode(), 2);
}

TEST_F(PlotOptionsTest, FilterCommandRereadsTheNoiseAndShowsTheDialogModally)
{
    MainWindow *w = open();
    FilterDialog *dialog = panelsOf(w).filterDialog;
    // The texts are only typed into the fields; that they turn up as the saved texts later shows
    // that the command itself reads them.
    FilterDialogProbe::qEdit(*dialog)->setText("0.25");
    FilterDialogProbe::rEdit(*dialog)->setText("3.5");
    MainWindowProbe(w).plotOptions().openFilterDialog();
    // The command has returned and the dialog is still visible, so it is modal without holding up
    // the caller until it is closed.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->savedQText, QString("0.25"));
    EXPECT_EQ(dialog->savedRText, QString("3.5"));
    // Hidden again so that no modal dialog is left open over the window when the fixture takes it
    // down.
    dialog->hide();
}
} // namespace
