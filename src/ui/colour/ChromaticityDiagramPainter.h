#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>

// Paints the CIE xy chromaticity diagram into a square image: the colour fill,
// white outside the spectral locus with its outline, the 0.0 … 1.0 grid with
// labels, and wavelength ticks along the locus. For an image of side S the plot
// is P = S - 40 pixels square with its lower-left corner at column 25, row 10 + P;
// (x, y) lies at column 25 + trunc(P·x), row trunc(10 + P - trunc(P·y)).
class ChromaticityDiagramPainter
{
public:
    // A white S × S image with the diagram of the locus file painted on it.
    QImage render(int side, const QString &locusPath);
    // A copy of the image with the outline of a small square at (x, y).
    QImage markSample(const QImage &image, double x, double y) const;

    // Steps of render, in their order.
    void renderChromaticityImage(QImage &image);
    void drawLocus(QImage &image, const QString &locusPath);
    void drawAxes(QImage &image);
    void drawWavelengthLabels(QImage &image);
    // Reads the locus file: the first line is dropped, then wavelength, x, y of
    // every line with at least three fields. An unreadable file gives no locus.
    void loadLocus(const QString &path);

    int plotSide() const { return plot; }
    const QList<QPair<float, float>> &locus() const { return locusXY; }
    const QList<double> &locusWavelengths() const { return wavelengths; }
    const QList<QPoint> &locusPoints() const { return points; }

    static constexpr int marginLeft = 25;
    static constexpr int marginRight = 10;
    static constexpr int marginTop = 10;
    static constexpr int marginBottom = 30;

private:
    int plot = 0;
    double scale = 1.0;
    QList<QPair<float, float>> locusXY;
    QList<double> wavelengths;
    QList<QPoint> points;
};
