// The plots follow the data, on the shipped simulated scene in the window: the pixels a frame
// clipped stay marked on its curve through every redraw in every view, the first frame of a new
// quantity or device gets the axes its scale mode gives it, Raman mode opens on the Raman axis,
// and the peak marks of a mode go when it is left.
#include "ShippedSceneWindowTest.h"

#include "PlotOf.h"
#include "records/DataSource.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/tables/PeakTableWidget.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "measurement/ReferenceSlots.h"
#include "app/WorkbenchState.h"

#include <QSpinBox>
#include <QKeyEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include "ui/plots/QcpInclude.h"

#include "MainWindowProbe.h"

namespace {

class PlotFollowsDataWindowTest : public ShippedSceneWindowTest
{
protected:
    QCPGraph *curve(const QString &name) const
    {
        QCustomPlot *plot = shownPlot();
        for (int g = 0; plot && g < plot->graphCount(); ++g)
            if (plot->graph(g)->name() == name)
                return plot->graph(g);
        return nullptr;
    }

    QString graphNames() const
    {
        QStringList names;
        QCustomPlot *plot = shownPlot();
        for (int g = 0; plot && g < plot->graphCount(); ++g)
            names << plot->graph(g)->name() + "(" + QString::number(plot->graph(g)->dataCount()) + ")";
        return names.join(", ");
    }

    // The scene's pixel count of a spectrometer, read from the shipped file.
    static int scenePixels(int device)
    {
        QFile file(TestSupport::sourceDir() + "/resources/sim/default.json");
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return QJsonDocument::fromJson(file.readAll()).object().value("devices").toArray().at(device).toObject().value("pixelCount").toInt();
    }

    // The pixels of the live frame at the 16-bit full scale.
    QVector<int> clippedOfFrame() const
    {
        QVector<int> out;
        const QVector<double> raw = panelsOf(window).dataSource->arraysAt(0).rawSpectra;
        for (int i = 0; i < raw.size(); ++i)
            if (raw[i] >= 65535.0)
                out << i;
        return out;
    }

    // The marks on the shown plot: one per clipped pixel, each on the live curve at the pixel's
    // place on the acquisition axis of the unit shown; an empty string when they are right.
    QString marksWrong(const QVector<int> &clipped) const
    {
        QCPGraph *mark = curve(QString::fromUtf8("饱和像素"));
        if (clipped.isEmpty())
            return mark ? QString("%1 marks on a clean frame").arg(mark->dataCount()) : QString();
        if (!mark)
            return "no mark; curves: " + graphNames();
        if (mark->dataCount() != clipped.size())
            return QString("%1 marks for %2 clipped pixels").arg(mark->dataCount()).arg(clipped.size());
        QCPGraph *live = curve(QString::fromUtf8("采集图谱"));
        if (!live)
            live = curve(QString::fromUtf8("采集图谱-暗光谱"));
        if (!live)
            return "no live curve: " + graphNames();
        const QVector<double> axis = panelsOf(window).dataSource->xAxisAt(0, DISPLAY_RAW);
        for (int k = 0; k < clipped.size(); ++k) {
            const double key = (mark->data()->constBegin() + k)->key;
            const double value = (mark->data()->constBegin() + k)->value;
            auto onCurve = live->data()->findBegin(key, false);
            if (onCurve == live->data()->constEnd() || onCurve->key != key || onCurve->value != value)
                return QString("mark %1 at %2,%3 is not on the live curve").arg(k).arg(key).arg(value);
            if (std::none_of(clipped.begin(), clipped.end(), [&](int i) { return std::abs(axis[i] - key) < 1e-9 * (1 + std::abs(key)); }))
                return QString("mark %1 at %2 is at no clipped pixel").arg(k).arg(key);
        }
        return QString();
    }

    // The window's plot tabs, which hold the three plot panels.
    QTabWidget *plotTabs() const
    {
        for (QWidget *w = panelsOf(window).rawPlotPanel->parentWidget(); w; w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w))
                return tabs;
        return nullptr;
    }

    // The items of the peak marks on a plot.
    static int peakMarks(QCustomPlot *plot)
    {
        QCPLayer *marks = plot->layer("marks");
        int n = 0;
        for (int i = 0; marks && i < plot->itemCount(); ++i)
            n += plot->item(i)->layer() == marks ? 1 : 0;
        return n;
    }

};

