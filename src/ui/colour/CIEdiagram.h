#pragma once

#include "ui/colour/ChromaticityDiagramPainter.h"

#include <QImage>
#include <QLabel>

// The CIE xy chromaticity diagram of the colour panel: shows the painted
// diagram of the current observer and marks the latest sample on a copy.
// Painting the diagram takes longer than building the rest of the panel, and the panel sits
// on a side tab that is not shown at start: the diagram is painted when it is first shown or
// asked for, at the size it had when its observer was set.
class CIEdiagram : public QLabel
{
public:
    explicit CIEdiagram(QWidget *parent = nullptr);

    // Repaints the whole diagram for the locus file (e.g. "cie_1964.csv") in
    // chromaticityDir; the sample marker returns with the next showSamplePoint.
    void setObserver(const QString &locusFileName);
    // Shows a copy of the diagram with (x, y) marked; the stored image stays unmarked.
    void showSamplePoint(double x, double y);

    const QImage &diagramImage();
    QString locusPath() const { return currentLocusPath; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void paintPending();

    ChromaticityDiagramPainter painter;
    QImage image;
    QString currentLocusPath;
    // The diagram still to be painted, and its side.
    bool pending = false;
    int pendingSide = 0;
};
