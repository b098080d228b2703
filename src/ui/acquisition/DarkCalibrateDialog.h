#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class SessionSpectrometers;
class DarkCalibrateThread;
class DarkCalibrationHost;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The dark-noise calibration of the selected spectrometer: four inputs, a sweep
// on its own thread while the dialog waits in a local event loop, then the new
// model in "newdark.txt". Each dialog runs at most one sweep.
class DarkCalibrateDialog : public QDialog
{
    Q_OBJECT
public:
    DarkCalibrateDialog(SessionSpectrometers &spectrometers, DarkCalibrationHost &host, QWidget *parent = nullptr);
    ~DarkCalibrateDialog() override;

    // Sends the latest sweep's device parameters (1.0, slope, offset per pixel)
    // to the selected spectrometer's memory. No control offers it.
    bool sendDarkModelToDevice();

private:
    // The controls; tests reach them through DarkCalibrateDialogProbe.
    friend struct DarkCalibrateDialogProbe;
    QLineEdit *minimumEdit = nullptr;    // ms
    QLineEdit *maximumEdit = nullptr;    // ms
    QLineEdit *stepsEdit = nullptr;      // integration times measured
    QLineEdit *framesEdit = nullptr;     // frames averaged per time
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QProgressBar *progressBar = nullptr;

public:
    // Whether a sweep runs (the dialog's controls are then disabled).
    bool isSweeping() const;
    // The running sweep's worker; null when none runs.
    DarkCalibrateThread *sweepWorker() const;

public slots:
    void okFunc();
    void cancelFunc();
    void updateprogress(int percent);

signals:
    // A sweep's worker has started (tests and the window may watch it).
    void sweepStarted();

protected:
    void closeEvent(QCloseEvent *event) override;

public:
    // Escape, like Cancel, does nothing while a sweep runs.
    void reject() override;

private:
    // The rule the four inputs follow; an empty text when they hold, else the reason.
    QString checkInputs(double *minimum, double *maximum, int *steps, int *frames) const;
    void setControlsEnabled(bool on);
    // After a sweep that did not complete: the stored model comes back when the
    // dark-baseline correction is on and the file fits the device.
    void restoreStoredModel(const QString &key);

    DarkCalibrationHost &host;
    QPointer<DarkCalibrateThread> worker;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
