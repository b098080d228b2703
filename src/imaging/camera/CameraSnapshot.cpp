/*
 * Builds the snapshot picture by scaling the frame and, when rulers are wanted, layering it with
 * two ruler images.
 */
#include "imaging/camera/CameraSnapshot.h"

#include "imaging/camera/CameraRulerTicks.h"

#include <QColor>
#include <QImage>
#include <QPainter>

namespace CameraSnapshot {

QImage compose(const QImage &frame, bool withRulers, double fovXMm, double fovYMm, double tickMm)
{
    if (frame.isNull())
        return QImage();
    const QImage scaled = frame.scaled(frameWidth, frameHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!withRulers)
        return scaled;
    QImage canvas(canvasWidth, canvasHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // The ruler images are opaque and larger than their visible strips, so the Y ruler goes first;
    // drawn later it would cover the frame.
    painter.drawImage(0, 15, CameraRulerTicks::largeYImage(fovYMm, tickMm));
    painter.drawImage(90, 25, scaled);
    // 985 is the frame's top, 25, plus its height, 960.
    painter.drawImage(90, 985, CameraRulerTicks::largeXImage(fovXMm, tickMm));
    painter.end();
    return canvas;
}

} // namespace CameraSnapshot
