/*
 * Shows camera frames in a label, paints the measuring overlay over them and holds the label's
 * height to its width divided by the frame's aspect ratio. A frame arrives by signal in
 * updateMyImg, becomes the label's pixmap and clears the camera's frameInFlight flag; the paint
 * event then draws the overlay on top. The frame shapes are shared by all objects of a preview
 * class, and setFrameSize only stores them: a label uses a new ratio at its next size hint or
 * resize. The small preview also reports its size and visibility to the camera.
 */
#include "ui/imaging/CameraPreview.h"

#include "app/AppPaths.h"
#include "ui/widgets/ImageSaveName.h"
#include "app/ImageFiles.h"
#include "imaging/camera/ToupCameraThread.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPalette>
#include <QPixmap>
#include <QResizeEvent>
#include <QSizePolicy>

namespace {

// Frame size per preview class, set when a camera opens; 4 x 3 until then.
struct FrameShape
{
    int width = 4;
    int height = 3;
    // Without the cast, 4 / 3 would be the integer 1 and the label would come out square.
    double ratio() const { return double(width) / height; }
    void set(int w, int h)
    {
        // A camera that reports no size keeps the last shape: a ratio of 0 or infinity cannot size a label.
        if (w <= 0 || h <= 0)
            return;
        width = w;
        height = h;
    }
};

FrameShape smallShape;
FrameShape bigShape;

} // namespace

// ---- both previews ----------------------------------------------------------------------------

CameraPreviewBase::CameraPreviewBase(QWidget *parent)
    : QLabel(parent)
{
    setMinimumSize(240, 280);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setBackgroundColor(Qt::black);
}

QSize CameraPreviewBase::sizeHint() const
{
    // The width stays as it is, but not below the minimum, and only the height is derived: 240
    // pixels at 4 x 3 give 180.
    const int width = qMax(this->width(), minimumWidth());
    return QSize(width, int(width / aspectRatio()));
}

void CameraPreviewBase::setFieldOfView(double xMm, double yMm)
{
    overlayState.setFieldOfView(xMm, yMm, size());
    update();
}

void CameraPreviewBase::setCrosshairVisible(bool visible)
{
    overlayState.crosshairVisible = visible;
    update();
}

void CameraPreviewBase::setBackgroundColor(const QColor &colour)
{
    // The pixmap has to go first, or it would still cover the colour; the palette's window colour
    // is painted only with autoFillBackground on.
    clear();
    QPalette palette = this->palette();
    palette.setColor(QPalette::All, QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
    repaint();
    // The tiny image is enough because a resize before the first frame stretches it to the label,
    // which also turns the crosshair on.
    backgroundImage = QImage(5, 5, QImage::Format_RGB32);
    backgroundImage.fill(colour);
}

void CameraPreviewBase::setbackground(const QImage &image)
{
    backgroundImage = image.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    overlayState.crosshairVisible = true;
    setPixmap(QPixmap::fromImage(backgroundImage));
}

void CameraPreviewBase::saveBackground()
{
    // Written in the format the ending names.
    const QString name = askImageSaveName(tr("保存文件"));
    if (name.isEmpty())
        return;
    // This is the copy already scaled to the label, without the overlays.
    ImageFiles::write(backgroundImage, name);
}

void CameraPreviewBase::paintEvent(QPaintEvent *event)
{
    // The label draws its pixmap first, so that the overlay lands on top of it.
    QLabel::paintEvent(event);
    {
        QPainter painter(this);
        overlayState.paint(painter, size());
    }
    paintIntoFrames();
    overlayState.rescale(size());
}

void CameraPreviewBase::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    const int width = event->size().width();
    const int height = int(width / aspectRatio());
    // The minimum height must change before the resize below, since Qt does not shrink a widget
    // under its minimum. At 240 pixels wide and 4 x 3, the constructor's 280 would block the
    // wanted 180.
    if (minimumHeight() != height) {
        setMinimumHeight(height);
        updateGeometry();
    }
    // This resize brings another resize event with the same width; the height then already
    // matches, so the recursion ends there.
    if (size() != QSize(width, height))
        resize(width, height);
    if (!backgroundImage.isNull() && !showingFrames) {
        backgroundImage = backgroundImage.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        overlayState.crosshairVisible = true;
        setPixmap(QPixmap::fromImage(backgroundImage));
    }
}

