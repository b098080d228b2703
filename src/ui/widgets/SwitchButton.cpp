/*
 * Paints a two-state switch and slides its knob between the ends. A press or setChecked leads to
 * toggleTo, which stores the state, starts the animation and emits Clicked before the knob
 * arrives. The ready flag is cleared there and set again when the animation finishes; requests in
 * between are dropped, not queued.
 */
#include "ui/widgets/SwitchButton.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>
#include <cstdlib>

Slider::Slider(QWidget *parent) : QWidget(parent)
{
    resize(60, 60);
}

void Slider::setColor(QColor color)
{
    knobColor = color;
    update();
}

void Slider::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Qt::transparent);
    painter.setBrush(knobColor);
    painter.setPen(Qt::NoPen);
    // Radii of half the sides turn a square knob into a circle.
    painter.drawRoundedRect(rect(), width() / 2, height() / 2, Qt::AbsoluteSize);
    painter.end();
    QWidget::paintEvent(event);
}

SwitchButton::SwitchButton(QWidget *parent) : QWidget(parent), knob(new Slider(this))
{
    resize(60, 30);
    setCursor(Qt::PointingHandCursor);
    knob->resize(height() - 2 * margin, height() - 2 * margin);
    knob->move(margin, margin);
}

void SwitchButton::setSize(int width, int height)
{
    resize(width, height);
    knob->resize(height - 2 * margin, height - 2 * margin);
    knob->move(margin, margin);
    trackHeight = std::min(height, width);
    // Left edge of the track's right cap: a size of 60 x 30 gives a 26 px knob, trackHeight 30 and
    // rightEnd 30.
    rightEnd = width - trackHeight;
    setFixedSize(width, height);
}

void SwitchButton::setChecked(bool value)
{
    if (value == checked || !ready)
        return;
    toggleTo(value);
}

void SwitchButton::setKnobColor(QColor color)
{
    knob->setColor(color);
}

void SwitchButton::mousePressEvent(QMouseEvent *event)
{
    if (ready)
        toggleTo(!checked);
    QWidget::mousePressEvent(event);
}

void SwitchButton::toggleTo(bool value)
{
    // Cleared before Clicked is emitted, so a setChecked call from a directly connected slot is
    // ignored.
    ready = false;
    checked = value;
    if (checked)
        animateOn();
    else
        animateOff();
    update();
    emit Clicked(checked);
}

void SwitchButton::animateOn()
{
    qDebug("width: %d, slider width: %d, margin: %d", width(), knob->width(), int(margin));
    // At 60 wide with a 26 px knob, x is 60 - 2 - 26 = 32.
    animateTo(QRect(width() - margin - knob->width(), margin, knob->width(), knob->height()));
}

void SwitchButton::animateOff()
{
    animateTo(QRect(margin, margin, knob->width(), knob->height()));
}

void SwitchButton::animateTo(const QRect &end)
{
    auto *animation = new QPropertyAnimation(knob, "geometry", this);
    animation->setDuration(duration);
    animation->setStartValue(knob->geometry());
    animation->setEndValue(end);
    connect(animation, &QPropertyAnimation::finished, this, [this] { ready = true; });
    connect(animation, &QPropertyAnimation::valueChanged, this, [this] { update(); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SwitchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(checked ? onColor : offColor);
    // Two circles and a rectangle between their centres form the track: at 60 x 30 they span x 0
    // to 30, 30 to 60 and 15 to 45.
    QPainterPath left;
    left.addEllipse(QRectF(0, 0, trackHeight, trackHeight));
    QPainterPath middle;
    middle.addRect(QRectF(trackHeight / 2, 0, rightEnd, trackHeight));
    QPainterPath right;
    right.addEllipse(QRectF(rightEnd, 0, trackHeight, trackHeight));
    painter.drawPath(left.united(middle).united(right));
}
