#pragma once

#include <QImage>
#include <QLine>
#include <QPointF>
#include <QString>
#include <QVector>

class QPainter;

// The millimetre rulers of the camera previews as plain geometry: every tick's line and, where
// it has one, its label and the label's place. The ruler widgets paint these; the snapshot's
// large rulers are images painted from the same tables.
//
// X ticks i = 0, 1, ... while i <= W / t at x = int(i * pX); Y ticks k = 0, 1, ... while
// k <= H / t at y = int(k * pY + 8), labelled |H - k * t| (the top edge shows H, the bottom 0).
// A field of view that is not a positive finite number, or one of more than maxTicks ticks,
// gives no ticks.
namespace CameraRulerTicks {

struct Tick
{
    QLine line;
    QString label; // empty: the tick has no label
    QPointF labelAt;
};

enum class ScreenRuler
{
    Small, // beside the stage panel's preview
    Big,   // beside the big window's preview: the X ruler's ticks sit 8 pixels lower
};

// More ticks than a ruler can show (a field of view typed or read wrong): none are drawn.
constexpr double maxTicks = 100000;

// 0.02 mm when either side is longer than 0.3 mm, else 0.01 mm.
double tickForFieldOfView(double xMm, double yMm);
// Label pixels per tick: pixels / (mm / tick); 0 when mm or tick is not positive.
double pixelsPerTick(int pixels, double mm, double tick);

QVector<Tick> screenX(double widthMm, double tick, double pxPerTick, ScreenRuler ruler);
QVector<Tick> screenY(double heightMm, double tick, double pxPerTick);
// The snapshot's rulers: 1280 / (W / t) pixels per X tick, 960 / (H / t) per Y tick.
QVector<Tick> largeX(double widthMm, double tick);
QVector<Tick> largeY(double heightMm, double tick);

// Size of the large ruler images, their pen and font.
constexpr int largeImageWidth = 1310;
constexpr int largeImageHeight = 1280;
constexpr int largePenWidth = 6;
constexpr int largeFontPoints = 25;
// The large X ruler's caption and where it stands.
QString largeCaption();
constexpr int largeCaptionX = 540;
constexpr int largeCaptionY = 95;

// Draws the lines and labels with the painter's pen and font.
void paint(QPainter &painter, const QVector<Tick> &ticks);
// A fresh white 1310 x 1280 image with the large X ticks and the caption, or the large Y ticks.
QImage largeXImage(double widthMm, double tick);
QImage largeYImage(double heightMm, double tick);

// The measuring line's length in mm, d / pxPerTickX * tick, with 4 decimals and "(mm)".
QString measurementText(double lengthPixels, double pxPerTickX, double tick);

} // namespace CameraRulerTicks
