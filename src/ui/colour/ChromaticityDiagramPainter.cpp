/*
 * Paints the chromaticity diagram in four passes over one QImage, with state kept in the object
 * between them. The fill pass sets plot and scale, which later passes and markSample use to turn
 * (x, y) into pixels. The locus pass reads the table, keeps its pixel points and covers what lies
 * outside the curve with white. Grid and wavelength labels come after it, because that white would
 * hide them. markSample works on a copy and relies on the plot size of the last render.
 */
#include "ui/colour/ChromaticityDiagramPainter.h"
#include "app/RegularFileReading.h"

#include "colour/ColourTables.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// The display white of the fill.
constexpr double xw = 0.313;
constexpr double yw = 0.329;
constexpr double zw = 1.0 - xw - yw;

// Cofactor rows of the CIE RGB primaries' chromaticity matrix
// (red 0.7355, 0.2645; green 0.2658, 0.7243; blue 0.1669, 0.0085).
double redRow(double x, double y, double z) { return 0.59717363 * x - 0.21752637 * y - 0.11862637 * z; }
double greenRow(double x, double y, double z) { return -0.2181067 * x + 0.6064933 * y + 0.0378933 * z; }
double blueRow(double x, double y, double z) { return 0.00261855 * x - 0.00728145 * y + 0.46241855 * z; }

// The top and bottom margins add up to 40 and the side margins to 35, so the height decides: a
// side of 400 gives min(365, 360) = 360.
int computePlotSide(int side)
{
    const int width = side - ChromaticityDiagramPainter::marginRight - ChromaticityDiagramPainter::marginLeft;
    const int height = side - ChromaticityDiagramPainter::marginBottom - ChromaticityDiagramPainter::marginTop;
    return std::abs(std::min(width, height));
}

// Must stay in ascending order, because drawWavelengthLabels goes through this list and the locus
// table together with one forward index.
const int labelWavelengths[] = {380, 460, 470, 480, 490, 500, 510, 520, 530, 540,
                                550, 560, 570, 580, 590, 600, 620, 700};

} // namespace

QImage ChromaticityDiagramPainter::render(int side, const QString &locusPath)
{
    // The fill writes QRgb values straight into the scan lines, so the image needs a format with
    // 32 bits per pixel.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    renderChromaticityImage(image);
    drawLocus(image, locusPath);
    drawAxes(image);
    drawWavelengthLabels(image);
    return image;
}

void ChromaticityDiagramPainter::renderChromaticityImage(QImage &image)
{
    plot = computePlotSide(image.width());
    scale = 1.0;
    const int P = plot;
    // Dividing by these makes the display white neutral: at (xw, yw) each of r, g and b comes out
    // as yw, 0.329, and scaling by the highest turns that into 255, 255, 255.
    const double rw = redRow(xw, yw, zw) / yw;
    const double gw = greenRow(xw, yw, zw) / yw;
    const double bw = blueRow(xw, yw, zw) / yw;
    for (int j = 0; j < P; ++j) {
        // Image rows grow downwards while y grows upwards: with P = 360, j = 0 lands on row 370
        // and j = 359 on row 11. The 10 is the value of marginTop, written out here as in
        // drawLocus and markSample, so they have to change together.
        const int row = int(10 + P - int(scale * j));
        if (row < 0 || row >= image.height())
            continue;
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        const double y = double(j) / P;
        for (int i = 0; i < P; ++i) {
            const double x = double(i) / P;
            const double z = 1.0 - x - y;
            double r = redRow(x, y, z) / rw;
            double g = greenRow(x, y, z) / gw;
            double b = blueRow(x, y, z) / bw;
            // A negative component is a colour the primaries cannot mix. Adding the same amount to
            // all three lifts the lowest to 0: (-0.2, 0.5, 0.3) becomes (0, 0.7, 0.5), and the
            // scaling below then gives (0, 255, 182).
            const double lowest = std::min({0.0, r, g, b});
            if (lowest < 0.0) {
                r -= lowest;
                g -= lowest;
                b -= lowest;
            }
            // Each pixel is shown at the greatest brightness its hue allows. The test keeps a
            // pixel with all components 0 from being divided by zero.
            const double highest = std::max({r, g, b});
            if (highest > 0.0) {
                r /= highest;
                g /= highest;
                b /= highest;
            }
            const int R = int(255.0 * r), G = int(255.0 * g), B = int(255.0 * b);
            if (R < 0 || R > 255 || G < 0 || G > 255 || B < 0 || B > 255)
                continue;
            const int column = marginLeft + int(scale * i);
            if (column < 0 || column >= image.width())
                continue;
            line[column] = qRgb(R, G, B);
        }
    }
}

