#include "ui/colour/CIEdiagram.h"
#include "ui/colour/ChromaticityDiagramPainter.h"
#include "ColourOracle.h"
#include "colour/ColourTables.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>

using namespace ColourOracle;

namespace {
QString locusPath(const char *name)
{
    initColourResources();
    return chromaticityDir + "/" + name;
}

bool isWhite(const QImage &img, int c, int r)
{
    return img.pixel(c, r) == qRgb(255, 255, 255);
}
} // namespace

TEST(ChromaticityDiagram, GeometryOfA400PixelImage)
{
    ChromaticityDiagramPainter painter;
    const QImage img = painter.render(400, locusPath("cie_1931.csv"));
    EXPECT_EQ(img.size(), QSize(400, 400));
    EXPECT_EQ(painter.plotSide(), 360);
    ASSERT_EQ(painter.locusPoints().size(), 470);   // the 360 nm line is dropped
    EXPECT_EQ(painter.locusWavelengths().first(), 361.0);
    EXPECT_EQ(painter.locusWavelengths().last(), 830.0);
    // (0.734690, 0.265310) at 830 nm: column 25 + trunc(360·0.73469), row 10 + 360 − trunc(360·0.26531).
    EXPECT_EQ(painter.locusPoints().last(), QPoint(25 + 264, 370 - 95));
    // The solid left and bottom axes meet at the lower-left corner (column 25, row 370).
    EXPECT_NE(img.pixel(25, 370), qRgb(255, 255, 255));
    EXPECT_NE(img.pixel(25, 200), qRgb(255, 255, 255));
    EXPECT_NE(img.pixel(200, 370), qRgb(255, 255, 255));
}

TEST(ChromaticityDiagram, FillInsideTheLocusWhiteOutside)
{
    ChromaticityDiagramPainter painter;
    const QImage img = painter.render(400, locusPath("cie_1931.csv"));
    // Pixels off the grid lines (columns 25 + 36e, rows 10 + 36e) and away from the outline.
    const struct { double x, y; bool inside; } samples[] = {
        {0.33, 0.33, true}, {0.25, 0.55, true}, {0.52, 0.41, true}, {0.23, 0.17, true}, {0.13, 0.52, true},
        {0.83, 0.83, false}, {0.05, 0.05, false}, {0.63, 0.13, false}, {0.45, 0.73, false},
    };
    std::vector<double> xy;
    for (const auto &s : samples) {
        xy.push_back(s.x);
        xy.push_back(s.y);
    }
    const QString dir = TestSupport::makeTempDir("fill");
    // The fill formula written out again: CIE RGB cofactor rows scaled at the display white,
    // desaturated into the gamut, normalised to the largest component.
    const std::vector<double> rgb = python(R"(
import sys, numpy as np
xy = np.loadtxt(sys.argv[1]).reshape(-1, 2)
P = 360
M = np.array([[0.59717363, -0.21752637, -0.11862637], [-0.2181067, 0.6064933, 0.0378933], [0.00261855, -0.00728145, 0.46241855]])
w = np.array([0.313, 0.329, 1 - 0.313 - 0.329])
scale = (M @ w) / 0.329
for x, y in xy:
    i, j = int(P * x), int(P * y)
    xx, yy = i / P, j / P
    c = (M @ np.array([xx, yy, 1 - xx - yy])) / scale
    lo = min(0.0, *c)
    if lo < 0: c = c - lo
    if max(c) > 0: c = c / max(c)
    print(*[int(255 * v) for v in c])
)", {writeValues(dir, "xy", xy)});
    ASSERT_EQ(rgb.size(), 3 * std::size(samples));
    for (size_t k = 0; k < std::size(samples); ++k) {
        const int column = 25 + int(360 * samples[k].x);
        const int row = 370 - int(360 * samples[k].y);
        if (samples[k].inside) {
            EXPECT_EQ(img.pixel(column, row), qRgb(int(rgb[3 * k]), int(rgb[3 * k + 1]), int(rgb[3 * k + 2])))
                << samples[k].x << "," << samples[k].y;
        } else {
            EXPECT_TRUE(isWhite(img, column, row)) << samples[k].x << "," << samples[k].y;
        }
    }
}

TEST(ChromaticityDiagram, UnreadableLocusLeavesOnlyTheGrid)
{
    ChromaticityDiagramPainter painter;
    const QImage img = painter.render(400, locusPath("missing.csv"));
    EXPECT_TRUE(painter.locusPoints().isEmpty());
    for (const auto &p : {QPoint(143, 252), QPoint(115, 172), QPoint(212, 222)})
        EXPECT_TRUE(isWhite(img, p.x(), p.y())) << p.x() << "," << p.y();
    EXPECT_FALSE(isWhite(img, 25, 300));   // the axis is still there
    ChromaticityDiagramPainter reference;
    const QImage withLocus = reference.render(400, locusPath("cie_1931.csv"));
    EXPECT_NE(img, withLocus);
}

