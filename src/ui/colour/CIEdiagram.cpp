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
    if (image.isNull())
        return;
    setPixmap(QPixmap::fromImage(painter.markSample(image, x, y)));
}

void CIEdiagram::rebuild()
{
    image = QImage();
    image = painter.render(std::min(width(), height()), currentLocusPath);
    setPixmap(QPixmap::fromImage(image));
}