// Both lists are cleared before the file is opened, so a failed read leaves no points of an
// earlier locus. They are filled in pairs, which lets one index serve wavelengths, locusXY and
// later points.
void ChromaticityDiagramPainter::loadLocus(const QString &path)
{
    locusXY.clear();
    wavelengths.clear();
    initColourResources();
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.readLine();
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(',');
        if (fields.size() < 3)
            continue;
        // Text that is not a number becomes 0 and the line is still kept. Whole wavelengths are
        // exact in a float, which the equality test in drawWavelengthLabels needs.
        wavelengths.append(double(fields[0].trimmed().toFloat()));
        locusXY.append(qMakePair(fields[1].trimmed().toFloat(), fields[2].trimmed().toFloat()));
    }
}

void ChromaticityDiagramPainter::drawLocus(QImage &image, const QString &locusPath)
{
    loadLocus(locusPath);
    points.clear();
    const float P = float(plot);
    QPolygon polygon;
    for (const auto &xy : locusXY) {
        // With P = 360, the point (0.3333, 0.3333) gives trunc(119.99) = 119 on both axes, hence
        // column 144 and row 251.
        const int column = marginLeft + int(P * xy.first);
        const int row = int(10.0f + P - float(int(P * xy.second)));
        points.append(QPoint(column, row));
        polygon << QPoint(column, row);
    }

    // White everywhere outside the locus, the fill kept inside it.
    QImage mask(image.size(), QImage::Format_ARGB32);
    mask.fill(Qt::white);
    {
        QPainter p(&mask);
        // Source mode replaces the white pixels with transparent ones; under the default mode a
        // transparent brush would leave the mask unchanged.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::transparent);
        p.drawPolygon(polygon, Qt::OddEvenFill);
    }
    QPainter painter(&image);
    // With an empty locus nothing was cut out of the mask, so this covers the whole fill with
    // white.
    painter.drawImage(0, 0, mask);
    QPen outline(Qt::black);
    outline.setWidth(0);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(polygon, Qt::OddEvenFill);
}

void ChromaticityDiagramPainter::drawAxes(QImage &image)
{
    QPainter painter(&image);
    const QFontMetrics metrics(QGuiApplication::font());
    const int P = plot;
    const int textHeight = metrics.height();
    QPen solid(Qt::gray);
    solid.setWidth(1);
    QPen dotted = solid;
    dotted.setStyle(Qt::DotLine);
    painter.setFont(QGuiApplication::font());
    // Every grid line is labelled where the labels have room between them; a smaller diagram
    // labels every second or fifth.
    const auto labelStep = [P](int labelSize) {
        // Takes the first step whose spacing fits the label. With P = 200 and a label 26 wide,
        // step 1 gives 20 pixels and step 2 gives 40, so every second line is labelled; the
        // fallback of 10 labels only the two ends.
        for (int step : {1, 2, 5})
            if (P * step / 10 >= labelSize)
                return step;
        return 10;
    };
    const int columnStep = labelStep(metrics.horizontalAdvance(QStringLiteral("0.0")) + 4);
    const int rowStep = labelStep(textHeight + 2);
    for (int e = 0; e <= 10; ++e) {
        const int column = marginLeft + P * e / 10;
        painter.setPen(e == 0 ? solid : dotted);
        painter.drawLine(column, marginTop, column, marginTop + P);
        if (e % columnStep != 0)
            continue;
        const QString label = QString::number(e * (1.0 - 0.0) / 10 + 0.0, 'f', 1);
        painter.setPen(solid);
        painter.drawText(column - metrics.horizontalAdvance(label) / 2, int(10 + P + textHeight), label);
    }
    for (int e = 0; e <= 10; ++e) {
        // Lines are counted from the top but labels from the bottom, so one pass serves two
        // heights: with P = 360, e = 2 draws the line at row 82 and writes "0.2" around row 298.
        // The solid line, e = 10, is the x axis.
        const int row = marginTop + P * e / 10;
        painter.setPen(e == 10 ? solid : dotted);
        painter.drawLine(marginLeft, row, marginLeft + P, row);
        if (e % rowStep != 0)
            continue;
        const QString label = QString::number(e / 10.0, 'f', 1);
        painter.setPen(solid);
        painter.drawText(marginLeft - metrics.horizontalAdvance(label),
                         int(10 + P - P * e / 10 + textHeight / 2.0), label);
    }
}

