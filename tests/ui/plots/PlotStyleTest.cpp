// The pens of the self-styled plots: a curve's, a chosen curve's, the others', the marker's and
// the read-out label's.
#include "PlotStyle.h"

#include <gtest/gtest.h>

#include <qcustomplot.h>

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
