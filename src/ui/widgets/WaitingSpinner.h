#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// The busy indicator shown over the main window while an acquisition runs: a ring of lines, one
// bright and the ones behind it fading, turning once a second. It neither centres itself nor
// disables its parent.
class WaitingSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit WaitingSpinner(QWidget *parent = nullptr);

    void start();
    void stop();
    bool isSpinning() const { return spinning; }

    // The look; fixed by the constructor, read by paintEvent.
    qreal roundness = 70.0;           // percent
    qreal minimumTrailOpacity = 15.0; // percent
    qreal trailFadePercentage = 70.0;
    int numberOfLines = 12;
    int lineLength = 10;
    int lineWidth = 5;
    int innerRadius = 10;
    qreal revolutionsPerSecond = 1.0;
    QColor color { 81, 4, 71 };

    // The line drawn brightest now (advances with the timer).
    int currentCounter() const { return counter; }
    // The colour of the line `distance` positions behind the brightest one.
    QColor lineColor(int distance) const;
    // Milliseconds between two steps of the ring.
    int stepIntervalMs() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rotate();

    QTimer *timer = nullptr;
    int counter = 0;
    bool spinning = false;
};
