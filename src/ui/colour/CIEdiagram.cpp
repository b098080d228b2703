#include "ui/colour/CIEdiagram.h"

#include "colour/ColourTables.h"

#include <QDebug>
#include <QPixmap>

#include <algorithm>

CIEdiagram::CIEdiagram(QWidget *parent)
    : QLabel(parent)
{
    initColourResources();
    currentLocusPath = chromaticityDir + "/" + "cie_1931.csv";
    resize(400, 400);
    qDebug() << "width:" << width() << "height:" << height();
    rebuild();
}

void CIEdiagram::setObserver(const QString &locusFileName)
{
    currentLocusPath = chromaticityDir + "/" + locusFileName;
    rebuild();
}

void CIEdiagram::showSamplePoint(double x, double y)
{
    paintPending();
    if (image.isNull())
        return;
    setPixmap(QPixmap::fromImage(painter.markSample(image, x, y)));
}

const QImage &CIEdiagram::diagramImage()
{
    paintPending();
    return image;
}

void CIEdiagram::showEvent(QShowEvent *event)
{
    paintPending();
    QLabel::showEvent(event);
}

void CIEdiagram::rebuild()
{
    image = QImage();
    pending = true;
    pendingSide = std::min(width(), height());
    if (isVisible()) {
        paintPending();
        return;
    }
    // The layout sees the diagram's size at once: a clear pixmap of that size stands in for it.
    QPixmap blank(std::max(pendingSide, 0), std::max(pendingSide, 0));
    if (!blank.isNull())
        blank.fill(Qt::transparent);
    setPixmap(blank);
}

void CIEdiagram::paintPending()
{
    if (!pending)
        return;
    pending = false;
    image = painter.render(pendingSide, currentLocusPath);
    setPixmap(QPixmap::fromImage(image));
}
