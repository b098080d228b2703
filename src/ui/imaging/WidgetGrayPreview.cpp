/*
 * Shows a map image stretched over a label whose height follows its width. The image as given
 * stays in source, and showScaled makes the displayed copy from it on each change of image or
 * size. The aspect ratio is one value shared by all previews and must be set before the resize
 * that should use it.
 */
#include "ui/imaging/WidgetGrayPreview.h"
#include "app/ImageFiles.h"

#include "app/AppPaths.h"
#include "ui/widgets/ImageSaveName.h"
#include "imaging/scan/HyperspectralMap.h"

#include <QPalette>
#include <QPixmap>
#include <QResizeEvent>

namespace {
double aspectRatio = 1.0;
} // namespace

WidgetGrayPreview::WidgetGrayPreview(const QImage &image, QWidget *parent) : QLabel(parent), source(image)
{
    setObjectName(QStringLiteral("preview"));
}

double WidgetGrayPreview::mapAspectRatio()
{
    return aspectRatio;
}

void WidgetGrayPreview::setMapAspectRatio(double ratio)
{
    // Keeps zero, negative and NaN ratios out of the division in resizeEvent.
    if (ratio > 0)
        aspectRatio = ratio;
}

void WidgetGrayPreview::setbackground(QImage image)
{
    source = image;
    showScaled();
}

void WidgetGrayPreview::clearBackground(QColor colour)
{
    clear();
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 0, 0, 255));
    setPalette(p);
    repaint();
    source = QImage(5, 5, QImage::Format_RGB888);
    source.fill(colour);
    shown = source;
}

bool WidgetGrayPreview::saveBackground(QString *error)
{
    // An empty path after a false return means cancelled; a failed write leaves it set.
    path.clear();
    // Written in the format the ending names.
    path = askImageSaveName(tr("保存文件"), tr("PNG File(*.png);;JPG File(*.jpg)"));
    if (path.isEmpty())
        return false;
    // Through a replacement file: a full disk or a pipe as target keeps the old image.
    return ImageFiles::write(shown, path, error);
}

void WidgetGrayPreview::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // The inner resize settles at once, because the same width gives the same height again.
    const int h = int(width() / aspectRatio);
    setMaximumHeight(h);
    resize(width(), h);
    if (!shown.isNull())
        showScaled();
}

void WidgetGrayPreview::showScaled()
{
    if (source.isNull())
        return;
    // Scaling from source avoids adding up losses, and the fast mode keeps cells sharp-edged.
    shown = source.scaled(width(), height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    setPixmap(QPixmap::fromImage(shown));
}