// A first start in Raman mode shows the Raman axis before any frame: the unit the mode's
// searches and peak tables read; a switch into Raman mode does the same, and leaving it goes to
// wavelength. A unit stored before is kept at start.
TEST_F(PlotFollowsDataWindowTest, RamanModeShowsTheRamanAxisAtAFirstStartAndOnASwitch)
{
    ASSERT_FALSE(store->hasXAxisType());
    openShipped(RUNNING_MODE_RAMAN);
    EXPECT_EQ(store->getXAxisType(), int(XAXIS_RAMAN_SHIFT));
    for (VisualizePanel *p : {panelsOf(window).rawPlotPanel, panelsOf(window).darkPlotPanel, panelsOf(window).processedPlotPanel}) {
        EXPECT_EQ(plotOf(*p)->xAxis->label(), QString("Raman Shift(cm-1)"));
        EXPECT_TRUE(childNamed<QRadioButton>(*p, "ramanShiftButton")->isChecked());
    }
    ASSERT_TRUE(triggerRunningModeAction(window, RUNNING_MODE_TRANSMISSION));
    EXPECT_EQ(store->getXAxisType(), int(XAXIS_WAVELENGTH));
    store->setXAxisType(XAXIS_PIXEL);
    ASSERT_TRUE(triggerRunningModeAction(window, RUNNING_MODE_RAMAN));
    EXPECT_EQ(store->getXAxisType(), int(XAXIS_RAMAN_SHIFT));
    EXPECT_EQ(shownPlot()->xAxis->label(), QString("Raman Shift(cm-1)"));
}

TEST_F(PlotFollowsDataWindowTest, AStoredUnitIsKeptAtAStartInRamanMode)
{
    store->setXAxisType(XAXIS_WAVELENGTH);
    ASSERT_TRUE(store->hasXAxisType());
    openShipped(RUNNING_MODE_RAMAN);
    EXPECT_EQ(store->getXAxisType(), int(XAXIS_WAVELENGTH));
    EXPECT_EQ(shownPlot()->xAxis->label(), QString("Wavelength(nm)"));
}

// A Raman frame at 400 ms clips the scene's strongest line: its pixels are marked on the live
// curve and stay marked through every redraw while the frame is shown (the scale commands, the
// three views, Escape), and a clean frame takes them away in every view.
TEST_F(PlotFollowsDataWindowTest, ClippedPixelsStayMarkedThroughEveryRedrawInEveryView)
{
    openShipped(RUNNING_MODE_RAMAN);
    setTimeMs(400);
    single();
    const QVector<int> clipped = clippedOfFrame();
    ASSERT_FALSE(clipped.isEmpty());
    EXPECT_EQ(marksWrong(clipped), QString());

    const struct
    {
        const char *what;
        std::function<void()> act;
    } redraws[] = {
        {"自适应显示", [&] { window->action("fitDisplayAct")->trigger(); }},
        {"最大化", [&] { window->action("maxDisplayAct")->trigger(); }},
        {"原始谱图", [&] { window->action("originalModeAct")->trigger(); }},
        {"自适应显示 in the raw view", [&] { window->action("fitDisplayAct")->trigger(); }},
        {"扣除背景", [&] { window->action("originalReduceDarkModeAct")->trigger(); }},
        {"the raw tab", [&] { plotTabs()->setCurrentWidget(panelsOf(window).rawPlotPanel); }},
        {"处理后谱图", [&] { window->action("currentReduceDarkModeAct")->trigger(); }},
        {"Escape", [&] {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(window, &escape);
         }},
        {"the wavelength axis", [&] { window->visualizePanel()->chooseUnit(XAXIS_WAVELENGTH); }},
        {"the pixel axis", [&] { window->visualizePanel()->chooseUnit(XAXIS_PIXEL); }},
        {"the Raman axis", [&] { window->visualizePanel()->chooseUnit(XAXIS_RAMAN_SHIFT); }},
    };
    for (const auto &r : redraws) {
        SCOPED_TRACE(r.what);
        r.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(marksWrong(clipped), QString());
    }
    // A new frame in the raw view is marked there too.
    window->action("originalModeAct")->trigger();
    single();
    EXPECT_EQ(marksWrong(clippedOfFrame()), QString());

    // A clean frame: no mark, in any view.
    setTimeMs(20);
    single();
    ASSERT_TRUE(clippedOfFrame().isEmpty());
    for (const char *view : {"originalModeAct", "originalReduceDarkModeAct", "currentReduceDarkModeAct"}) {
        SCOPED_TRACE(view);
        window->action(view)->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(marksWrong({}), QString());
    }
}