void CameraPreviewBase::mousePressEvent(QMouseEvent *event)
{
    if (overlayState.press(event->pos(), event->button(), event->modifiers()))
        update();
}

void CameraPreviewBase::mouseMoveEvent(QMouseEvent *event)
{
    // Without mouse tracking, Qt delivers moves only while a button is held.
    if (overlayState.move(event->pos(), event->modifiers()))
        update();
}

void CameraPreviewBase::mouseReleaseEvent(QMouseEvent *)
{
    if (overlayState.release())
        update();
}

// ---- the small preview --------------------------------------------------------------------------

CameraPreview::CameraPreview(QWidget *parent)
    : CameraPreviewBase(parent)
{
}

CameraPreview::~CameraPreview()
{
    // The camera goes back to frames of its own size.
    if (camera) {
        camera->smallPreviewWidth.store(0);
        camera->smallPreviewHeight.store(0);
        camera->smallPreviewShown.store(true);
    }
}

void CameraPreview::setFrameSize(int width, int height)
{
    smallShape.set(width, height);
}

QSize CameraPreview::frameSize()
{
    return QSize(smallShape.width, smallShape.height);
}

double CameraPreview::aspectRatio() const
{
    return smallShape.ratio();
}

void CameraPreview::connectCamera(ToupCameraThread *source)
{
    camera = source;
    // The unique connection keeps a repeated call with the same camera from delivering each frame
    // twice.
    connect(source, &ToupCameraThread::sendBackImg, this, &CameraPreview::updateMyImg, Qt::UniqueConnection);
    showingFrames = false;
    // The preview may already be on screen, in which case no show event would come to set the
    // flag.
    source->smallPreviewShown.store(isVisible());
}

void CameraPreview::updateMyImg(const QPixmap &pixmap)
{
    showingFrames = true;
    setPixmap(pixmap);
    // The overlays are painted into this separate image, so the label's own pixmap stays free of
    // them.
    keptFrame = pixmap.toImage();
    if (camera)
        camera->frameInFlight.store(false);
}

void CameraPreview::paintIntoFrames()
{
    if (!keptFrame.isNull()) {
        QPainter painter(&keptFrame);
        // The overlay is laid out for the label's size, so it lines up with the image when the
        // frame has that size too.
        overlayState.paint(painter, size());
    }
    // Before the first frame the kept image is null, and so is this copy.
    savedImage = keptFrame.copy();
}

void CameraPreview::resizeEvent(QResizeEvent *event)
{
    // The base class may correct the height, so the size is read for the camera only afterwards.
    CameraPreviewBase::resizeEvent(event);
    // The camera scales the frames it sends here to this size.
    if (camera) {
        camera->smallPreviewWidth.store(width());
        camera->smallPreviewHeight.store(height());
    }
}

void CameraPreview::showEvent(QShowEvent *event)
{
    CameraPreviewBase::showEvent(event);
    if (camera)
        camera->smallPreviewShown.store(true);
}

void CameraPreview::hideEvent(QHideEvent *event)
{
    CameraPreviewBase::hideEvent(event);
    if (camera)
        camera->smallPreviewShown.store(false);
}

// ---- the big window's preview -------------------------------------------------------------------

BigWindowCameraPreview::BigWindowCameraPreview(QWidget *parent)
    : CameraPreviewBase(parent)
{
}

void BigWindowCameraPreview::setFrameSize(int width, int height)
{
    bigShape.set(width, height);
}

QSize BigWindowCameraPreview::frameSize()
{
    return QSize(bigShape.width, bigShape.height);
}

double BigWindowCameraPreview::aspectRatio() const
{
    return bigShape.ratio();
}

void BigWindowCameraPreview::connectCamera(ToupCameraThread *source)
{
    camera = source;
    connect(source, &ToupCameraThread::sendImg, this, &BigWindowCameraPreview::updateMyImg, Qt::UniqueConnection);
    // Set at connection here, not at the first frame as in the small preview, so from now on a
    // resize no longer brings the background image back.
    showingFrames = true;
}

void BigWindowCameraPreview::updateMyImg(const QPixmap &pixmap)
{
    setPixmap(pixmap);
    if (camera)
        camera->frameInFlight.store(false);
}
