/*
 * Keeps the crosshair, the circle and the measuring line of a preview as plain state that the
 * mouse handlers change and paint() draws. The field of view sets the tick and the pixels per
 * tick, and until both its sides are non-zero the mouse is ignored and no line is drawn. paint()
 * measures with the stored scale, so rescale() has to run first whenever the label's size has
 * changed.
 */
#include "imaging/camera/PreviewOverlay.h"

#include "imaging/camera/CameraRulerTicks.h"

#include <QBrush>
#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>

void PreviewOverlay::setFieldOfView(double xMm, double yMm, QSize label)
{
    fovX = xMm;
    fovY = yMm;
    // The tick is chosen before rescale(), which computes the pixels per tick from it.
    tickMm = CameraRulerTicks::tickForFieldOfView(xMm, yMm);
    rescale(label);
    rulerValid = xMm != 0 && yMm != 0;
}

void PreviewOverlay::rescale(QSize label)
{
    // A side of 0 has no scale: the ruler draws nothing and the mouse is ignored.
    pxPerTickX = CameraRulerTicks::pixelsPerTick(label.width(), fovX, tickMm);
    pxPerTickY = CameraRulerTicks::pixelsPerTick(label.height(), fovY, tickMm);
}

bool PreviewOverlay::press(QPoint position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!rulerValid)
        return false;
    // An exact comparison: Control together with Shift falls through and starts a measuring line
    // instead.
    if (modifiers == Qt::ControlModifier) {
        if (button != Qt::LeftButton)
            return false;
        circleStart = position;
        circleCentre = position;
        circleMode = true;
        pressed = true;
        return false;
    }
    if (button == Qt::LeftButton) {
        lineStart = position;
        lineEnd = position;
        pressed = true;
        return false;
    }
    // The right button clears line and circle together; with no centre left, the crosshair returns
    // to the middle of the label.
    if (button == Qt::RightButton) {
        lineStart = lineEnd = QPoint();
        circleStart = circleEdge = circleCentre = QPoint();
        circleMode = false;
        return true;
    }
    return false;
}

bool PreviewOverlay::move(QPoint position, Qt::KeyboardModifiers modifiers)
{
    if (!rulerValid || !pressed)
        return false;
    lineEnd = position;
    if (modifiers == Qt::ControlModifier) {
        circleEdge = position;
        // A Control drag shapes the circle, so the line is reset and no length is shown beside it.
        lineStart = lineEnd = QPoint();
    }
    return true;
}

bool PreviewOverlay::release()
{
    if (!rulerValid)
        return false;
    pressed = false;
    return true;
}

QPoint PreviewOverlay::centre(QSize label) const
{
    // isNull() is true only when both coordinates are 0, so a centre at (0,5) still counts as set.
    if (!circleCentre.isNull())
        return circleCentre;
    return QPoint(label.width() / 2, label.height() / 2);
}

QString PreviewOverlay::measurement() const
{
    if (lineStart.isNull() || lineEnd.isNull() || !(pxPerTickX > 0))
        return QString();
    // The length is the straight distance in label pixels: (10,10) to (40,50) is 50, which the X
    // scale and the tick turn into millimetres.
    return CameraRulerTicks::measurementText(QLineF(lineStart, lineEnd).length(), pxPerTickX, tickMm);
}

void PreviewOverlay::paint(QPainter &painter, QSize label)
{
    painter.save();
    if (crosshairVisible) {
        const QPoint c = centre(label);
        if (!circleCentre.isNull())
            circleRadius = QLineF(circleStart, circleEdge).length();
        // Circle mode draws lines across the whole label with the circle on top; otherwise a short
        // cross reaches crossHalfLength to each side of the centre.
        if (circleMode) {
            painter.setPen(QPen(QColor(overlayColor), 1, Qt::SolidLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawLine(0, c.y(), label.width(), c.y());
            painter.drawLine(c.x(), 0, c.x(), label.height());
            painter.drawEllipse(QPointF(c), circleRadius, circleRadius);
        } else {
            painter.setPen(QPen(QColor(overlayColor), penWidth, penStyle));
            painter.setBrush(QBrush(QColor(overlayColor), brushStyle));
            painter.drawLine(c.x() - crossHalfLength, c.y(), c.x() + crossHalfLength, c.y());
            painter.drawLine(c.x(), c.y() - crossHalfLength, c.x(), c.y() + crossHalfLength);
        }
    }
    if (rulerValid) {
        painter.setPen(QPen(QColor(Qt::white), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(lineStart, lineEnd);
        const QString text = measurement();
        if (!text.isEmpty())
            painter.drawText(QPoint(lineEnd.x() + 10, lineEnd.y() + 4), text);
    }
    painter.restore();
}
