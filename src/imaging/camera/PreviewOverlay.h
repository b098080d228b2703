#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <Qt>

class QPainter;

// What a camera preview draws over the image and how the mouse changes it: the crosshair or
// the circle, the measuring line with its length in millimetres, and the scale taken from the
// field of view. The preview widgets own one each and paint it over the label and, for the
// small preview, into the kept frame. Coordinates are the label's.
class PreviewOverlay
{
public:
    QPoint lineStart, lineEnd;     // the measuring line; (0,0) = not set
    QPoint circleStart, circleEdge; // the circle drag
    double tickMm = 0.02;
    double pxPerTickX = 1.0, pxPerTickY = 1.0;
    double fovX = 0, fovY = 0; // mm
    double circleRadius = 0;
    bool circleMode = false;
    bool crosshairVisible = false;
    int crossHalfLength = 20;
    int penWidth = 2;
    QPoint circleCentre; // (0,0) = none: the crosshair sits at the label centre
    Qt::GlobalColor overlayColor = Qt::red;
    Qt::PenStyle penStyle = Qt::DashLine;
    Qt::BrushStyle brushStyle = Qt::SolidPattern;
    bool rulerValid = false; // both sides of the field of view non-zero
    bool pressed = false;    // a left-button drag is in progress

    // Stores the field of view, chooses the tick and the scale for a label of that size.
    void setFieldOfView(double xMm, double yMm, QSize label);
    // The scale for the label's current size (each paint).
    void rescale(QSize label);

    // Mouse handling; each answers whether the preview must repaint. Only exactly Control
    // counts as Control; nothing happens while the field of view is not set.
    bool press(QPoint position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    bool move(QPoint position, Qt::KeyboardModifiers modifiers);
    bool release();

    // The crosshair or circle (when visible) and the measurement (when the field of view is
    // set), for a label of that size. The circle radius is taken from the drag here.
    void paint(QPainter &painter, QSize label);
    // The centre of the cross or circle.
    QPoint centre(QSize label) const;
    // "0.0400(mm)"; empty while no complete line is set.
    QString measurement() const;
};
