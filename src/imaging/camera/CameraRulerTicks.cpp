#include "imaging/camera/CameraRulerTicks.h"

#include <QColor>
#include <QCoreApplication>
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

namespace {

// Where one X ruler puts its ticks: the top of the lines, their lengths (plain, a multiple of 5
// at tick 0.01, a multiple of 10 or any multiple of 5 at 0.02), the labels' baseline and how far
// left of its tick a label with one or two decimals starts.
struct XStyle
{
    int top;
    int plain, five, ten;
    double labelY;
    double oneDecimalShift, twoDecimalShift;
};

// Where one Y ruler puts its ticks: y = int(k * p + yShift). At tick 0.01 the lines end at fineEnd
// and start at fineStart[plain, five, ten], labelled at y + fineLabel; at 0.02 they end at
// coarseEnd and start at coarseStart[plain, five], labelled at y + coarseLabel, the bottom label
// ('g') at (bottomLabelX, k * p + bottomLabel), the bottom line at int(k * p + bottomLine).
struct YStyle
{
    double yShift;
    int fineStart[3];
    int fineEnd;
    double fineLabel;
    int coarseStart[2];
    int coarseEnd;
    double coarseLabel;
    double bottomLine, bottomLabelX, bottomLabel;
};

const XStyle smallX{0, 5, 7, 10, 22, 9, 12};
const XStyle bigX{8, 5, 7, 10, 30, 9, 12};
const XStyle largeXStyle{0, 15, 21, 30, 66, 25, 34};
const YStyle screenYStyle{8, {30, 28, 25}, 35, 11, {25, 20}, 30, 11, 7, 8, 10};
const YStyle largeYStyle{11, {90, 74, 75}, 105, 31, {75, 60}, 90, 23, 11, 28, 23};

QVector<Tick> xTicks(double widthMm, double tick, double p, const XStyle &style)
{
    QVector<Tick> ticks;
    const double span = tickSpan(widthMm, tick);
    if (span < 0 || !std::isfinite(p))
        return ticks;
    const bool coarse = isTick02(tick);
    for (int i = 0; i <= span; ++i) {
        const int x = int(i * p);
        Tick t;
        int length = style.plain;
        if (i % 5 == 0) {
            const bool tenth = coarse || i % 10 == 0;
            length = tenth ? style.ten : style.five;
            if (coarse && i == 0) {
                t.label = general(0);
                t.labelAt = QPointF(0, style.labelY);
            } else {
                t.label = fixed(i * tick, tenth ? 1 : 2);
                t.labelAt = QPointF(i * p - (tenth ? style.oneDecimalShift : style.twoDecimalShift), style.labelY);
            }
        }
        t.line = QLine(x, style.top, x, style.top + length);
        ticks.append(t);
    }
    return ticks;
}

QVector<Tick> yTicks(double heightMm, double tick, double p, const YStyle &style)
{
    QVector<Tick> ticks;
    const double span = tickSpan(heightMm, tick);
    if (span < 0 || !std::isfinite(p))
        return ticks;
    const bool coarse = isTick02(tick);
    for (int k = 0; k <= span; ++k) {
        const int y = int(k * p + style.yShift);
        const double value = std::abs(heightMm - k * tick);
        Tick t;
        if (coarse) {
            const bool labelled = k % 5 == 0;
            t.line = QLine(style.coarseStart[labelled ? 1 : 0], y, style.coarseEnd, y);
            if (labelled && k != span) {
                t.label = fixed(value, 1);
                t.labelAt = QPointF(0, k * p + style.coarseLabel);
            } else if (labelled) {
                const int bottom = int(k * p + style.bottomLine);
                t.line = QLine(style.coarseStart[1], bottom, style.coarseEnd, bottom);
                t.label = general(value);
                t.labelAt = QPointF(style.bottomLabelX, k * p + style.bottomLabel);
            }
        } else {
            const int kind = k % 10 == 0 ? 2 : (k % 5 == 0 ? 1 : 0);
            t.line = QLine(style.fineStart[kind], y, style.fineEnd, y);
            if (kind > 0) {
                t.label = fixed(value, kind == 2 ? 1 : 2);
                t.labelAt = QPointF(0, k * p + style.fineLabel);
            }
        }
        ticks.append(t);
    }
    return ticks;
}

} // namespace

QVector<Tick> screenX(double widthMm, double tick, double pX, ScreenRuler ruler)
{
    return xTicks(widthMm, tick, pX, ruler == ScreenRuler::Big ? bigX : smallX);
}

QVector<Tick> screenY(double heightMm, double tick, double pY)
{
    return yTicks(heightMm, tick, pY, screenYStyle);
}

QVector<Tick> largeX(double widthMm, double tick)
{
    const double span = tickSpan(widthMm, tick);
    return span < 0 ? QVector<Tick>() : xTicks(widthMm, tick, 1280 / span, largeXStyle);
}

QVector<Tick> largeY(double heightMm, double tick)
{
    const double span = tickSpan(heightMm, tick);
    return span < 0 ? QVector<Tick>() : yTicks(heightMm, tick, 960 / span, largeYStyle);
}

QString largeCaption()
{
    // Drawn into the picture the operator sees and saves: in the interface's language.
    return QCoreApplication::translate("CameraRulerTicks", "(单位：mm)");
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
