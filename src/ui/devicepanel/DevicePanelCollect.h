#pragma once

#include "measurement/CollectConfiguration.h"

#include <QList>
#include <QVector>

class DeviceModeHost;
class DevicePanel;
class NoWheelComboBox;
class NoWheelSpinBox;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QWidget;
class WaitingSpinner;

// What the collect controls work on of the device panel: the controls an acquisition reads and
// locks, the busy indicator and the neighbour whose operation widgets a run locks (whether the
// laser answered, which the laser buttons follow, is the light controls'). The widgets are made
// after this part, so each is held where the panel keeps it.
struct CollectWidgets
{
    NoWheelComboBox *const &spectrometer;         // the spectrometer selector
    NoWheelComboBox *const &spectrometerInterface;
    QRadioButton *const &laserAuto;               // "激光自动"
    QRadioButton *const &laserOn;                 // "激光常亮"
    QRadioButton *const &laserOff;                // "激光关闭"
    NoWheelComboBox *const &laserDevice;          // "激 光 器:"
    NoWheelComboBox *const &laserInterface;       // "激光器类型:"
    QLineEdit *const &laserWavelength;            // "中心波长(nm):"
    NoWheelSpinBox *const &laserPower;            // "功率(mW):"
    NoWheelSpinBox *const &softAverage;
    NoWheelSpinBox *const &hardAverage;           // "平均次数:"
    NoWheelSpinBox *const &boxcar;                // "像素平滑:"
    NoWheelComboBox *const &shutter;              // "光闸采暗:"
    QCheckBox *const &autoIntegration;            // "自动积分时间"
    QCheckBox *const &subsectionIntegral;         // "累计积分:"
    QCheckBox *const &hardSubsection;             // "硬件"
    NoWheelSpinBox *const &exposure;              // "检测器曝光时间(ms):"
    NoWheelComboBox *const &ledMode;              // "板载LED:"
    QCheckBox *const &xenonFlashBox;              // "每次采集\n氙灯闪烁次数"
    QGroupBox *const &tungstenLamps;              // "钨灯开关"
    NoWheelSpinBox *const &integration;           // "积分时间:"
    NoWheelComboBox *const &integrationUnit;
    WaitingSpinner *const &spinner;
    DeviceModeHost *const &modeHost;
};

// The device panel's collect controls: what the next acquisition is configured with as the
// controls show it, its start through the device session, the controls an acquisition locks
// while it runs, the end of a stopped acquisition that brought no spectrum and the one plain
// acquisition of a Raman X-axis calibration.
class DevicePanelCollect
{
public:
    // panel: its public commands, session, stack and chrome.
    DevicePanelCollect(DevicePanel &panel, const CollectWidgets &controls) : panel(panel), ui(controls) {}

    // What the next acquisition is configured with, as the controls show it (rawPower: the power
    // box's value rather than the level of the interface in use).
    CollectControls readControls(bool rawPower) const;
    // Hands the thread the configuration of a task as the controls show it and starts it; false,
    // told to the operator, when the thread could not take it.
    bool configureAndStart(int task, bool rawPower = false);
    // The controls an acquisition locks while it runs, locked and given back (the window's
    // actions and the operation widgets of the modes follow).
    void disableCollectControls();
    void enableCollectControls();
    // The stopped acquisition ended with no spectrum to end its command: it ends here.
    void onStoppedWithoutSpectrum();
    // The one acquisition of a Raman X-axis calibration: the panel's integration time without
    // segments, laser power as set, no averaging and no boxcar; false when one already runs.
    bool startCalibrationAcquisition();
    // The configuration the last acquisition was started with (empty before any).
    const QVector<CollectStep> &lastConfiguration() const { return configuration; }
    // The operator's choices on the controls, handed to the conductor as its frame settings (on
    // every change of their controls and when an acquisition starts).
    void handFrameSettings();
    // Hands them on every change of their controls from now on, and once now (once, when the
    // panel is built).
    void connectFrameSettings();

private:
    // The controls an acquisition locks.
    QList<QWidget *> collectControls() const;
    // The configuration handed to the session, and the frame settings that follow it; false, told
    // to the operator, when the thread could not take it.
    bool start(const CollectControls &controls, int task);

    DevicePanel &panel;
    const CollectWidgets ui;
    QVector<CollectStep> configuration;
};
