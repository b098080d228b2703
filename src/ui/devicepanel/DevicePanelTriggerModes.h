#pragma once

class DeviceModeHost;
class DevicePanel;
class DeviceSession;
class NoWheelComboBox;
class NoWheelSpinBox;
class QCheckBox;
class QLabel;
class WorkbenchState;

// What the trigger modes work on of the device panel: the controls of the mode group and of the
// xenon timing, the averaging controls free running enables again, the shutter and averaging
// rows whose changes go to the other parts, the device session and the neighbour that cancels
// external triggers. The widgets and the session are made after this part, so each is held where
// the panel keeps it.
struct TriggerModeControls
{
    NoWheelComboBox *const &collectMode;       // "采集模式:"
    QLabel *const &drawIntervalLabel;
    NoWheelComboBox *const &drawInterval;      // "外触发绘图间隔:"
    QLabel *const &triggerDelayLabel;
    NoWheelSpinBox *const &triggerDelay;       // "外部触发延迟:"
    NoWheelComboBox *const &triggerDelayUnit;
    QCheckBox *const &xenonFlashBox;           // "每次采集\n氙灯闪烁次数"
    NoWheelSpinBox *const &xenonCount;
    NoWheelSpinBox *const &xenonDelay;
    NoWheelSpinBox *const &xenonHold;
    NoWheelSpinBox *const &hardAverage;
    NoWheelSpinBox *const &softAverage;
    NoWheelSpinBox *const &boxcar;
    NoWheelComboBox *const &shutter;
    NoWheelComboBox *const &averageMode;
    DeviceSession *const &session;
    WorkbenchState &workbench;
    DeviceModeHost *const &modeHost;
};

// The device panel's acquisition and trigger modes: the mode row "采集模式:", the external-trigger
// delay and plotting interval, and the xenon flash per acquisition. Its handlers run on the
// panel's widgets and hand what they chose to the device session.
class DevicePanelTriggerModes
{
public:
    // panel: its public commands and the widget the questions stand over.
    DevicePanelTriggerModes(DevicePanel &panel, const TriggerModeControls &controls) : panel(panel), ui(controls) {}

    // Connects the mode group's widgets to the handlers below (once, when the panel is built).
    void connectModeControls();
    // Hands the thread the trigger mode chosen and makes it the workbench's.
    void handOnTriggerMode(int mode);
    // The xenon-flash box: the thread reads its state through the host.
    void TriggerModeXENON(bool on);
    void TriggerModeNormal(bool on);
    // The xenon timing from the flash count, the two delays and the integration time, to the
    // devices (with the xenon box checked and a thread).
    void delayTimeChange();
    // The external-trigger delay spin box changed: its value (in 10 ns) goes to the devices.
    void CCDdelayTimeChange();
    // Values put into the boxes as an operator would: their own slots apply them.
    void showXenonFlashCount(int count);
    void setXenonFlashBoxChecked(bool on);
    // The flash count box and the xenon box as they stand (0 and false before they are built).
    int xenonFlashCount() const;
    bool xenonFlashBoxChecked() const;
    // The acquisition mode chosen (TriggerMode), as the period page checks it before a run.
    int chosenAcquisitionMode() const;

private:
    DevicePanel &panel;
    const TriggerModeControls ui;
};
