#pragma once

#include "ui/colour/ChromaticityDiagramPainter.h"

#include <QImage>
#include <QLabel>

// The CIE xy chromaticity diagram of the colour panel: shows the painted
// diagram of the current observer and marks the latest sample on a copy.
// Painting the diagram takes longer than building the rest of the panel, and the panel sits
// on a side tab that is not shown at start: the diagram is painted when it is first shown or
// asked for, at the size it had when its observer was set.
// It is square, DesignSide pixels where its column has room and down to LeastSide where a
// narrow side has not (its height follows its width); a new size paints it again at that size,
// the sample's marker kept.
class CIEdiagram : public QLabel
{
public:
    static constexpr int DesignSide = 400;
    static constexpr int LeastSide = 240;

    explicit CIEdiagram(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Repaints the whole diagram for the locus file (e.g. "cie_1964.csv") in
    // chromaticityDir; the sample marker returns with the next showSamplePoint.
    void setObserver(const QString &locusFileName);
    // Shows a copy of the diagram with (x, y) marked; the stored image stays unmarked.
    void showSamplePoint(double x, double y);

    const QImage &diagramImage();
    QString locusPath() const { return currentLocusPath; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The side the diagram is painted at for the label's size now.
    int fittedSide() const;
    void rebuild();
    void paintPending();
    void showImage();

    ChromaticityDiagramPainter painter;
    QImage image;
    QString currentLocusPath;
    // The diagram still to be painted, and its side.
    bool pending = false;
    int pendingSide = 0;
    // The sample marked on the shown copy, kept across a new size.
    bool marked = false;
    double markedX = 0.0;
    double markedY = 0.0;
};
