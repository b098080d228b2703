#pragma once

#include "accessories/PinControl.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class SessionSpectrometers;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QShowEvent;
class QHideEvent;
class QStackedLayout;
class QTimerEvent;
class QFormLayout;
class TipSink;
class SwitchButton;

// The page "控制面板": reads the ADC inputs and drives the DAC and GPIO pins of
// the spectrometer chosen in its device box, and hands DAC and GPIO pins to the
// acquisition's joint control ("联控"). Which pins exist is fixed per device
// family (PinControl's tables). The inputs are read once a second while the
// panel is visible, on the GUI thread; the device calls go through PinControl
// (SpectrometerManager's device lock serialises them with an acquisition).
// The rows keep their working data as widget properties ("PIN_ID", ...).
class PinControlWidget : public QWidget
{
    Q_OBJECT
public:
    // tips shows every message (the main window); without one they go to the debug log.
    PinControlWidget(SessionSpectrometers &spectrometers, TipSink *tips, QWidget *parent = nullptr);

    // Refills the device box in the given order; the first key becomes current.
    void setSpectrometerList(const QStringList &keys);
    // One pass of the refresh: the visible ADC values and GPIO input states.
    void refresh();

    int refreshTimerId = 0;
    QString currentKey;

private:
    friend struct PinControlWidgetProbe;
    QLabel *noPinLabel = nullptr;
    QStackedLayout *pageStack = nullptr;
    QComboBox *deviceCombo = nullptr;
    QList<QDoubleSpinBox *> dacSpinBoxes;
    QList<QLabel *> adcValueLabels;
    QList<SwitchButton *> gpioSwitches;
    QList<QLabel *> gpioStateLabels;

public:
    TipSink *tips = nullptr;

Q_SIGNALS:
    // Joint control of a pin changed: device key, kind, channel, on, value (DAC volts).
    void jointCtrlChanged(QString key, PinControl::EIOType kind, uchar channel, bool on, float value);

public Q_SLOTS:
    void onSpecCurrentTextChanged(const QString &key);
    void onDACConfirmClicked(bool checked = false);
    void onGPIOEnableToggled(bool on);
    void onGPIOEnableToggled();
    void onGPIODirectionToggled(int id, bool checked);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QWidget *buildPage(const PinDescriptor *table, int count);
    void addAdcRow(QFormLayout *page, const PinDescriptor &pin);
    void addDacRow(QFormLayout *page, const PinDescriptor &pin);
    void addGpioRow(QFormLayout *page, const PinDescriptor &pin);
    void onDacJointStateChanged(QDoubleSpinBox *spin, QWidget *confirm, uchar channel, int state);
    void tip(const QString &text);

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
