#pragma once

#include "ui/colour/ChromaticityDiagramPainter.h"

#include <QImage>
#include <QLabel>

// The CIE xy chromaticity diagram of the colour panel: shows the painted
// diagram of the current observer and marks the latest sample on a copy.
class CIEdiagram : public QLabel
{
public:
    explicit CIEdiagram(QWidget *parent = nullptr);

    // Repaints the whole diagram for the locus file (e.g. "cie_1964.csv") in
    // chromaticityDir; the sample marker returns with the next showSamplePoint.
    void setObserver(const QString &locusFileName);
    // Shows a copy of the diagram with (x, y) marked; the stored image stays unmarked.
    void showSamplePoint(double x, double y);

    const QImage &diagramImage() const { return image; }
    QString locusPath() const { return currentLocusPath; }

private:
    void rebuild();

    ChromaticityDiagramPainter painter;
    QImage image;
    QString currentLocusPath;
};
