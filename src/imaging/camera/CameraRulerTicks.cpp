#include "CameraRulerTicks.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <cstdlib>

namespace CameraRulerTicks {
namespace {

// The count W / t, or -1 when no ticks are to be drawn.
double tickSpan(double mm, double tick)
{
    if (!std::isfinite(mm) || !std::isfinite(tick) || mm <= 0 || tick <= 0)
        return -1;
    const double span = mm / tick;
    return span <= maxTicks ? span : -1;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString general(double value)
{
    return QString::number(value, 'g', 6);
}

bool isTick02(double tick)
{
    return tick > 0.015;
}

} // namespace

double tickForFieldOfView(double xMm, double yMm)
{
    return (xMm > 0.3 || yMm > 0.3) ? 0.02 : 0.01;
}

double pixelsPerTick(int pixels, double mm, double tick)
{
    if (!(mm > 0) || !(tick > 0))
        return 0;
    return pixels / (mm / tick);
}

QVector<Tick> screenX(double widthMm, double tick, double pX, ScreenRuler ruler)
{
    QVector<Tick> ticks;
    const double span = tickSpan(widthMm, tick);
    if (span < 0 || !std::isfinite(pX))
        return ticks;
    const int top = ruler == ScreenRuler::Big ? 8 : 0;
    const int labelY = ruler == ScreenRuler::Big ? 30 : 22;
    const bool coarse = isTick02(tick);
    for (int i = 0; i <= span; ++i) {
        const int x = int(i * pX);
        Tick t;
        if (i % 5 != 0) {
            t.line = QLine(x, top, x, top + 5);
        } else if (coarse) {
            t.line = QLine(x, top, x, top + 10);
            if (i == 0) {
                t.label = general(0);
                t.labelAt = QPointF(0, labelY);
            } else {
                t.label = fixed(i * tick, 1);
                t.labelAt = QPointF(i * pX - 9, labelY);
            }
        } else if (i % 10 != 0) {
            t.line = QLine(x, top, x, top + 7);
            t.label = fixed(i * tick, 2);
            t.labelAt = QPointF(i * pX - 12, labelY);
        } else {
            t.line = QLine(x, top, x, top + 10);
            t.label = fixed(i * tick, 1);
            t.labelAt = QPointF(i * pX - 9, labelY);
        }
        ticks.append(t);
    }
    return ticks;
}

QVector<Tick> screenY(double heightMm, double tick, double pY)
{
    QVector<Tick> ticks;
    const double span = tickSpan(heightMm, tick);
    if (span < 0 || !std::isfinite(pY))
        return ticks;
    const bool coarse = isTick02(tick);
    for (int k = 0; k <= span; ++k) {
        const int y = int(k * pY + 8);
        const double value = std::abs(heightMm - k * tick);
        Tick t;
        if (coarse) {
            if (k % 5 != 0) {
                t.line = QLine(25, y, 30, y);
            } else if (k != span) {
                t.line = QLine(20, y, 30, y);
                t.label = fixed(value, 1);
                t.labelAt = QPointF(0, k * pY + 11);
            } else {
                const int bottom = int(k * pY + 7);
                t.line = QLine(20, bottom, 30, bottom);
                t.label = general(value);
                t.labelAt = QPointF(8, k * pY + 10);
            }
        } else if (k % 5 != 0) {
            t.line = QLine(30, y, 35, y);
        } else if (k % 10 != 0) {
            t.line = QLine(28, y, 35, y);
            t.label = fixed(value, 2);
            t.labelAt = QPointF(0, k * pY + 11);
        } else {
            t.line = QLine(25, y, 35, y);
            t.label = fixed(value, 1);
            t.labelAt = QPointF(0, k * pY + 11);
        }
        ticks.append(t);
    }
    return ticks;
}

QVector<Tick> largeX(double widthMm, double tick)
{
    QVector<Tick> ticks;
    const double span = tickSpan(widthMm, tick);
    if (span < 0)
        return ticks;
    const double sX = 1280 / span;
    const bool coarse = isTick02(tick);
    for (int i = 0; i <= span; ++i) {
        const int x = int(i * sX);
        Tick t;
        if (i % 5 != 0) {
            t.line = QLine(x, 0, x, 15);
        } else if (coarse) {
            t.line = QLine(x, 0, x, 30);
            if (i == 0) {
                t.label = general(0);
                t.labelAt = QPointF(0, 66);
            } else {
                t.label = fixed(i * tick, 1);
                t.labelAt = QPointF(i * sX - 25, 66);
            }
        } else if (i % 10 != 0) {
            t.line = QLine(x, 0, x, 21);
            t.label = fixed(i * tick, 2);
            t.labelAt = QPointF(i * sX - 34, 66);
        } else {
            t.line = QLine(x, 0, x, 30);
            t.label = fixed(i * tick, 1);
            t.labelAt = QPointF(i * sX - 25, 66);
        }
        ticks.append(t);
    }
    return ticks;
}

QVector<Tick> largeY(double heightMm, double tick)
{
    QVector<Tick> ticks;
    const double span = tickSpan(heightMm, tick);
    if (span < 0)
        return ticks;
    const double sY = 960 / span;
    const bool coarse = isTick02(tick);
    for (int k = 0; k <= span; ++k) {
        const int y = int(k * sY + 11);
        const double value = std::abs(heightMm - k * tick);
        Tick t;
        if (coarse) {
            if (k % 5 != 0) {
                t.line = QLine(75, y, 90, y);
            } else {
                t.line = QLine(60, y, 90, y);
                if (k != span) {
                    t.label = fixed(value, 1);
                    t.labelAt = QPointF(0, k * sY + 23);
                } else {
                    t.label = general(value);
                    t.labelAt = QPointF(28, k * sY + 23);
                }
            }
        } else if (k % 5 != 0) {
            t.line = QLine(90, y, 105, y);
        } else if (k % 10 != 0) {
            t.line = QLine(74, y, 105, y);
            t.label = fixed(value, 2);
            t.labelAt = QPointF(0, k * sY + 31);
        } else {
            t.line = QLine(75, y, 105, y);
            t.label = fixed(value, 1);
            t.labelAt = QPointF(0, k * sY + 31);
        }
        ticks.append(t);
    }
    return ticks;
}

QString largeCaption()
{
    return QString::fromUtf8("(单位：mm)");
}

void paint(QPainter &painter, const QVector<Tick> &ticks)
{
    for (const Tick &t : ticks) {
        painter.drawLine(t.line);
        if (!t.label.isEmpty())
            painter.drawText(t.labelAt, t.label);
    }
}

namespace {

QImage largeImage(const QVector<Tick> &ticks, bool caption)
{
    QImage image(largeImageWidth, largeImageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(Qt::black), largePenWidth, Qt::SolidLine));
    QFont font = painter.font();
    font.setPointSize(largeFontPoints);
    painter.setFont(font);
    paint(painter, ticks);
    if (caption)
        painter.drawText(QPointF(largeCaptionX, largeCaptionY), largeCaption());
    return image;
}

} // namespace

QImage largeXImage(double widthMm, double tick)
{
    return largeImage(largeX(widthMm, tick), true);
}

QImage largeYImage(double heightMm, double tick)
{
    return largeImage(largeY(heightMm, tick), false);
}

QString measurementText(double lengthPixels, double pxPerTickX, double tick)
{
    return QString::number(lengthPixels / pxPerTickX * tick, 'f', 4) + QStringLiteral("(mm)");
}

} // namespace CameraRulerTicks
