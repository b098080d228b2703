/*
 * Draws a ring of rounded lines around an empty middle, the brightest one moving on by a line at
 * each timer tick. start() and stop() show and hide the ring and run or halt the timer. Each
 * timeout advances the shared counter and asks for a repaint, which colours every line by its
 * distance behind that counter.
 */
#include "ui/widgets/WaitingSpinner.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

WaitingSpinner::WaitingSpinner(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &WaitingSpinner::rotate);
    const int side = (innerRadius + lineLength) * 2;
    setFixedSize(side, side);
    hide();
}

void WaitingSpinner::start()
{
    spinning = true;
    show();
    raise();
    // Starting again while the timer runs leaves the counter alone, so the ring does not jump
    // back.
    if (!timer->isActive()) {
        timer->start(stepIntervalMs());
        counter = 0;
    }
}

void WaitingSpinner::stop()
{
    spinning = false;
    hide();
    timer->stop();
    counter = 0;
}

int WaitingSpinner::stepIntervalMs() const
{
    // 12 lines at one turn a second give 83 ms.
    return qMax(1, int(1000.0 / (numberOfLines * revolutionsPerSecond)));
}

QColor WaitingSpinner::lineColor(int distance) const
{
    QColor result = color;
    if (distance == 0)
        return result;
    const qreal minAlpha = minimumTrailOpacity / 100.0;
    // With 12 lines and 70 percent, ceil(7.7) = 8 lines fade by 0.85 / 9 each: alpha is about 0.91
    // at distance 1, 0.24 at 8 and 0.15 beyond.
    const int fadeLines = qMax(1, int(std::ceil((numberOfLines - 1) * trailFadePercentage / 100.0)));
    if (distance > fadeLines) {
        result.setAlphaF(minAlpha);
    } else {
        const qreal step = (1.0 - minAlpha) / (fadeLines + 1);
        result.setAlphaF(qBound(minAlpha, 1.0 - distance * step, 1.0));
    }
    return result;
}

void WaitingSpinner::rotate()
{
    counter = (counter + 1) % numberOfLines;
    update();
}

void WaitingSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < numberOfLines; ++i) {
        painter.save();
        painter.translate(innerRadius + lineLength, innerRadius + lineLength);
        painter.rotate(360.0 * i / numberOfLines);
        painter.translate(innerRadius, 0);
        const int distance = (counter - i + numberOfLines) % numberOfLines;
        painter.setBrush(lineColor(distance));
        painter.drawRoundedRect(QRectF(0, -lineWidth / 2.0, lineLength, lineWidth), roundness, roundness,
                                Qt::RelativeSize);
        painter.restore();
    }
}
