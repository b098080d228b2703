#pragma once

#include <QDialog>

class SessionSpectrometers;
class QPushButton;
class QSpinBox;
class WorkbenchState;

// "外部触发高级设置": the delays of a spectrometer on an external trigger, from the trigger input
// to the start of the acquisition and to the trigger signal it sends out. Each is entered as
// milliseconds, microseconds and tens of nanoseconds and sent as those three numbers; the
// entries stay in the dialog from one showing to the next.
class ExternalTriggerSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // The delays go to the workbench's selected spectrometer (the state outlives the dialog).
    ExternalTriggerSettingsDialog(SessionSpectrometers &spectrometers, const WorkbenchState &state, QWidget *parent = nullptr);

    // Seconds, milliseconds, microseconds, tens of nanoseconds; the seconds boxes stay disabled.
private:
    // The controls; tests reach them through ExternalTriggerSettingsDialogProbe.
    friend struct ExternalTriggerSettingsDialogProbe;
    QSpinBox *inSeconds = nullptr;
    QSpinBox *inMilliseconds = nullptr;
    QSpinBox *inMicroseconds = nullptr;
    QSpinBox *inTensOfNanoseconds = nullptr;
    QSpinBox *outSeconds = nullptr;
    QSpinBox *outMilliseconds = nullptr;
    QSpinBox *outMicroseconds = nullptr;
    QSpinBox *outTensOfNanoseconds = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

public Q_SLOTS:
    // Sends both delays; closes only when the device took both.
    void acceptFunc();
    void cancelFunc();

private:
    const WorkbenchState &state;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