TEST(ChromaticityDiagram, ShortLinesOfTheLocusFileAreSkipped)
{
    const QString path = TestSupport::makeTempDir("locus") + "/short.csv";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("360, 0.1, 0.1, 0.8\r\n500, 0.0082, 0.5384, 0.4534\r\n520, 0.0743\r\n\r\n600, 0.6270, 0.3725, 0.0005\r\n700, 0.7347, 0.2653, 0.0");
    f.close();
    ChromaticityDiagramPainter painter;
    painter.loadLocus(path);
    EXPECT_EQ(painter.locusWavelengths(), (QList<double>{500, 600, 700}));
    EXPECT_FLOAT_EQ(painter.locus()[1].first, 0.6270f);
}

TEST(ChromaticityDiagram, SampleMarkerAndObserverChanges)
{
    CIEdiagram diagram;
    EXPECT_EQ(diagram.size(), QSize(400, 400));
    const QImage start = diagram.diagramImage();
    ASSERT_FALSE(start.isNull());

    diagram.showSamplePoint(0.3127, 0.329);
    const QImage marked = diagram.pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(marked.pixel(135, 249), qRgb(0, 0, 0));
    EXPECT_EQ(marked.pixel(139, 253), qRgb(0, 0, 0));
    EXPECT_NE(start.pixel(135, 249), qRgb(0, 0, 0));
    EXPECT_EQ(diagram.diagramImage(), start);   // the stored image stays unmarked

    diagram.setObserver("cie_1964.csv");
    EXPECT_TRUE(diagram.locusPath().endsWith("/cie_1964.csv"));
    EXPECT_NE(diagram.diagramImage(), start);
    diagram.setObserver("cie_1931.csv");
    EXPECT_EQ(diagram.diagramImage(), start);
    // The marker does not come back by itself.
    EXPECT_EQ(diagram.pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32), start);

    // For looking at by eye: TARVEX_DIAGRAM_PNG=/some/file.png names where the marked diagram goes.
    if (qEnvironmentVariableIsSet("TARVEX_DIAGRAM_PNG")) {
        EXPECT_TRUE(marked.save(qEnvironmentVariable("TARVEX_DIAGRAM_PNG")));
    }
}

// The diagram is painted when it is first shown: until then a clear image of its size holds its
// place in the layout, and once shown a change of observer is painted at once.
TEST(ChromaticityDiagram, PaintedWhenFirstShown)
{
    CIEdiagram hidden;
    const QImage painted = ChromaticityDiagramPainter().render(400, chromaticityDir + "/cie_1931.csv");
    const auto shown = [](const CIEdiagram &d) {
        return d.pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(hidden.pixmap(Qt::ReturnByValue).size(), QSize(400, 400));
    EXPECT_EQ(hidden.sizeHint(), QSize(400, 400));
    EXPECT_NE(shown(hidden), painted);
    hidden.show();
    EXPECT_EQ(shown(hidden), painted);

    hidden.setObserver("cie_1964.csv");
    EXPECT_EQ(shown(hidden), ChromaticityDiagramPainter().render(400, chromaticityDir + "/cie_1964.csv"));
}

// In a column narrower than its 400 px the diagram stays square and is painted at the width it
// gets (no less than 240 px), the sample's marker kept; in a wider one it stays 400 px.
TEST(ChromaticityDiagram, ScalesDownToItsColumnKeepingItsSquare)
{
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *diagram = new CIEdiagram(&column);
    layout->addWidget(diagram);
    layout->addStretch();
    const auto shown = [diagram] { return diagram->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32); };
    EXPECT_EQ(diagram->minimumSizeHint(), QSize(240, 240));
    EXPECT_EQ(diagram->sizeHint(), QSize(400, 400));

    column.resize(300, 600);
    column.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(diagram->size(), QSize(300, 300));
    EXPECT_EQ(diagram->diagramImage(), ChromaticityDiagramPainter().render(300, chromaticityDir + "/cie_1931.csv"));
    diagram->showSamplePoint(0.3127, 0.329);
    const QImage marked300 = shown();
    EXPECT_NE(marked300, diagram->diagramImage());

    // Wider: back to 400 px, painted again at that size, the marker still on it.
    column.resize(700, 800);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(diagram->height(), 400);
    const QImage painted400 = ChromaticityDiagramPainter().render(400, chromaticityDir + "/cie_1931.csv");
    EXPECT_EQ(diagram->diagramImage(), painted400);
    EXPECT_EQ(shown().size(), QSize(400, 400));
    EXPECT_EQ(shown().pixel(135, 249), qRgb(0, 0, 0));

    // Narrower than the least: 240 px, the column scrolls.
    column.resize(150, 600);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(diagram->height(), 240);
    EXPECT_EQ(diagram->diagramImage().size(), QSize(240, 240));
}
