#pragma once

#include <QString>
#include <QWidget>

// The I/O pin control panel. This form carries the request signal the main
// window listens to and no pin controls of its own.
class PinControlWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PinControlWidget(QWidget *parent = nullptr);

Q_SIGNALS:
    // A pin of a spectrometer was switched: device key, pin type, channel,
    // switched on or off, value.
    void jointCtrlChanged(const QString &key, int pinType, int channel, bool on, double value);
};
