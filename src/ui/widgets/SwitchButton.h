#pragma once

#include <QColor>
#include <QWidget>

// The round knob of a SwitchButton; it only paints itself in its colour.
class Slider : public QWidget
{
    Q_OBJECT
public:
    explicit Slider(QWidget *parent = nullptr);

    void setColor(QColor color);
    QColor color() const { return knobColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor knobColor = Qt::white;
};

// An on/off toggle drawn as a stadium-shaped track with a knob that slides to
// the side of the state. The track takes the new colour at once; the knob
// moves over `duration` ms, and no other toggle is taken while it moves.
class SwitchButton : public QWidget
{
    Q_OBJECT
public:
    explicit SwitchButton(QWidget *parent = nullptr);

    // Fixes the switch at width x height; the knob goes to the unchecked side.
    void setSize(int width, int height);
    bool isChecked() const { return checked; }
    // Takes the state (emitting Clicked) unless it is the current one or the
    // knob is still moving.
    void setChecked(bool value);

    void setOnColor(QColor color) { onColor = color; }
    void setOffColor(QColor color) { offColor = color; }
    void setKnobColor(QColor color);

    // Whether no knob animation is running (a toggle is accepted only then).
    bool isReady() const { return ready; }
    Slider *knobWidget() const { return knob; }

signals:
    void Clicked(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void toggleTo(bool value);
    void animateOn();
    void animateOff();
    void animateTo(const QRect &end);

    bool checked = false;
    int trackHeight = 30;
    int rightEnd = 30;
    qint16 margin = 2;
    int duration = 100;
    bool ready = true;
    QColor onColor = QColor(26, 250, 41, 255);
    QColor offColor = QColor(192, 192, 192, 255);
    Slider *knob;
};
