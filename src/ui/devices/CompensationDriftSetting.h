#pragma once

#include <QDialog>
#include <QString>

class SessionSpectrometers;
class CompensationDriftHost;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimerEvent;

// "温漂控制": reads and writes the temperature-drift compensation coefficient of
// the selected spectrometer and, while "开" is chosen, shows its temperature once
// a second in the dialog and through the host.
class CompensationDriftSetting : public QDialog
{
    Q_OBJECT
public:
    CompensationDriftSetting(SessionSpectrometers &spectrometers, CompensationDriftHost &host, QWidget *parent = nullptr);

private:
    friend struct CompensationDriftSettingProbe;
    QRadioButton *onRadio = nullptr;
    QRadioButton *offRadio = nullptr;
    QPushButton *getButton = nullptr;
    QPushButton *setButton = nullptr;
    QLabel *temperatureLabel = nullptr;
    QLineEdit *coefficientEdit = nullptr;

public:
    // The temperature timer's id, 0 while none runs.
    int temperatureTimerId() const { return timerId; }
    // The device named when the dialog was made, whose temperature it shows.
    const QString &deviceKey() const { return key; }

public slots:
    void onGetCompensationCoefficient();
    void onSetCompensationCoefficient();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void startTemperatureTimer();
    void stopTemperatureTimer();
    // Tells the operator and answers true while an acquisition runs.
    bool refusedWhileCollecting();

    CompensationDriftHost &host;
    int timerId = 0;
    QString key;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