void ChromaticityDiagramPainter::drawWavelengthLabels(QImage &image)
{
    QPainter painter(&image);
    QPen pen(Qt::black);
    pen.setWidth(1);
    painter.setPen(pen);
    painter.setFont(QGuiApplication::font());
    const QFontMetrics metrics(QGuiApplication::font());
    // A label that would overlap one drawn before it (where the locus runs close, on a small
    // diagram) is left out with its tick.
    QList<QRectF> drawn;
    const int labels = int(sizeof(labelWavelengths) / sizeof(labelWavelengths[0]));
    int k = 0;
    for (int a = 0; a + 1 < points.size() && k < labels; ++a) {
        // k moves on only at an exact match, so the table has to hold the listed wavelengths in
        // ascending order for the later ones to be reached.
        if (wavelengths[a] != double(labelWavelengths[k]))
            continue;
        const int wavelength = labelWavelengths[k];
        ++k;
        // The direction of the curve is taken from the points ten before and ten after. A
        // wavelength too near either end has none and is passed over, with k already on the next.
        if (a - 10 < 0 || a + 10 >= points.size())
            continue;
        const QPoint p0 = points[a - 10];
        const QPoint p1 = points[a];
        const QPoint p2 = points[a + 10];
        const QPoint d = p2 - p0;
        const double length = std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y());
        if (length == 0.0)
            continue;
        // The unit normal of the curve: d = (30, 40) has length 50 and gives (0.8, -0.6), which
        // puts the text 16 pixels right and 12 up. It points outwards where the points run
        // clockwise on screen.
        const QPointF n(d.y() / length, -d.x() / length);
        const QString label = QString::number(wavelength, 'g', 6);
        const QPointF at = QPointF(p1) + 20.0 * n;
        // drawText takes the baseline, so the box begins one ascent above it.
        const QRectF box(at.x(), at.y() - metrics.ascent(), metrics.horizontalAdvance(label), metrics.height());
        if (std::any_of(drawn.cbegin(), drawn.cend(), [&box](const QRectF &r) { return r.intersects(box); }))
            continue;
        drawn << box;
        painter.drawLine(QPointF(p1), QPointF(p1) + 10.0 * n);
        painter.drawText(at, label);
    }
}

QImage ChromaticityDiagramPainter::markSample(const QImage &image, double x, double y) const
{
    QImage copy = image;
    QPainter painter(&copy);
    painter.setPen(QPen());
    // Moving back by 2 centres the 4 pixel square on the point: with plot = 360, (0.3333, 0.3333)
    // gives column 142 and row 248. Painting detaches the copy, so the image passed in keeps its
    // pixels.
    const int column = int(plot * x * scale + 25 - 2);
    const int row = int(10 + plot - plot * y * scale - 2);
    painter.drawRect(column, row, 4, 4);
    return copy;
}
