/*
 * Shows a chromaticity diagram in a label, with an optional sample mark, and delays the rendering
 * until the image is needed. A new observer or size makes rebuild drop the image and note the side
 * to render. paintPending then does the work at once if the widget is visible, otherwise when it
 * is shown, marked or asked for its image.
 */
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
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    resize(DesignSide, DesignSide);
    qDebug() << "width:" << width() << "height:" << height();
    rebuild();
}

QSize CIEdiagram::sizeHint() const
{
    return QSize(DesignSide, DesignSide);
}

QSize CIEdiagram::minimumSizeHint() const
{
    return QSize(LeastSide, LeastSide);
}

bool CIEdiagram::hasHeightForWidth() const
{
    return true;
}

int CIEdiagram::heightForWidth(int width) const
{
    return std::clamp(width, LeastSide, DesignSide);
}

int CIEdiagram::fittedSide() const
{
    return std::min({width(), height(), DesignSide});
}

// Any sample mark is dropped with the old diagram, so showSamplePoint has to be called again
// afterwards.
void CIEdiagram::setObserver(const QString &locusFileName)
{
    currentLocusPath = chromaticityDir + "/" + locusFileName;
    marked = false;
    rebuild();
}

void CIEdiagram::showSamplePoint(double x, double y)
{
    // Renders even while hidden, because the mark needs an image to go on.
    paintPending();
    if (image.isNull())
        return;
    marked = true;
    markedX = x;
    markedY = y;
    showImage();
}

void CIEdiagram::showImage()
{
    setPixmap(QPixmap::fromImage(marked ? painter.markSample(image, markedX, markedY) : image));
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

void CIEdiagram::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    const int side = fittedSide();
    // While a rendering is pending, the noted side is compared, otherwise the finished image's
    // width, so a resize that leaves the fitted side unchanged costs no new rendering.
    if (side > 0 && side != (pending ? pendingSide : image.width()))
        rebuild();
}

void CIEdiagram::rebuild()
{
    image = QImage();
    pending = true;
    pendingSide = fittedSide();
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
    showImage();
}
