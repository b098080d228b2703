// The pens of the self-styled plots: a curve's, a chosen curve's, the others', the marker's and
// the read-out label's.
#include "ui/plots/PlotStyle.h"

#include <gtest/gtest.h>

#include "ui/plots/QcpInclude.h"

TEST(PlotStyle, ChosenAndOtherCurvesKeepTheirColourAndChangeWidthAndOpacity)
{
    struct Case
    {
        const char *what;
        QColor colour;
    };
    const Case cases[] = {
        {"opaque blue", QColor(Qt::blue)},
        {"half transparent red", QColor(255, 0, 0, 128)},
        {"rainbow orange", QColor(255, 165, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QPen curve = PlotStyle::curvePen(c.colour);
        EXPECT_EQ(curve.color(), c.colour);
        EXPECT_EQ(curve.style(), Qt::SolidLine);

        const QPen chosen = PlotStyle::selectedPen(curve);
        EXPECT_DOUBLE_EQ(chosen.widthF(), 1.5);
        EXPECT_EQ(chosen.color().rgb(), c.colour.rgb());
        EXPECT_EQ(chosen.color().alpha(), 255);

        const QPen dimmed = PlotStyle::unselectedPen(chosen, true);
        EXPECT_DOUBLE_EQ(dimmed.widthF(), 1.0);
        EXPECT_EQ(dimmed.color().rgb(), c.colour.rgb());
        EXPECT_NEAR(dimmed.color().alphaF(), 0.5, 0.01);

        const QPen plain = PlotStyle::unselectedPen(dimmed, false);
        EXPECT_DOUBLE_EQ(plain.widthF(), 1.0);
        EXPECT_EQ(plain.color().rgb(), c.colour.rgb());
        EXPECT_EQ(plain.color().alpha(), 255);
    }
}

TEST(PlotStyle, MarkersAndTheReadOut)
{
    EXPECT_EQ(PlotStyle::markerPen().color(), QColor(Qt::red));
    QCustomPlot plot;
    auto *label = new QCPItemText(&plot);
    PlotStyle::styleReadout(label);
    EXPECT_EQ(label->pen().color(), QColor(Qt::black));
    EXPECT_EQ(label->brush().color(), QColor(Qt::white));
    EXPECT_EQ(label->padding(), QMargins(2, 2, 2, 2));
    PlotStyle::styleReadout(nullptr);

    // A curve of no colour of its own keeps the plot's default pen.
    QCPGraph *graph = PlotStyle::addCurve(&plot, {});
    EXPECT_EQ(graph->pen(), plot.addGraph()->pen());
    QCPGraph *red = PlotStyle::addCurve(&plot, {QColor(Qt::red), "r"});
    EXPECT_EQ(red->pen(), PlotStyle::curvePen(Qt::red));
}

// Every peak label style: which items it makes, where the text stands against the apex in
// pixels, where the arrow or line runs and which head it carries.
TEST(PlotStyle, PeakLabelsPointAtTheirApex)
{
    struct Case
    {
        const char *what;
        PlotStyle::PeakLabel style;
        Qt::Alignment alignment;
        QCPLineEnding::EndingStyle head;
        bool red;
    };
    const Case cases[] = {
        {"lifted arrow", PlotStyle::PeakLabel::LiftedArrow, Qt::AlignCenter, QCPLineEnding::esSpikeArrow, false},
        {"lifted arrow from the bottom", PlotStyle::PeakLabel::LiftedArrowFromBottom, Qt::AlignHCenter | Qt::AlignBottom,
         QCPLineEnding::esSpikeArrow, false},
        {"floating arrow", PlotStyle::PeakLabel::FloatingArrow, Qt::AlignHCenter | Qt::AlignBottom,
         QCPLineEnding::esFlatArrow, false},
        {"drop line", PlotStyle::PeakLabel::DropLine, Qt::AlignBottom, QCPLineEnding::esNone, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QCustomPlot plot;
        plot.resize(400, 300);
        plot.xAxis->setRange(0, 100);
        plot.yAxis->setRange(0, 1000);
        plot.replot();
        PlotStyle::addPeakLabel(&plot, 40, 500, "40", c.style);
        plot.replot();
        ASSERT_EQ(plot.itemCount(), 2);
        QCPItemText *text = nullptr;
        QCPItemLine *line = nullptr;
        for (int i = 0; i < 2; ++i) {
            text = text ? text : qobject_cast<QCPItemText *>(plot.item(i));
            line = line ? line : qobject_cast<QCPItemLine *>(plot.item(i));
        }
        ASSERT_NE(text, nullptr);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(text->text(), QString("40"));
        EXPECT_EQ(text->positionAlignment(), c.alignment);
        EXPECT_EQ(line->head().style(), c.head);
        EXPECT_EQ(line->pen().color() == QColor(255, 0, 0), c.red);
        const QPointF apex(plot.xAxis->coordToPixel(40), plot.yAxis->coordToPixel(500));
        const QPointF anchor = text->position->pixelPosition();
        EXPECT_NEAR(anchor.x(), apex.x(), 0.5);
        if (c.style == PlotStyle::PeakLabel::DropLine) {
            // From the apex down to 0, the text on the apex.
            EXPECT_NEAR(anchor.y(), apex.y(), 0.5);
            EXPECT_NEAR(line->start->pixelPosition().y(), apex.y(), 0.5);
            EXPECT_NEAR(line->end->pixelPosition().y(), plot.yAxis->coordToPixel(0), 0.5);
            continue;
        }
        const double lift = c.style == PlotStyle::PeakLabel::FloatingArrow ? 30 : 15;
        EXPECT_NEAR(anchor.y(), apex.y() - lift, 0.5);
        EXPECT_NEAR(line->end->pixelPosition().x(), apex.x(), 0.5);
        EXPECT_NEAR(line->end->pixelPosition().y(), apex.y(), 0.5);
        // The arrow starts at the text: its centre, or its bottom edge.
        const QPointF start = line->start->pixelPosition();
        EXPECT_NEAR(start.x(), apex.x(), 0.5);
        if (c.style == PlotStyle::PeakLabel::LiftedArrow)
            EXPECT_NEAR(start.y(), anchor.y(), 0.5);
        else
            EXPECT_NEAR(start.y(), text->bottom->pixelPosition().y(), 0.5);
    }
}

// The marker line is a straight line in the marker pen; without a plot there is none.
TEST(PlotStyle, TheMarkerLineIsAStraightLineInTheMarkerPen)
{
    QCustomPlot plot;
    QCPItemStraightLine *line = PlotStyle::addMarkerLine(&plot);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(plot.itemCount(), 1);
    EXPECT_EQ(plot.item(0), line);
    EXPECT_EQ(line->pen(), QPen(Qt::red));
    EXPECT_EQ(PlotStyle::addMarkerLine(nullptr), nullptr);
}

// Each interaction of the style turns on exactly its QCustomPlot counterpart, and the legend is
// shown on request only.
TEST(PlotStyle, InteractionsMapOneToOne)
{
    const struct
    {
        int style;
        QCP::Interactions expected;
    } cases[] = {
        {0, QCP::Interactions()},
        {PlotStyle::Zoom, QCP::iRangeZoom},
        {PlotStyle::Drag, QCP::iRangeDrag},
        {PlotStyle::SelectCurves, QCP::iSelectPlottables},
        {PlotStyle::Drag | PlotStyle::SelectLegend, QCP::iRangeDrag | QCP::iSelectLegend},
        {PlotStyle::AllInteractions, QCP::iRangeZoom | QCP::iSelectPlottables | QCP::iSelectAxes | QCP::iSelectLegend},
    };
    for (const auto &c : cases) {
        QCustomPlot plot;
        PlotStyle::apply(&plot, {c.style, false, {}, {}});
        EXPECT_EQ(plot.interactions(), c.expected) << c.style;
        EXPECT_FALSE(plot.legend->visible());
        EXPECT_EQ(plot.selectionRectMode(), QCP::srmNone);
    }
    QCustomPlot shown;
    PlotStyle::apply(&shown, {PlotStyle::Drag, true, {}, {}});
    EXPECT_TRUE(shown.legend->visible());
}

// A curve shown as points keeps its data and pen but draws circles of the size and no line; a
// text label stands centred on its point.
TEST(PlotStyle, PointsAndTextLabels)
{
    QCustomPlot plot;
    QCPGraph *graph = PlotStyle::addCurve(&plot, {QColor(Qt::green), "p"});
    graph->setData({1, 2}, {3, 4});
    PlotStyle::showAsPoints(graph, 6);
    EXPECT_EQ(graph->lineStyle(), QCPGraph::lsNone);
    EXPECT_EQ(graph->scatterStyle().shape(), QCPScatterStyle::ssCircle);
    EXPECT_EQ(graph->scatterStyle().size(), 6.0);
    EXPECT_EQ(graph->pen().color(), QColor(Qt::green));
    EXPECT_EQ(graph->dataCount(), 2);
    PlotStyle::showAsPoints(nullptr, 6);

    PlotStyle::addTextLabel(&plot, 1.5, 3.5, "7");
    ASSERT_EQ(plot.itemCount(), 1);
    auto *text = qobject_cast<QCPItemText *>(plot.item(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "7");
    EXPECT_EQ(text->position->coords(), QPointF(1.5, 3.5));
    EXPECT_EQ(text->positionAlignment(), Qt::AlignCenter);
    PlotStyle::addTextLabel(nullptr, 0, 0, "x");
}