// The pixel axis of the first frame spans the shown spectrometer's pixels: the scene's Raman
// spectrometer has 1,024, not the 2,048 the plot starts with.
TEST_F(PlotFollowsDataWindowTest, ThePixelAxisSpansTheShownSpectrometersPixels)
{
    openShipped(RUNNING_MODE_RAMAN);
    window->visualizePanel()->chooseUnit(XAXIS_PIXEL);
    setTimeMs(20);
    single();
    const int pixels = scenePixels(1);
    ASSERT_EQ(pixels, 1024);
    ASSERT_EQ(panelsOf(window).dataSource->arraysAt(0).rawSpectra.size(), pixels);
    EXPECT_EQ(shownPlot()->xAxis->range().lower, 0.0);
    EXPECT_EQ(shownPlot()->xAxis->range().upper, double(pixels - 1));
    // The operator's view of the same kind of frame stays.
    shownPlot()->xAxis->setRange(100.0, 300.0);
    single();
    EXPECT_EQ(shownPlot()->xAxis->range().lower, 100.0);
    EXPECT_EQ(shownPlot()->xAxis->range().upper, 300.0);
}

// The transmittance of the shipped scene (a sample equal to its white: about 100 %) is seen at
// its first frame, in the processed view that first shows it, on an intensity axis fitted to it
// (its span widened by a tenth each side, as 自适应显示 fits), not on the count range of 最大化;
// the next frame keeps the operator's range. The raw view of the same frame keeps the count range.
class FirstTransmittanceFrameTest : public PlotFollowsDataWindowTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(FirstTransmittanceFrameTest, IsShownOnAnAxisFittedToIt)
{
    const bool processedFirst = GetParam();
    {
        openShipped(RUNNING_MODE_TRANSMISSION);
        ASSERT_NO_FATAL_FAILURE(saveTransmissionReferences());
        ASSERT_EQ(MainWindowProbe(window).workbenchState().plotScaleMode(), int(SCALE_MAXIMUM));
        if (processedFirst)
            window->action("currentReduceDarkModeAct")->trigger();
        single();
        if (!processedFirst) {
            EXPECT_EQ(shownPlot()->yAxis->range().lower, -10000.0);
            EXPECT_EQ(shownPlot()->yAxis->range().upper, 70000.0);
            window->action("currentReduceDarkModeAct")->trigger();
            QCoreApplication::processEvents();
        }
        const QVector<double> t = panelsOf(window).dataSource->arraysAt(0).processedSpectra;
        ASSERT_EQ(t.size(), scenePixels(0));
        const auto span = std::minmax_element(t.begin(), t.end());
        ASSERT_GT(*span.first, 50.0);
        ASSERT_LT(*span.second, 150.0);
        const double margin = (*span.second - *span.first) * 0.1;
        EXPECT_NEAR(shownPlot()->yAxis->range().lower, *span.first - margin, 1e-9 * *span.second);
        EXPECT_NEAR(shownPlot()->yAxis->range().upper, *span.second + margin, 1e-9 * *span.second);

        shownPlot()->yAxis->setRange(0.0, 200.0);
        single();
        EXPECT_EQ(shownPlot()->yAxis->range().lower, 0.0);
        EXPECT_EQ(shownPlot()->yAxis->range().upper, 200.0);
    }
}

// Taken in the processed view, or in the raw view and then shown by the processed tab.
INSTANTIATE_TEST_SUITE_P(BothViews, FirstTransmittanceFrameTest, ::testing::Values(true, false));

// The peaks marked on the last Raman spectrum go when the mode changes (here to 微量紫外): they
// belong to the spectrum of the mode left, on every plot.
TEST_F(PlotFollowsDataWindowTest, PeakMarksGoWithAModeChange)
{
    openShipped(RUNNING_MODE_RAMAN);
    panelsOf(window).peakTableWidget->setPeakMarkingChecked(true);
    setTimeMs(100);
    single();
    ASSERT_GT(peakMarks(shownPlot()), 0) << graphNames().toStdString();
    ASSERT_TRUE(triggerRunningModeAction(window, RUNNING_MODE_CONCENTRATION));
    QCoreApplication::processEvents();
    for (VisualizePanel *p : {panelsOf(window).rawPlotPanel, panelsOf(window).darkPlotPanel, panelsOf(window).processedPlotPanel})
        EXPECT_EQ(peakMarks(plotOf(*p)), 0);
}

} // namespace
